// ConsentDialogue: the component on the root of the consent dialogue's template. Its
// four buttons accept, close, and open the brand's privacy policy and terms of service.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"

namespace Quorlin::Brisola {

class BSL_PrivacyConsent;

class ConsentDialogue : public eng::Component {
 public:
  // The controller the buttons report to.
  eng::Ref<BSL_PrivacyConsent> _Privacy;
  // Authored in the template: the buttons bound to the four actions.
  eng::Ref<eng::Button> AcceptButton;
  eng::Ref<eng::Button> CloseButton;
  eng::Ref<eng::Button> PrivacyPolicyButton;
  eng::Ref<eng::Button> TermsOfServiceButton;

  void SetConsentComponent(BSL_PrivacyConsent* privacy);

  // Stores consent ("ConsentGiven" = 1), then hides the dialogue.
  void AcceptConsentStatus();
  // Hides the dialogue; the preference stays as it is.
  void CloseConsentDialogue();
  // The brand's pages (BSLSettings.Brand), in the system browser.
  void OpenPrivacyURL();
  void OpenTermsofServiceURL();

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void Bind(eng::Button* button, void (ConsentDialogue::*action)());

  std::vector<eng::Ref<eng::Button>> bound_;
};

}  // namespace Quorlin::Brisola
