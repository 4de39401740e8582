// BSL_PrivacyConsent: the consent step of the mediation start-up. This stand-in
// settles at once, with no dialogue, and starts the mediation; the region check
// and the consent dialogue replace it.
#pragma once

#include "engine/core/component.hpp"

namespace Quorlin::Brisola {

class BSL_PrivacyConsent : public eng::Component {
 public:
  // Settles consent, then tells the controller to start the mediation.
  void InitializePrivacy();
  void ShowConsent() {}
  void HideConsent() {}
};

}  // namespace Quorlin::Brisola
