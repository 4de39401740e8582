// Registers the mediation room's components and links it to the kit settings.
#include "game/ads/mediation/mediation_components.hpp"

#include "engine/io/component_registry.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/ads/mediation/bsl_engine_analytics.hpp"
#include "game/ads/mediation/bsl_facebook.hpp"
#include "game/ads/mediation/bsl_game_analytics.hpp"
#include "game/ads/mediation/bsl_privacy_consent.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/ads/mediation/consent_dialogue.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "platform/ad_sdk_settings.hpp"
#include "platform/analytics_service.hpp"

namespace Quorlin::Brisola {

void registerMediationComponents(eng::ComponentRegistry& registry) {
  registry.add<Brisola>("Brisola");
  registry.add<BSL_GameAnalytics>("BSL_GameAnalytics");
  registry.add<BSL_EngineAnalytics>("BSL_EngineAnalytics");
  registry.add<BSL_Facebook>("BSL_Facebook");
  registry.add<BSL_PrivacyConsent>("BSL_PrivacyConsent");
  registry.add<VoskAds::VoskAds>("VoskAds");
  // The root of the consent dialogue's templates; its buttons by object id.
  registry.add<ConsentDialogue>("ConsentDialogue")
      .field("AcceptButton", &ConsentDialogue::AcceptButton)
      .field("CloseButton", &ConsentDialogue::CloseButton)
      .field("PrivacyPolicyButton", &ConsentDialogue::PrivacyPolicyButton)
      .field("TermsOfServiceButton", &ConsentDialogue::TermsOfServiceButton);
  // The analytics service's configuration object, which BSL_GameAnalytics builds
  // from the template "GameAnalytics/GameAnalytics".
  registry.add<platform::AnalyticsConfigObject>(platform::AnalyticsConfigObject::kTypeName);
  registry.adopt<BSLSettings>();              // `--set BSLSettings.Field=VALUE`
  registry.adopt<platform::AdSdkSettings>();  // the desktop ad SDK's switches, for `--set`
  Ovalon::OVLSettings::ShareIdentityWithMediation = [](Shared::Platforms platform, bool enableLogs,
                                                       Shared::Brands brand) {
    BSLSettings::SetPlatform(platform);
    BSLSettings::SetLogs(enableLogs);
    BSLSettings::SetBrand(brand);
  };
}

}  // namespace Quorlin::Brisola
