// Scene-file registration of the progress room: the sound controller, the settings
// panel, notifications, character selection and the virtual store.
#pragma once

namespace eng {
class ComponentRegistry;
}

namespace Quorlin::Ovalon {

// Every type below, with their authored fields. The sound controller's clips and
// sources also need the engine's registerAudioComponents.
void registerProgressComponents(eng::ComponentRegistry& registry);

// "OVL_PlayerSelection" and its record "OVL_PlayerSelection.PlayerAttributes" (once per registry).
void registerPlayerSelectionComponents(eng::ComponentRegistry& registry);
// "OVL_StoreManager", "OVL_StoreButton" and their records (once per registry).
void registerStoreComponents(eng::ComponentRegistry& registry);

}  // namespace Quorlin::Ovalon
