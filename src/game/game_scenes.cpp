// Registration of the game's scenes; each screen of the game adds its scene here.
// Scenes authored as files (resources/scenes/*.json, e.g. "GamePlay") are found by
// the engine's file loader; their component types are registered here first.
#include "game/game_scenes.hpp"

#include "engine/core/engine.hpp"
#include "engine/io/component_registry.hpp"
#include "game/bench/bench_scene.hpp"
#include "game/game_components.hpp"
#include "game/house_ads_scene.hpp"

void registerGameScenes(eng::Engine& engine) {
  prepareGame(eng::ComponentRegistry::global());
  bench::registerBenchScene(engine);
  registerHouseAdsScene(engine);
}
