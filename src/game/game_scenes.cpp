// Registration of the game's scenes; each screen of the game adds its scene here.
#include "game/game_scenes.hpp"

#include "engine/core/engine.hpp"
#include "game/bench/bench_scene.hpp"

void registerGameScenes(eng::Engine& engine) { bench::registerBenchScene(engine); }
