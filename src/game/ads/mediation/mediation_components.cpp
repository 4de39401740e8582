// Registers the mediation room's components and links it to the kit settings.
#include "game/ads/mediation/mediation_components.hpp"

#include "engine/io/component_registry.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/kit/progress/ovl_settings.hpp"

namespace Quorlin::Brisola {

void registerMediationComponents(eng::ComponentRegistry& registry) {
  registry.add<Brisola>("Brisola");
  registry.adopt<BSLSettings>();  // `--set BSLSettings.Field=VALUE`
  Ovalon::OVLSettings::ShareIdentityWithMediation = [](Shared::Platforms platform, bool enableLogs,
                                                       Shared::Brands brand) {
    BSLSettings::SetPlatform(platform);
    BSLSettings::SetLogs(enableLogs);
    BSLSettings::SetBrand(brand);
  };
}

}  // namespace Quorlin::Brisola
