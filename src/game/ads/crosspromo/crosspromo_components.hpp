// Scene-file registration of the house-ad room: the seven views and the records
// of their interface elements, which the view templates fill.
#pragma once

namespace eng {
class ComponentRegistry;
}

namespace Quorlin::VoskAds {

void registerCrossPromoComponents(eng::ComponentRegistry& registry);

}  // namespace Quorlin::VoskAds
