// A display whose GL context is made on a helper thread while the first scene
// loads: the first frame draws what a display opened at once draws, a context that
// cannot be made ends the run with the no-window code, and a display left before
// its first frame leaves no stand-in behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/app_run.hpp"
#include "engine/app/display_sdl.hpp"
#include "engine/app/window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace {

eng::WindowOptions smallOffscreen() { return eng::WindowOptions::offscreen(96, 64); }

// A screen the UI alone draws: top quarter red, the rest blue.
void loadTwoBandScene(eng::Engine& engine) {
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  eng::UiDrawList::of(engine).setBuilder([](eng::UiDrawList& l) {
    l.addRect({0, 0, 96, 16}, {255, 0, 0, 255});
    l.addRect({0, 16, 96, 48}, {0, 0, 255, 255});
  });
}

// One frame as the runner steps it; the pixels on the screen after its draw.
std::vector<std::uint8_t> runOneFrame(eng::Engine& engine, eng::SdlDisplay& display) {
  display.pollEvents();
  display.beginFrame();
  engine.frame(1.0 / 60.0);
  std::vector<std::uint8_t> pixels = display.renderer().readScreen();
  display.endFrame();
  return pixels;
}

TEST(DisplayStart, TheFirstFrameTakesTheContextAndDrawsAsADisplayOpenedAtOnce) {
  eng::log::setEcho(false);
  std::vector<std::uint8_t> atOnce;
  {
    eng::Engine engine;
    loadTwoBandScene(engine);
    auto display = eng::SdlDisplay::open(engine, smallOffscreen());
    ASSERT_NE(display, nullptr);
    atOnce = runOneFrame(engine, *display);
  }
  ASSERT_FALSE(atOnce.empty());

  eng::Engine engine;
  loadTwoBandScene(engine);
  eng::LogCapture capture;
  auto display = eng::SdlDisplay::openStarting(engine, smallOffscreen());
  ASSERT_NE(display, nullptr);
  // Until the first draw a stand-in answers, with the window's size for layout.
  eng::Renderer* before = engine.service<eng::Renderer>();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(dynamic_cast<eng::GlRenderer*>(before), nullptr);
  EXPECT_TRUE(before->hasGpu());
  EXPECT_EQ(before->screenSize(), display->size());
  EXPECT_FALSE(capture.contains("Display: "));
  before->fpsOverlay = true;  // asked of the stand-in, kept by the GL renderer

  EXPECT_EQ(runOneFrame(engine, *display), atOnce);
  auto* gl = dynamic_cast<eng::GlRenderer*>(engine.service<eng::Renderer>());
  ASSERT_NE(gl, nullptr);
  EXPECT_EQ(gl, &display->renderer());
  EXPECT_TRUE(gl->fpsOverlay);
  EXPECT_TRUE(capture.contains("Display: 96x64 window"));
  EXPECT_FALSE(engine.quitRequested());
  EXPECT_EQ(runOneFrame(engine, *display), atOnce);  // and goes on drawing
  display.reset();
}

TEST(DisplayStart, AContextThatCannotBeMadeEndsTheRunWithTheNoWindowCode) {
  eng::log::setEcho(false);
  eng::WindowOptions o = smallOffscreen();
  o.contextMajorVersion = 99;  // no driver has it
  {
    // Opened at once, the display is refused as before.
    eng::Engine engine;
    eng::LogCapture capture;
    EXPECT_EQ(eng::SdlDisplay::open(engine, o), nullptr);
    EXPECT_TRUE(capture.contains("Window: cannot create an OpenGL ES 3.0 context"));
  }
  eng::Engine engine;
  loadTwoBandScene(engine);
  eng::LogCapture capture;
  auto display = eng::SdlDisplay::openStarting(engine, o);
  ASSERT_NE(display, nullptr);  // the window itself opens
  const int errorsBefore = eng::log::errorCount();
  display->pollEvents();
  display->beginFrame();
  engine.frame(1.0 / 60.0);
  display->endFrame();  // nothing to present, and no crash
  EXPECT_TRUE(capture.contains("Window: cannot create an OpenGL ES 3.0 context"));
  EXPECT_TRUE(capture.contains("The game window could not open"));
  EXPECT_EQ(eng::log::errorCount(), errorsBefore + 2);
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitCode(), eng::kExitNoWindow);
  ASSERT_NE(engine.service<eng::Renderer>(), nullptr);
  EXPECT_FALSE(engine.service<eng::Renderer>()->hasGpu());
  EXPECT_FALSE(display->finishStart());
  EXPECT_FALSE(display->screenshot(1, "/tmp/never-written.png"));
  engine.frame(1.0 / 60.0);  // a further frame draws nothing and reports nothing again
  EXPECT_EQ(eng::log::errorCount(), errorsBefore + 2);
}

TEST(DisplayStart, ADisplayLeftBeforeItsFirstFrameLeavesNoStandIn) {
  eng::log::setEcho(false);
  eng::Engine engine;
  loadTwoBandScene(engine);
  auto display = eng::SdlDisplay::openStarting(engine, smallOffscreen());
  ASSERT_NE(display, nullptr);
  display.reset();  // waits for the helper; the stand-in would point at a freed display
  ASSERT_NE(engine.service<eng::Renderer>(), nullptr);
  EXPECT_FALSE(engine.service<eng::Renderer>()->hasGpu());
  engine.frame(1.0 / 60.0);
  EXPECT_FALSE(engine.quitRequested());
}

}  // namespace
