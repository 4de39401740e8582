// Orbit camera rig per frame: time of a headless frame with the three components
// turning, zooming and easing, and heap allocations per frame (expected: none
// beyond what an empty frame of the engine makes).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "game/puzzle/orbit_cam.hpp"
#include "game/puzzle/orbit_cam_keys.hpp"
#include "game/puzzle/orbit_cam_mouse.hpp"

#include "counting_allocator.hpp"

using bench_support::gAllocations;

namespace {

struct Rig {
  explicit Rig(bool withOrbit) {
    eng::log::setEcho(false);
    engine.registerScene("Bench", [](eng::Engine&, eng::Scene&) { return true; });
    engine.loadSceneNow("Bench");
    input = &eng::Input::install(engine);
    if (!withOrbit) return;
    auto* target = engine.createObject("Target");
    auto* camera = engine.createObject("Camera");
    auto* orbit = camera->addComponent<OrbitCam>();
    orbit->applyAuthoringDefaults();
    orbit->Target = target;
    auto* mouse = camera->addComponent<OrbitCamMouse>();
    mouse->applyAuthoringDefaults();
    mouse->AlwaysOrbit = true;
    camera->addComponent<OrbitCamKeys>()->applyAuthoringDefaults();
    engine.frame(1.0 / 60.0);
  }
  // Keeps the rig busy: a drag each frame, a zoom key held.
  void frame(int i) {
    input->feed(eng::InputEvent::pointerMove({static_cast<float>(i % 400), 200.0f}));
    engine.frame(1.0 / 60.0);
  }
  eng::Engine engine;
  eng::Input* input = nullptr;
};

void runFrames(benchmark::State& state, bool withOrbit) {
  Rig rig(withOrbit);
  rig.input->feed(eng::InputEvent::keyDown(eng::KeyCode::F));
  int i = 0;
  rig.frame(i++);
  const long long before = gAllocations.load();
  for (auto _ : state) rig.frame(i++);
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                                                      static_cast<double>(state.iterations()));
}

void BM_EmptyFrame(benchmark::State& state) { runFrames(state, false); }
void BM_OrbitRigFrame(benchmark::State& state) { runFrames(state, true); }

}  // namespace

BENCHMARK(BM_EmptyFrame);
BENCHMARK(BM_OrbitRigFrame);
BENCHMARK_MAIN();
