// Frames of the "Bench" scene in-process: the engine's own share of a frame
// (headless: orbit, ray cast, label, physics sync, UI layout; time and heap
// allocations) and, through the offscreen GL driver, what the renderer does per
// frame (draw calls, state changes, mesh uploads, text re-renders) with MSAA and
// shadow variants.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/text.hpp"
#include "game/bench/bench_meter.hpp"
#include "game/bench/bench_scene.hpp"

#include "counting_allocator.hpp"

namespace {

constexpr int kWarmup = 60;

// The scene's own stopwatch stays quiet: the benchmark times the frames.
void silenceMeter(eng::Engine& engine) {
  if (auto* meter = engine.findFirst<bench::BenchMeter>()) {
    meter->timedFrames = 1 << 30;
    meter->report = [](const std::string&) {};
  }
}

void BM_BenchSceneEngineFrame(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  eng::Input::install(engine);
  bench::registerBenchScene(engine);
  if (!engine.loadSceneNow(bench::kBenchScene)) {
    state.SkipWithError("the Bench scene did not build");
    return;
  }
  silenceMeter(engine);
  for (int i = 0; i < kWarmup; ++i) engine.frame(1.0 / 60.0);
  const long long before = bench_support::allocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    engine.frame(1.0 / 60.0);
    ++frames;
  }
  // Includes the label's new string and text render on frames where the hit changes.
  state.counters["allocs/frame"] = static_cast<double>(bench_support::allocationCount() - before) /
                                   static_cast<double>(frames ? frames : 1);
}

// Sums over the meshes and texts of the scene, to see what went to the GPU.
struct UploadCounts {
  int meshUploads = 0;
  int textRenders = 0;
};
UploadCounts uploads(eng::Engine& engine) {
  UploadCounts c;
  std::vector<const eng::Mesh*> seen;
  for (auto* r : engine.findAll<eng::MeshRenderer>()) {
    if (!r->mesh) continue;
    bool counted = false;
    for (const auto* m : seen) counted = counted || m == r->mesh.get();
    if (counted) continue;
    seen.push_back(r->mesh.get());
    c.meshUploads += r->mesh->uploadCount();
  }
  for (auto* t : engine.findAll<eng::Text>()) c.textRenders += t->renderCount();
  return c;
}

// Arguments: MSAA samples, and the shadow setup (0: none, 1: as the scene has
// it, 2: the floor not drawn into the shadow map).
void BM_BenchSceneGlFrame(benchmark::State& state) {
  eng::log::setEcho(false);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  eng::WindowOptions o;
  o.hidden = true;
  o.vsync = false;
  o.videoDriver = "offscreen";
  auto window = eng::Window::open(o);
  if (!window) {
    state.SkipWithError("no GL window (the offscreen video driver is needed)");
    return;
  }
  eng::GlRenderer::Options options;
  options.msaaSamples = static_cast<int>(state.range(0));
  auto created = eng::GlRenderer::create(window->drawableSize(), options);
  if (!created) {
    state.SkipWithError("the GL renderer did not start");
    return;
  }
  eng::Engine engine;
  eng::Input::install(engine);
  eng::GlRenderer& renderer = *created;
  eng::Renderer::install(engine, std::move(created));
  bench::registerBenchScene(engine);
  if (!engine.loadSceneNow(bench::kBenchScene)) {
    state.SkipWithError("the Bench scene did not build");
    return;
  }
  silenceMeter(engine);
  const int shadowSetup = static_cast<int>(state.range(1));
  for (auto* light : engine.findAll<eng::Light>()) light->shadows = shadowSetup != 0;
  if (shadowSetup == 2)
    if (auto* floor = engine.findObject("Floor"))
      floor->getComponent<eng::MeshRenderer>()->castShadows = false;
  auto frame = [&] {
    engine.frame(1.0 / 60.0);
    window->swap();
  };
  for (int i = 0; i < kWarmup; ++i) frame();

  const UploadCounts before = uploads(engine);
  eng::RenderStats sum;
  std::int64_t frames = 0;
  for (auto _ : state) {
    frame();
    const eng::RenderStats& s = renderer.stats();
    sum.drawCalls += s.drawCalls;
    sum.programChanges += s.programChanges;
    sum.materialChanges += s.materialChanges;
    sum.meshBinds += s.meshBinds;
    sum.textureBinds += s.textureBinds;
    sum.uiBatches += s.uiBatches;
    ++frames;
  }
  const UploadCounts after = uploads(engine);
  const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
  state.counters["draw_calls"] = sum.drawCalls / n;
  state.counters["program_changes"] = sum.programChanges / n;
  state.counters["material_changes"] = sum.materialChanges / n;
  state.counters["mesh_binds"] = sum.meshBinds / n;
  state.counters["texture_binds"] = sum.textureBinds / n;
  state.counters["ui_batches"] = sum.uiBatches / n;
  // Meshes go up once, so steady frames upload none; the label re-renders only
  // on the frames where the ray starts hitting something else.
  state.counters["mesh_uploads"] = (after.meshUploads - before.meshUploads) / n;
  state.counters["text_renders"] = (after.textRenders - before.textRenders) / n;
  state.counters["msaa"] = renderer.msaaSamples();
  // The renderer's GL objects go while the window's context still exists.
  eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>());
}

}  // namespace

BENCHMARK(BM_BenchSceneEngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BenchSceneGlFrame)
    ->ArgNames({"msaa", "shadows"})
    ->Args({4, 1})
    ->Args({4, 2})
    ->Args({4, 0})
    ->Args({1, 1})
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
