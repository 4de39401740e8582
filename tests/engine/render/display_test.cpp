// The windowed display: SDL event translation, URL checks, the window's
// orientation and title, and screenshots of the frame just drawn.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/display_sdl.hpp"
#include "engine/app/window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

// Feeds hand-made SDL events through the display's translation and pause tracking, checks which
// URLs may be opened, then opens real windows on SDL's offscreen driver. The small builders zero
// the whole event first, so a test sets just the fields it cares about. Tests that draw follow one
// order: open the display, beginFrame, engine.frame, look at the result, endFrame. The log echo
// and the portrait preference are process-wide settings that outlive a test. The last test instead
// runs the engine binary as a separate process and judges the picture it writes.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}
// Finger positions are fractions of the window, unlike the whole window units of a mouse event, so
// the two take different scales in translation.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
// A non-zero `repeat` marks the events SDL sends while a key is held down. The scancode stays
// zero: the key is told by its keysym alone.
SDL_Event key(Uint32 type, SDL_Keycode k, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  e.key.repeat = repeat;
  return e;
}
SDL_Event wheel(int y, Uint32 direction) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = direction;
  return e;
}

TEST(SdlEvents, TranslateToInputEventsInDrawablePixels) {
  using T = eng::InputEventType;
  struct Case {
    const char* name;
    SDL_Event event;
    // When false, the row's `type` and `position` are fillers: the loop moves on before comparing
    // them.
    bool produces;
    T type;
    glm::vec2 position;
  };
  // Window units are doubled into pixels (a HiDPI window); fingers are 0..1 of 200x100.
  const Case cases[] = {
      {"left press",
       mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
       true,
       T::PointerDown,
       {20, 40}},
      {"right release", mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 5, 5), true, T::PointerUp, {10, 10}},
      {"mouse copy of a touch",
       mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID),
       false,
       T::PointerDown,
       {}},
      {"finger down", finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f), true, T::TouchDown, {100, 25}},
      {"finger move", finger(SDL_FINGERMOTION, 3, 1.0f, 1.0f), true, T::TouchMove, {200, 100}},
      {"finger up", finger(SDL_FINGERUP, 3, 0.0f, 0.0f), true, T::TouchUp, {0, 0}},
      {"key held repeat", key(SDL_KEYDOWN, SDLK_a, 1), false, T::KeyDown, {}},
      {"unknown key", key(SDL_KEYDOWN, SDLK_F7), false, T::KeyDown, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<eng::InputEvent> out;
    // True means "carry on", not "an event was produced": ignored events return it too. The first
    // pair scales mouse positions, (10, 20) to (20, 40); the second is the size fingers are a
    // fraction of, (0.5, 0.25) to (100, 25).
    EXPECT_TRUE(eng::SdlDisplay::translate(c.event, {2, 2}, {200, 100}, out));
    // An ASSERT, since the checks below read out[0].
    ASSERT_EQ(out.size(), c.produces ? 1u : 0u);
    if (!c.produces) continue;
    EXPECT_EQ(out[0].type, c.type);
    EXPECT_EQ(out[0].position, c.position);
  }
}

// Lost focus and a minimised window have to be remembered apart: restoring a window that still
// lacks focus must leave the application paused, which a single flag would get wrong.
TEST(SdlEvents, FocusMinimiseAndBackgroundPauseTheApplicationAsOneNotice) {
  auto window = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  };
  auto app = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  };
  const struct {
    const char* name;
    std::vector<SDL_Event> events;
    bool paused;
  } cases[] = {
      {"focus lost", {window(SDL_WINDOWEVENT_FOCUS_LOST)}, true},
      {"focus back", {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_FOCUS_GAINED)}, false},
      {"minimised", {window(SDL_WINDOWEVENT_MINIMIZED)}, true},
      {"restored, focus still lost",
       {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_MINIMIZED),
        window(SDL_WINDOWEVENT_RESTORED)},
       true},
      {"background", {app(SDL_APP_WILLENTERBACKGROUND), app(SDL_APP_DIDENTERBACKGROUND)}, true},
      {"foreground", {app(SDL_APP_DIDENTERBACKGROUND), app(SDL_APP_DIDENTERFOREGROUND)}, false},
      {"other window events", {window(SDL_WINDOWEVENT_MOVED)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case, starting unpaused, so no case inherits the focus or background of
    // the one before.
    eng::SdlDisplay::PauseState state;
    for (const SDL_Event& e : c.events) state.apply(e);
    EXPECT_EQ(state.paused(), c.paused);
  }
  // The engine tells each change once, whatever the display reports each frame.
  eng::Engine engine;
  std::vector<bool> told;
  engine.onApplicationPause.add([&](bool p) { told.push_back(p); });
  // The first false matches the starting state and tells nothing; the first true is told, its two
  // repeats are not; the next false is told and the last is not. Six calls, two notices.
  for (bool p : {false, true, true, true, false, false}) engine.setApplicationPaused(p);
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

// translate appends to `out` and does not clear it, so the indexes below follow the order of these
// calls.
TEST(SdlEvents, KeysButtonsWheelAndQuit) {
  std::vector<eng::InputEvent> out;
  eng::SdlDisplay::translate(key(SDL_KEYDOWN, SDLK_w), {1, 1}, {1, 1}, out);
  eng::SdlDisplay::translate(key(SDL_KEYUP, SDLK_LEFT), {1, 1}, {1, 1}, out);
  eng::SdlDisplay::translate(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0), {1, 1}, {1, 1}, out);
  eng::SdlDisplay::translate(wheel(2, SDL_MOUSEWHEEL_NORMAL), {1, 1}, {1, 1}, out);
  eng::SdlDisplay::translate(wheel(1, SDL_MOUSEWHEEL_FLIPPED), {1, 1}, {1, 1}, out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].key, eng::KeyCode::W);
  EXPECT_EQ(out[1].type, eng::InputEventType::KeyUp);
  EXPECT_EQ(out[1].key, eng::KeyCode::LeftArrow);
  EXPECT_EQ(out[2].button, 2);
  EXPECT_EQ(out[3].wheel, 2.0f);
  EXPECT_EQ(out[4].wheel, -1.0f) << "a flipped wheel turns back to the player's sense";
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Quit is reported through the return value, which is how a caller learns to stop.
  EXPECT_FALSE(eng::SdlDisplay::translate(quit, {1, 1}, {1, 1}, out));
}

// The scheme is matched in either case and must start the text, something must follow the slashes,
// and a plain space is refused just as a newline is.
TEST(OpenUrl, OnlyHttpAndHttpsWithoutControlCharacters) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://play.example.com/store/apps/details?id=com.studio.game", true},
      {"HTTP://example.com/", true},
      {"http://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"market://details?id=x", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--help", false},
      {"-https://example.com", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::desktop::isOpenableUrl(c.url), c.ok) << c.url;
  eng::log::setEcho(false);
  eng::LogCapture capture;
  EXPECT_FALSE(eng::desktop::openUrl("file:///etc/passwd"));
  EXPECT_TRUE(capture.contains("refused"));
}

TEST(Window, PortraitSwapsTheDefaultSizeAndTheTitleCarriesTheVersion) {
  eng::log::setEcho(false);
  EXPECT_EQ(eng::Window::defaultTitle(), std::string(PS_PRODUCT_NAME) + " " + PS_VERSION);
  for (bool portrait : {false, true}) {
    // Width and height are left alone here, because the swap is expected of the default size.
    eng::WindowOptions o;
    o.portrait = portrait;
    o.hidden = true;
    o.videoDriver = "offscreen";
    auto w = eng::Window::open(o);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), portrait ? glm::ivec2(720, 1280) : glm::ivec2(1280, 720));
    EXPECT_EQ(std::string(SDL_GetWindowTitle(w->sdl())), eng::Window::defaultTitle());
  }
}

TEST(Clipboard, RoundTripsTextWhileVideoRuns) {
  eng::log::setEcho(false);
  eng::WindowOptions o;
  o.hidden = true;
  o.videoDriver = "offscreen";
  // The window is not used again, but it must stay alive: SDL's clipboard works only while its
  // video subsystem is running.
  auto w = eng::Window::open(o);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(eng::desktop::setClipboardText("share me"));
  EXPECT_EQ(eng::desktop::clipboardText().value_or(""), "share me");
}

TEST(Screenshot, WritesThePngUprightAtTheScreenSize) {
  eng::log::setEcho(false);
  testing_support::TempDir dir;
  eng::Engine engine;
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  eng::WindowOptions o;
  o.width = 96;
  o.height = 64;
  o.hidden = true;
  o.vsync = false;
  o.videoDriver = "offscreen";
  auto display = eng::SdlDisplay::open(engine, o);
  ASSERT_NE(display, nullptr);
  // Top quarter red, the rest blue: a file written bottom-up shows red at the bottom.
  eng::UiDrawList::of(engine).setBuilder([](eng::UiDrawList& l) {
    l.addRect({0, 0, 96, 16}, {255, 0, 0, 255});
    l.addRect({0, 16, 96, 48}, {0, 0, 255, 255});
  });
  display->beginFrame();
  engine.frame(1.0 / 60.0);
  // The "shots" folder is not made here, so the screenshot has to create it.
  const auto path = dir / "shots" / "frame1.png";
  // Taken before endFrame, while the drawn frame is still there to read: once buffers are swapped,
  // the back buffer's content is no longer defined.
  ASSERT_TRUE(display->screenshot(1, path));
  display->endFrame();

  int w = 0, h = 0, n = 0;
  // The final 4 asks for four channels whatever the file holds, which the pixel stride below
  // relies on; `n` gets the file's own count.
  stbi_uc* img = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 64);
  auto px = [&](int x, int y) { return img + (static_cast<std::size_t>(y) * w + x) * 4; };
  // Row 2 lies in the red band (rows 0 to 15) and row 60 in the blue one (16 to 63). In a flipped
  // file row 2 would hold row 61 and be blue.
  EXPECT_EQ(px(10, 2)[0], 255);
  EXPECT_EQ(px(10, 2)[2], 0);
  EXPECT_EQ(px(10, 60)[0], 0);
  EXPECT_EQ(px(10, 60)[2], 255);
  stbi_image_free(img);

  eng::LogCapture capture;
  // No folder can be created under /proc, so the write fails whichever user runs the test.
  EXPECT_FALSE(display->screenshot(1, "/proc/no-such-folder/shot.png"));
  EXPECT_TRUE(capture.contains("Screenshot"));
  display.reset();  // the renderer goes before the engine and its context
}

}  // namespace

namespace {

TEST(Window, TheDisplayTurnsWhenTheGameAsksForPortrait) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  eng::WindowOptions o;
  o.width = 120;
  o.height = 80;
  o.hidden = true;
  o.videoDriver = "offscreen";
  // Set before opening, so that the window starts as landscape whatever ran earlier in this
  // process.
  eng::setPortraitPreferred(false);
  auto display = eng::SdlDisplay::open(engine, o);
  ASSERT_NE(display, nullptr);
  eng::setPortraitPreferred(true);
  display->beginFrame();
  // The turn happens inside beginFrame: 120x80 is already 80x120 before anything is drawn, and the
  // renderer must agree on the size by then.
  EXPECT_EQ(display->window().size(), glm::ivec2(80, 120));
  EXPECT_EQ(display->renderer().screenSize(), display->size());
  engine.frame(1.0 / 60.0);  // renders at the new size without errors
  display->endFrame();
  // Put back, or later tests in this process would inherit the portrait preference.
  eng::setPortraitPreferred(false);
  display.reset();
}

}  // namespace

namespace {

TEST(EngineBinary, WritesAScreenshotOfTheShowcaseWithTheOffscreenDriver) {
  testing_support::TempDir dir;
  const auto shot = dir / "showcase.png";
  // The picture is taken at frame 12, the last of the run. Leak detection is off because a leak
  // report from AddressSanitizer would change the exit code checked below.
  const auto run = testing_support::runBinary(
      {"--scene", "Showcase", "--frames", "12", "--strict", "--screenshot", "12:" + shot.string()},
      {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"}, dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  int w = 0, h = 0, n = 0;
  stbi_uc* img = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // Sky-blue background at the top, the lit floor (bright, not sky-blue) at the bottom.
  const stbi_uc* top = img + (static_cast<std::size_t>(5) * w + 640) * 4;
  // Both samples sit in the middle column, five rows from an edge: row 5 above and row 715 here.
  const stbi_uc* bottom = img + (static_cast<std::size_t>(h - 5) * w + 640) * 4;
  EXPECT_GT(top[2], top[0] + 40);
  EXPECT_LT(std::abs(int(bottom[0]) - int(bottom[2])), 40);
  // A sum over 450 means an average above 150 per channel; with red and blue less than 40 apart,
  // that is a bright, nearly neutral floor and not the sky.
  EXPECT_GT(bottom[0] + bottom[1] + bottom[2], 450);
  stbi_image_free(img);
}

}  // namespace
