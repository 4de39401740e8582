// BSL_PrivacyConsent stand-in: consent is taken as given and the mediation starts.
#include "game/ads/mediation/bsl_privacy_consent.hpp"

#include "game/ads/mediation/brisola.hpp"

namespace Quorlin::Brisola {

void BSL_PrivacyConsent::InitializePrivacy() {
  Brisola* b = Brisola::Instance();
  if (!b) return;
  if (!b->IsInitialized) b->StartMediation();
  b->SetGDPRConsent();
}

}  // namespace Quorlin::Brisola
