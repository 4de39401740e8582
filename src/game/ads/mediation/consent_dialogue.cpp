// ConsentDialogue: button binding and the four actions.
#include "game/ads/mediation/consent_dialogue.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/io/prefs.hpp"
#include "game/ads/mediation/bsl_privacy_consent.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/ads/mediation/privacy_links.hpp"
#include "game/shared/shared_utils.hpp"
#include "platform/native_services.hpp"

namespace Quorlin::Brisola {

using Shared::SharedUtils;

namespace {

// Through the platform's services: http and https only, never through a shell.
void open(eng::Engine& engine, const std::string& url, const char* what) {
  // A brand can have a row whose link is empty. The player is told which link is missing, and the
  // empty string never reaches openUrl.
  if (url.empty()) {
    SharedUtils::ShowMessage_BSL(std::string("No ") + what + " link for this brand in " +
                                 PrivacyLinks::kResourcePath);
    return;
  }
  if (!platform::NativeServices::of(engine).openUrl(url))
    SharedUtils::ShowMessage_BSL(std::string("Could not open the ") + what + " link");
}

}  // namespace

// Registers the action under this component, the same key that onDestroyed passes to removeAll. A
// null button is skipped, so a template that leaves one out only loses that action.
void ConsentDialogue::Bind(eng::Button* button, void (ConsentDialogue::*action)()) {
  if (!button) return;
  button->onClick.add(this, action);
  bound_.emplace_back(button);
}

void ConsentDialogue::onCreated() {
  Bind(AcceptButton.get(), &ConsentDialogue::AcceptConsentStatus);
  Bind(CloseButton.get(), &ConsentDialogue::CloseConsentDialogue);
  Bind(PrivacyPolicyButton.get(), &ConsentDialogue::OpenPrivacyURL);
  Bind(TermsOfServiceButton.get(), &ConsentDialogue::OpenTermsofServiceURL);
}

void ConsentDialogue::onDestroyed() {
  // The handlers hold a pointer to this component, so they must be gone before it is. A reference
  // that no longer yields a button is passed over.
  for (auto& b : bound_)
    if (auto* button = b.get()) button->onClick.removeAll(this);
}

void ConsentDialogue::SetConsentComponent(BSL_PrivacyConsent* privacy) {
  _Privacy = eng::Ref<BSL_PrivacyConsent>(privacy);
}

void ConsentDialogue::AcceptConsentStatus() {
  // Consent is written before hiding, so whatever HideConsent sets off can already read it. It is
  // stored even when no controller has been set.
  eng::Prefs::shared().setInt(BSL_PrivacyConsent::kConsentKey, BSL_PrivacyConsent::kConsentGiven);
  if (auto* privacy = _Privacy.get()) privacy->HideConsent();
}

void ConsentDialogue::CloseConsentDialogue() {
  if (auto* privacy = _Privacy.get()) privacy->HideConsent();
}

void ConsentDialogue::OpenPrivacyURL() {
  // A brand without a row gives nullopt and the click does nothing; a row with an empty link gets
  // the message from open() instead.
  if (const auto links = PrivacyLinks::ForBrand(BSLSettings::GetBrand()))
    open(engine(), links->PrivacyPolicy, "privacy policy");
}

void ConsentDialogue::OpenTermsofServiceURL() {
  if (const auto links = PrivacyLinks::ForBrand(BSLSettings::GetBrand()))
    open(engine(), links->TermsOfService, "terms of service");
}

}  // namespace Quorlin::Brisola
