// Registration of the game rooms' scene-file types; each room adds its call here.
#include "game/game_components.hpp"

#include <typeindex>

#include "engine/io/component_registry.hpp"
#include "game/kit/flow/OVL_GamePlay.hpp"
#include "game/kit/flow/flow_components.hpp"
#include "game/kit/flow/shell_components.hpp"
#include "game/kit/progress/ovl_player_selection.hpp"
#include "game/kit/progress/ovl_store_manager.hpp"
#include "game/puzzle/manager.hpp"
#include "game/puzzle/orbit_cam.hpp"

void registerGameComponents(eng::ComponentRegistry& registry) {
  Quorlin::Ovalon::registerFlowComponents(registry);
  Quorlin::Ovalon::registerGamePlayComponents(registry);
  Quorlin::Ovalon::registerPlayerSelectionComponents(registry);
  Quorlin::Ovalon::registerStoreComponents(registry);
  Quorlin::Ovalon::registerShellComponents(registry);
  registerOrbitCamComponents(registry);
  registerPuzzleComponents(registry);
}
