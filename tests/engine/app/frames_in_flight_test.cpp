// The windowed display's bound on the frames the GL driver holds: with no vsync
// and no frame cap, frames drawn as fast as they can be issued never leave more
// than two unfinished, and a frame starts only once the one two back is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/display_sdl.hpp"
#include "engine/app/runner.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace {

constexpr int kFrames = 120;
constexpr int kBound = eng::SdlDisplay::kMaxFramesInFlight;
constexpr int kLayers = 24;

// Layers of see-through rectangles across the whole window: plenty of GL work for
// little work of the loop. Drawn as UI because llvmpipe already finishes a frame
// with a camera before it takes the next, bound or not, while UI-only frames (the
// splash screen, menus) it queues without end.
void buildScene(eng::Engine& engine) {
  eng::UiDrawList::of(engine).setBuilder([](eng::UiDrawList& list) {
    for (int i = 0; i < kLayers; ++i) {
      const auto shade = static_cast<std::uint8_t>(i * 10);
      list.addRect({static_cast<float>(i), static_cast<float>(i), 1280, 720}, {shade, 128, 255, 40});
    }
  });
}

std::unique_ptr<eng::SdlDisplay> openDisplay(eng::Engine& engine) {
  return eng::SdlDisplay::open(engine, eng::WindowOptions::offscreen(1280, 720));
}

TEST(FramesInFlight, NeverMoreThanTwoWhateverWayFramesArePresented) {
  struct Case {
    const char* name;
    bool throughRunner;  // false: frames drawn and presented without beginFrame, as a bare loop does
  };
  for (const Case c : {Case{"runner, uncapped", true}, Case{"present only", false}}) {
    SCOPED_TRACE(c.name);
    eng::log::setEcho(false);
    eng::Engine engine;
    engine.registerScene("Layers", [](eng::Engine& e, eng::Scene&) {
      buildScene(e);
      return true;
    });
    auto opened = openDisplay(engine);
    ASSERT_NE(opened, nullptr) << "the offscreen video driver did not give a GL ES context";
    eng::SdlDisplay* display = opened.get();
    ASSERT_TRUE(engine.loadSceneNow("Layers"));

    int mostAtStart = 0, mostAfterPresent = 0;
    if (c.throughRunner) {
      // Inside the frame, before anything is drawn: the display's beginFrame has
      // already waited for the frame two back.
      engine.hook(eng::FramePhase::BeginFrame,
                  [&] { mostAtStart = std::max(mostAtStart, display->framesInFlight()); });
      engine.time().uncapped = true;
      eng::RunnerOptions ro;
      ro.headless = false;
      ro.frames = kFrames;
      eng::Runner runner(engine, ro);
      runner.setDisplay(std::move(opened));
      while (runner.step()) mostAfterPresent = std::max(mostAfterPresent, display->framesInFlight());
      EXPECT_LE(mostAtStart, kBound - 1) << "a frame started before the one two back had finished";
      EXPECT_FALSE(display->pacedBySync()) << "uncapped runs turn vsync off";
    } else {
      for (int f = 0; f < kFrames; ++f) {
        engine.frame(1.0 / 60.0);
        display->endFrame();
        mostAfterPresent = std::max(mostAfterPresent, display->framesInFlight());
      }
    }
    EXPECT_LE(mostAfterPresent, kBound);
    // A counter that never sees an unfinished frame would pass the bound vacuously.
    EXPECT_GE(mostAfterPresent, 1) << "the driver finished every frame before it was presented";
  }
}

}  // namespace
