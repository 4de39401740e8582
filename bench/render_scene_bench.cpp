// The canonical bench scene drawn by the GL renderer in a 1280x720 offscreen
// window (vsync off, no cap): 48 lit, shadowed primitives on a floor, an orbiting
// camera, one centre ray cast and one UI text per frame. Reports mean, median
// and 99th-percentile frame time over 900 frames after 60 warm-up frames, and
// the draw calls of a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "engine/app/display_sdl.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider_kinds.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"

namespace {

// Builds the scene once, then times it frame by frame. The constructor fills the scene only if the
// hidden display opened, so callers must test display before calling frame(). Each frame() turns
// the camera, casts the ray, updates the label and runs the engine between the display's begin and
// end calls. BM_BenchSceneFrame collects the wall time of those calls and derives its counters
// from the sorted samples.
struct BenchScene {
  BenchScene() {
    eng::log::setEcho(false);
    engine.registerScene("Bench", [](eng::Engine&, eng::Scene&) { return true; });
    engine.loadSceneNow("Bench");
    eng::Input::install(engine);
    eng::WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    o.videoDriver = "offscreen";
    display = eng::SdlDisplay::open(engine, o);
    if (!display) return;
    build();
  }
  // The display was opened on the engine, so it goes first, while the engine still exists.
  ~BenchScene() { display.reset(); }

  void build() {
    auto* camObj = engine.createObject("Main Camera");
    camObj->tag = "MainCamera";
    camera = camObj->addComponent<eng::Camera>();
    camera->fieldOfView = 60;
    camera->backgroundColour = {0.53f, 0.81f, 0.92f, 1};
    auto* lightObj = engine.createObject("Light");
    lightObj->transform().setEulerAngles({50, 30, 0});  // 50 degrees down, yaw 30
    lightObj->addComponent<eng::Light>()->shadows = true;

    auto* floor = engine.createObject("Floor");
    floor->transform().localScale = {40, 1, 40};
    floor->addComponent<eng::MeshRenderer>(eng::Mesh::primitive(eng::PrimitiveShape::Plane),
                                           eng::Material::make({0.8f, 0.8f, 0.8f, 1}));
    const eng::PrimitiveShape shapes[] = {eng::PrimitiveShape::Box, eng::PrimitiveShape::Sphere,
                                          eng::PrimitiveShape::Cylinder, eng::PrimitiveShape::Capsule};
    std::vector<std::shared_ptr<eng::Material>> hues;
    for (int h = 0; h < 8; ++h) {
      // Spreads eight hues round a circle, the channels a third of a turn apart and within 0.10 to
      // 1.0: h = 0 gives about (1.0, 0.325, 0.325), a red.
      const float t = static_cast<float>(h) / 8.0f * 6.2831853f;
      hues.push_back(eng::Material::make({0.55f + 0.45f * std::cos(t), 0.55f + 0.45f * std::cos(t - 2.094f),
                                          0.55f + 0.45f * std::cos(t + 2.094f), 1}));
    }
    // Eight columns by six rows, two units apart: i = 47 is column 7, row 5, at x = 7, z = 4. As 8
    // is a multiple of 4, a column holds one shape and one colour.
    for (int i = 0; i < 48; ++i) {
      auto* o = engine.createObject("Item");
      o->transform().setPosition(
          {-7.0f + 2.0f * static_cast<float>(i % 8), 1.0f, -6.0f + 2.0f * static_cast<float>(i / 8)});
      o->transform().localScale = glm::vec3(0.6f);
      o->addComponent<eng::MeshRenderer>(eng::Mesh::primitive(shapes[i % 4]),
                                         hues[static_cast<std::size_t>(i % 8)]);
      // The items get colliders but the floor does not, so a ray passing between items reports no
      // hit.
      o->addComponent<eng::BoxCollider>();
    }

    auto* canvas = engine.createObject("Canvas");
    canvas->addComponent<eng::Canvas>();
    auto* label = engine.createObject("Hit");
    label->setParent(canvas, false);
    auto* layout = label->addComponent<eng::UiLayout>();
    layout->anchorMin = layout->anchorMax = {0.5f, 0.9f};
    layout->size = {600, 80};
    text = label->addComponent<eng::Text>();
  }

  void frame() {
    yaw += 0.5f;
    camera->object().transform().setEulerAngles({35, yaw, 0});
    // The rotation is set first because forward() depends on it; backing off 16 units along it
    // keeps the origin in the centre of the view, about 9.2 units below the camera.
    camera->object().transform().setPosition(-camera->object().transform().forward() * 16.0f);
    const auto hit = eng::PhysicsWorld::of(engine).raycast(camera->viewportPointToRay({0.5f, 0.5f}));
    // Hundredths of a unit, cut to a whole number: a distance of 14.327 reads "hit at 1432".
    const std::string now =
        hit ? "hit at " + std::to_string(static_cast<int>(hit->distance * 100)) : "no hit";
    if (now != text->text) text->text = now;
    display->beginFrame();
    engine.frame(1.0 / 60.0);
    display->endFrame();
  }

  eng::Engine engine;
  std::unique_ptr<eng::SdlDisplay> display;
  eng::Camera* camera = nullptr;
  eng::Text* text = nullptr;
  float yaw = 0.0f;
};

void BM_BenchSceneFrame(benchmark::State& state) {
  BenchScene scene;
  if (!scene.display) {
    state.SkipWithError("no GL display (the offscreen video driver is needed)");
    return;
  }
  // Warm-up turns the camera by 30 degrees; the 900 timed frames add 450, one and a quarter
  // orbits.
  for (int i = 0; i < 60; ++i) scene.frame();
  std::vector<double> ms;
  ms.reserve(900);
  for (auto _ : state) {
    for (int i = 0; i < 900; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      scene.frame();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["mean_ms"] = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  state.counters["median_ms"] = ms[ms.size() / 2];
  // With 900 samples this is index 891, which leaves eight samples above it.
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  // Read once after the loop, so the counts describe the last frame, not a mean.
  const auto& stats = scene.display->renderer().stats();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["material_changes"] = stats.materialChanges;
  state.counters["msaa"] = scene.display->renderer().msaaSamples();
}

}  // namespace

// One iteration already holds 900 frames, so the time the library prints covers them all.
BENCHMARK(BM_BenchSceneFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
