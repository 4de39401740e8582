// Physics queries in a level-sized scene: one ray cast, one sphere sweep, and a
// whole physics step (transform sync, trigger contacts, pointer ray), each with the
// heap allocations it makes (expected: none once the world has settled).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider_kinds.hpp"
#include "engine/physics/physics_world.hpp"

#include "counting_allocator.hpp"

using bench_support::gAllocations;

namespace {

// A ring of target positions (trigger boxes), loose objects (spheres) in a tray,
// walls and a floor mesh: about the size of one authored level.
struct Level {
  explicit Level(int positions) {
    eng::log::setEcho(false);
    auto* floor = engine.createObject("Floor")->addComponent<eng::MeshCollider>();
    floor->setMesh({{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}}, {0, 2, 1, 0, 3, 2});
    // Positions about two units apart, as authored levels place them.
    const float ring = std::max(8.0f, static_cast<float>(positions) / 3.1415927f);
    for (int i = 0; i < positions; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(positions);
      auto* slot = engine.createObject("Slot");
      slot->transform().localPosition = {ring * std::cos(a), 1.0f, ring * std::sin(a)};
      slot->addComponent<eng::BoxCollider>()->isTrigger = true;
      auto* item = engine.createObject("Item");
      item->transform().localPosition = {0.5f * static_cast<float>(i), 1.0f, -3.0f};
      item->addComponent<eng::SphereCollider>()->radius = 0.3f;
      auto* wall = engine.createObject("Wall");
      wall->transform().localPosition = {(ring + 4.0f) * std::cos(a), 2.0f, (ring + 4.0f) * std::sin(a)};
      wall->addComponent<eng::BoxCollider>()->size = {2, 4, 0.5f};
    }
    physics.setPointerRayProvider([]() -> std::optional<eng::Ray> { return eng::Ray{{0, 1, 0}, {1, 0, 0}}; });
    for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60.0);
  }
  eng::Engine engine;
  eng::PhysicsWorld& physics = eng::PhysicsWorld::of(engine);
};

template <typename F>
void measure(benchmark::State& state, F&& work) {
  work();
  const long long before = gAllocations.load();
  for (auto _ : state) work();
  state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                                                   static_cast<double>(state.iterations()));
}

void BM_RaycastUnlimited(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  measure(state, [&] {
    auto hit = level.physics.raycast({{0, 1, 0}, {0.6f, 0, 0.8f}});
    benchmark::DoNotOptimize(hit);
  });
}

void BM_SphereSweep(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  measure(state, [&] {
    auto hit = level.physics.sphereCast({0, 1, 0}, 0.5f, {0.6f, 0, 0.8f}, 15.0f);
    benchmark::DoNotOptimize(hit);
  });
}

void BM_PhysicsStep(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  measure(state, [&] { level.physics.step(); });
}

}  // namespace

BENCHMARK(BM_RaycastUnlimited)->Arg(12)->Arg(48);
BENCHMARK(BM_SphereSweep)->Arg(12)->Arg(48);
BENCHMARK(BM_PhysicsStep)->Arg(12)->Arg(48);
BENCHMARK_MAIN();
