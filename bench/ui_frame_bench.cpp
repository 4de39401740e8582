// UI per frame: time of a headless frame with a menu-sized canvas (panels, rounded
// buttons, texts, a slider, a radial timer) laid out, hit-tested and turned into the
// draw list, and heap allocations per frame (expected: none beyond an empty frame).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_layout.hpp"

#include "counting_allocator.hpp"

using bench_support::gAllocations;

namespace {

// Sets up an engine with a null renderer and, on request, a menu canvas, then drives it one frame
// at a time. Each frame() feeds a pointer move and a new timer fill before the engine runs, so
// layout and hit-testing have changing input. runFrames() does the same with and without the UI,
// which makes the empty run the baseline for the menu's time and allocations.
struct Menu {
  explicit Menu(bool withUi) {
    eng::log::setEcho(false);
    engine.registerScene("Bench", [](eng::Engine&, eng::Scene&) { return true; });
    engine.loadSceneNow("Bench");
    input = &eng::Input::install(engine);
    eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>(glm::ivec2{1280, 720}));
    if (withUi) build();
    engine.frame(1.0 / 60.0);
    engine.frame(1.0 / 60.0);
  }

  eng::SceneObject* child(eng::SceneObject* parent, glm::vec2 anchor, glm::vec2 size) {
    auto* o = engine.createObject("ui");
    o->setParent(parent, false);
    auto* l = o->addComponent<eng::UiLayout>();
    // Equal anchors pin the element to one point of its parent, so size alone sets its extent.
    l->anchorMin = l->anchorMax = anchor;
    l->size = size;
    return o;
  }

  void build() {
    auto* canvas = engine.createObject("Canvas");
    canvas->addComponent<eng::Canvas>();
    auto* panel = child(canvas, {0.5f, 0.5f}, {1400, 900});
    panel->addComponent<eng::Image>()->makeRoundedPanel(30);
    panel->addComponent<eng::UiGroup>();
    for (int i = 0; i < 10; ++i) {
      // Two columns, five rows: i = 7 is column 1, row 3, anchored at (0.75, 0.58). Rows are 0.16
      // * 900 = 144 apart, leaving 34 between buttons 110 high.
      auto* b =
          child(panel, {0.25f + 0.5f * static_cast<float>(i % 2), 0.1f + 0.16f * static_cast<float>(i / 2)},
                {500, 110});
      b->addComponent<eng::Image>()->makeRoundedPanel(20);
      b->addComponent<eng::Button>();
      auto* label = child(b, {0.5f, 0.5f}, {480, 100})->addComponent<eng::Text>();
      label->text = "Button " + std::to_string(i);
      // The label covers most of its button, so it is kept out of hit-testing and the pointer
      // reaches the button.
      label->raycastTarget = false;
    }
    auto* sliderObject = child(canvas, {0.5f, 0.95f}, {600, 40});
    sliderObject->addComponent<eng::Image>();
    slider = sliderObject->addComponent<eng::Slider>();
    auto* fill = child(sliderObject, {0, 0}, {0, 0});
    fill->getComponent<eng::UiLayout>()->stretchToParent();
    fill->addComponent<eng::Image>();
    slider->fillRect = fill->getComponent<eng::UiLayout>();
    timer = child(canvas, {0.9f, 0.1f}, {120, 120})->addComponent<eng::Image>();
    timer->type = eng::ImageType::Filled;
  }

  // A pointer sweeping over the buttons and a timer running down, as a live menu has.
  void frame(int i) {
    // One step right and seven along y per frame, each wrapped to the renderer's size: i = 200
    // gives (200, 680).
    input->feed(
        eng::InputEvent::pointerMove({static_cast<float>(i % 1280), static_cast<float>((i * 7) % 720)}));
    // Null without the UI. The fill climbs from 0 to 0.99 and wraps every 100 frames.
    if (timer) timer->fillAmount = static_cast<float>(i % 100) / 100.0f;
    engine.frame(1.0 / 60.0);
  }

  eng::Engine engine;
  eng::Input* input = nullptr;
  eng::Slider* slider = nullptr;
  eng::Image* timer = nullptr;
};

void runFrames(benchmark::State& state, bool withUi) {
  Menu menu(withUi);
  int i = 0;
  for (int warm = 0; warm < 10; ++warm) menu.frame(i++);
  // Taken after the warm-up, so allocations made while building and first running the menu stay
  // out of the count.
  const long long before = gAllocations.load();
  for (auto _ : state) menu.frame(i++);
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before) /
                                                      static_cast<double>(state.iterations()));
  state.counters["uiVertices"] = static_cast<double>(eng::UiDrawList::of(menu.engine).vertices().size());
}

void BM_EmptyFrame(benchmark::State& state) { runFrames(state, false); }
void BM_MenuUiFrame(benchmark::State& state) { runFrames(state, true); }

}  // namespace

BENCHMARK(BM_EmptyFrame);
BENCHMARK(BM_MenuUiFrame);
BENCHMARK_MAIN();
