// Scene-file registration of the mediation room, and its link into the kit settings.
#pragma once

namespace eng {
class ComponentRegistry;
}

namespace Quorlin::Brisola {

// "Brisola", its analytics adapters and the analytics service's configuration
// object, and the copy of the kit's identity into the mediation settings
// (OVLSettings::ShareIdentityWithMediation): the kit stacks below this room.
void registerMediationComponents(eng::ComponentRegistry& registry);

}  // namespace Quorlin::Brisola
