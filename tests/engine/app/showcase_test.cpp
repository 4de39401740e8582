// The Showcase scene: screenshots of the engine's own binary (ps-engine-binary)
// through the offscreen GL driver (every part at its place, scripted clicks and a
// slider drag), and the scene in-process (slider to light, video frames into one
// texture across a loop, a missing clip).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/showcase_parts.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/io/resources.hpp"
#include "engine/render/light.hpp"
#include "engine/render/showcase.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/video/video_player.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace sc = eng::showcase;

glm::ivec3 bytes(glm::vec4 c) { return glm::ivec3(glm::round(glm::vec3(c) * 255.0f)); }
glm::vec2 centre(const eng::UiRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// A decoded screenshot.
struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;

  glm::ivec3 at(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  glm::ivec3 at(glm::vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
  // Pixels inside `r` for which `pick` holds.
  template <typename F>
  int count(const eng::UiRect& r, F pick) const {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        n += pick(at(x, y)) ? 1 : 0;
    return n;
  }
};

bool near(glm::ivec3 a, glm::ivec3 b, int tolerance) {
  const glm::ivec3 d = glm::abs(a - b);
  return std::max({d.x, d.y, d.z}) <= tolerance;
}
std::string str(glm::ivec3 c) {
  return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}

// One run of the binary on the Showcase with screenshots at `frames` and an
// optional input script; the exit code, its output and the decoded pictures.
struct BinaryRun {
  int exitCode = -1;
  std::string output;
  std::vector<Shot> shots;  // in the order of `frames`; empty when a file is missing
};

BinaryRun runShowcase(const testing_support::TempDir& dir, const std::vector<int>& frames,
                      const std::string& script = "", bool fixedStep = false) {
  std::vector<std::string> args = {"--scene", "Showcase", "--strict", "--frames",
                                   std::to_string(*std::max_element(frames.begin(), frames.end()))};
  if (fixedStep) args.push_back("--fixed-step");
  for (int f : frames)
    args.insert(args.end(), {"--screenshot", std::to_string(f) + ":" +
                                                 (dir / ("shot" + std::to_string(f) + ".png")).string()});
  if (!script.empty()) {
    std::ofstream(dir / "script.json") << script;
    args.insert(args.end(), {"--script", (dir / "script.json").string()});
  }
  const auto result = testing_support::runBinary(
      args, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
      dir / "data");
  BinaryRun run;
  run.exitCode = result.exitCode;
  run.output = result.output;
  for (int f : frames) {
    Shot s;
    int n = 0;
    const auto path = dir / ("shot" + std::to_string(f) + ".png");
    stbi_uc* img = stbi_load(path.c_str(), &s.width, &s.height, &n, 4);
    if (!img) return run;
    s.rgba.assign(img, img + static_cast<std::size_t>(s.width) * s.height * 4);
    stbi_image_free(img);
    run.shots.push_back(std::move(s));
  }
  return run;
}

std::string pointer(const char* type, int frame, glm::vec2 p) {
  return std::string("{\"frame\": ") + std::to_string(frame) + ", \"type\": \"" + type +
         "\", \"x\": " + std::to_string(static_cast<int>(p.x)) +
         ", \"y\": " + std::to_string(static_cast<int>(p.y)) + "}";
}
std::string script(const std::vector<std::string>& events) {
  std::string text = "{\"events\": [";
  for (std::size_t i = 0; i < events.size(); ++i) text += (i ? ", " : "") + events[i];
  return text + "]}";
}

// A patch of the green cylinder's front, below where most of the bursts fly; a
// faded particle may cross part of it, so checks take the patch's median.
constexpr eng::UiRect kCylinder{615, 385, 50, 20};
int medianGreen(const Shot& s) {
  std::vector<int> g;
  for (int y = static_cast<int>(kCylinder.y); y < kCylinder.y + kCylinder.height; ++y)
    for (int x = static_cast<int>(kCylinder.x); x < kCylinder.x + kCylinder.width; ++x)
      g.push_back(s.at(x, y).g);
  std::nth_element(g.begin(), g.begin() + g.size() / 2, g.end());
  return g[g.size() / 2];
}
const glm::ivec3 kSky = bytes({0.53f, 0.76f, 0.92f, 1});

// ---- the binary ----------------------------------------------------------------

TEST(ShowcaseBinary, ShowsEveryPartAtItsPlace) {
  testing_support::TempDir dir;
  const std::vector<int> frames = {10, 25, 40, 55, 70, 85, 100};
  // Frames of 1/60 s each: where the replayed bursts fall does not depend on how
  // fast a loaded machine runs the frames.
  const BinaryRun run = runShowcase(dir, frames, "", true);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.shots.size(), frames.size()) << run.output;
  const Shot& s = run.shots[2];
  ASSERT_EQ(s.width, 1280);
  ASSERT_EQ(s.height, 720);

  EXPECT_TRUE(near(s.at(4, 4), kSky, 3)) << "clear colour in the corner: " << str(s.at(4, 4));
  // The lit cylinder. A burst falls past its patch for a frame or two of each
  // replay, so it must show in all shots but two.
  const auto litGreen = [](glm::ivec3 p) { return p.g > 150 && p.g > p.r + 60 && p.g > p.b + 60; };
  std::size_t litShots = 0;
  for (const Shot& shot : run.shots)
    litShots += shot.count(kCylinder, litGreen) > kCylinder.width * kCylinder.height * 3 / 4 ? 1 : 0;
  EXPECT_GE(litShots, run.shots.size() - 2) << "lit cylinder, e.g. " << str(s.at(centre(kCylinder)));

  const glm::vec2 buttonEdge{sc::kButton.x + 12, centre(sc::kButton).y};
  EXPECT_TRUE(near(s.at(buttonEdge), bytes(sc::kButtonColour), 3)) << "button: " << str(s.at(buttonEdge));
  EXPECT_TRUE(near(s.at(centre(sc::kSwatch)), bytes(sc::kSwatchColours[0]), 3))
      << "swatch before any click: " << str(s.at(centre(sc::kSwatch)));

  // The fill's first sector (20 degrees clockwise from the top) shows at every
  // amount it takes; how much of the disc it covers changes from shot to shot.
  const glm::vec2 c = centre(sc::kRadial);
  const glm::vec2 firstSector = c + glm::vec2(50 * std::sin(0.35f), -50 * std::cos(0.35f));
  const glm::ivec3 fillColour = bytes(sc::kRadialFillColour);
  std::set<int> covered;
  for (std::size_t i = 0; i < run.shots.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(frames[i]));
    EXPECT_TRUE(near(run.shots[i].at(firstSector), fillColour, 3)) << str(run.shots[i].at(firstSector));
    const int n = run.shots[i].count(sc::kRadial, [&](glm::ivec3 p) { return near(p, fillColour, 3); });
    EXPECT_GT(n, 1000) << "the fill never empties";
    covered.insert(n / 500);
  }
  EXPECT_GE(covered.size(), 2u) << "the radial fill does not move";

  // The video: colour bars, not the black frame behind it, and moving.
  const auto lit = [](glm::ivec3 p) { return std::max({p.r, p.g, p.b}) > 60; };
  EXPECT_GT(s.count(sc::kVideo, lit), sc::kVideo.width * sc::kVideo.height * 3 / 4);
  // Shots 15 frames apart never land a whole loop (3 s) apart, so each pair of
  // neighbours should differ; a stalled decoder may repeat a picture now and then.
  int moving = 0;
  for (std::size_t i = 1; i < run.shots.size(); ++i) {
    int changed = 0;
    for (int y = static_cast<int>(sc::kVideo.y); y < sc::kVideo.y + sc::kVideo.height; ++y)
      for (int x = static_cast<int>(sc::kVideo.x); x < sc::kVideo.x + sc::kVideo.width; ++x)
        changed += near(run.shots[i - 1].at(x, y), run.shots[i].at(x, y), 24) ? 0 : 1;
    moving += changed > 200 ? 1 : 0;
  }
  EXPECT_GE(moving, 4) << "the video picture changed between only " << moving << " of 6 pairs of shots";
}

TEST(ShowcaseBinary, ClicksAndTapsOnTheButtonStepTheSwatchAndAPressOffItDoesNot) {
  testing_support::TempDir dir;
  const glm::vec2 b = centre(sc::kButton);
  const glm::vec2 away{b.x, sc::kBar.y - 120};  // above the bar, on the floor
  const BinaryRun run =
      runShowcase(dir, {15, 35, 55},
                  script({
                      pointer("pointerDown", 5, b), pointer("pointerUp", 7, b),         // click
                      pointer("touchDown", 20, b), pointer("touchUp", 22, b),           // tap
                      pointer("pointerDown", 40, b), pointer("pointerMove", 42, away),  // dragged
                      pointer("pointerUp", 44, away),                                   // off it
                  }));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.shots.size(), 3u) << run.output;
  const struct {
    const char* after;
    std::size_t colour;
  } cases[] = {{"a mouse click", 1}, {"a tap", 2}, {"a press released off the button", 2}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].after);
    const glm::ivec3 got = run.shots[i].at(centre(sc::kSwatch));
    EXPECT_TRUE(near(got, bytes(sc::kSwatchColours[cases[i].colour]), 3)) << str(got);
  }
}

TEST(ShowcaseBinary, SliderDraggedToItsStartPutsTheLightOut) {
  testing_support::TempDir dir;
  const glm::vec2 handle{sc::kSliderTrack.x + sc::kSliderTrack.width / 2, centre(sc::kSliderTrack).y};
  const glm::vec2 start{sc::kSliderTrack.x - 40, handle.y};  // past the start: clamped to 0
  const BinaryRun run = runShowcase(dir, {5, 30},
                                    script({pointer("touchDown", 10, handle), pointer("touchMove", 12, start),
                                            pointer("touchUp", 14, start)}));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(run.shots.size(), 2u) << run.output;
  const int before = medianGreen(run.shots[0]);
  const int after = medianGreen(run.shots[1]);
  EXPECT_LT(after, before - 60) << "cylinder green " << before << " -> " << after;
  EXPECT_TRUE(near(run.shots[1].at(4, 4), kSky, 3)) << "the sky is the camera's clear colour, not lit";
}

// ---- in-process ------------------------------------------------------------------

struct ShowcaseScene : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    eng::registerShowcaseScene(engine);
    eng::registerShowcaseParts();
    ui = &eng::UiSystem::install(engine);
    ui->setScreenSize(sc::kReference);
    input = engine.service<eng::Input>();
  }
  void TearDown() override { eng::Resources::setRoot({}); }
  void load() {
    ASSERT_TRUE(engine.loadSceneNow(eng::kShowcaseScene));
    step();
  }
  void step() { engine.frame(1.0 / 60.0); }
  template <typename T>
  T* on(const char* name) {
    eng::SceneObject* o = engine.findObject(name);
    return o ? o->getComponent<T>() : nullptr;
  }

  eng::Engine engine;
  eng::UiSystem* ui = nullptr;
  eng::Input* input = nullptr;
};

TEST_F(ShowcaseScene, SliderSetsTheLightAndItsLabelAlongTheTrack) {
  load();
  auto* light = engine.findFirst<eng::Light>();
  auto* label = on<eng::Text>("Light Label");
  ASSERT_NE(light, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_FLOAT_EQ(light->intensity, 1.0f) << "the slider starts at the light's own intensity";
  EXPECT_EQ(label->text, "Light 1.00");
  // Each case presses the track's middle, then drags; past either end clamps.
  const struct {
    float along;  // of the track's width
    float intensity;
    const char* text;
  } cases[] = {{0.0f, 0.0f, "Light 0.00"},
               {0.75f, 1.5f, "Light 1.50"},
               {1.5f, 2.0f, "Light 2.00"},
               {-0.5f, 0.0f, "Light 0.00"}};
  const glm::vec2 middle = centre(sc::kSliderTrack);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.along);
    const glm::vec2 p{sc::kSliderTrack.x + c.along * sc::kSliderTrack.width, middle.y};
    input->feed(eng::InputEvent::pointerDown(middle));
    step();
    EXPECT_NEAR(light->intensity, 1.0f, 1e-3f) << "a press sets the value under it";
    input->feed(eng::InputEvent::pointerMove(p));
    step();
    input->feed(eng::InputEvent::pointerUp(p));
    step();
    EXPECT_NEAR(light->intensity, c.intensity, 1e-3f);
    EXPECT_EQ(label->text, c.text);
  }
}

TEST_F(ShowcaseScene, BarFitsLandscapePortraitAndWideScreensWithoutOverlaps) {
  load();
  const char* parts[] = {"Video", "Button", "Status", "Swatch", "Radial Fill", "Light Label", "Light Slider"};
  const struct {
    glm::vec2 screen;
    float scale;  // the bar follows the screen's width
  } cases[] = {{{1280, 720}, 1.0f}, {{720, 1280}, 0.5625f}, {{2400, 1080}, 1.875f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
    ui->setScreenSize(c.screen);
    eng::UiDrawList list;
    ui->buildDrawList(list);
    const eng::UiRect bar = on<eng::UiLayout>("Bar")->screenRect();
    EXPECT_NEAR(bar.y + bar.height, c.screen.y - (sc::kReference.y - sc::kBar.y - sc::kBar.height) * c.scale,
                0.5f)
        << "the bar sits at the bottom";
    std::vector<eng::UiRect> rects;
    for (const char* name : parts) {
      SCOPED_TRACE(name);
      const eng::UiRect r = on<eng::UiLayout>(name)->screenRect();
      EXPECT_GE(r.x, bar.x);
      EXPECT_GE(r.y, bar.y);
      EXPECT_LE(r.x + r.width, bar.x + bar.width + 0.5f);
      EXPECT_LE(r.y + r.height, bar.y + bar.height + 0.5f);
      for (const eng::UiRect& o : rects)
        EXPECT_FALSE(r.x < o.x + o.width && o.x < r.x + r.width && r.y < o.y + o.height &&
                     o.y < r.y + r.height)
            << "overlaps an earlier part";
      rects.push_back(r);
    }
    EXPECT_NEAR(on<eng::UiLayout>("Video")->screenRect().width, sc::kVideo.width * c.scale, 0.5f);
    EXPECT_LE(bar.x + bar.width, c.screen.x);
    EXPECT_GE(bar.x, 0.0f);
  }
  ui->setScreenSize(sc::kReference);
  eng::UiDrawList list;
  ui->buildDrawList(list);
  const eng::UiRect button = on<eng::UiLayout>("Button")->screenRect();
  EXPECT_EQ(button.x, sc::kButton.x) << "the constants the screenshots are read at";
  EXPECT_EQ(button.y, sc::kButton.y);
  const eng::UiRect track = on<eng::UiLayout>("Light Slider")->screenRect();
  EXPECT_EQ(track.x, sc::kSliderTrack.x);
  EXPECT_EQ(track.y, sc::kSliderTrack.y);
}

TEST_F(ShowcaseScene, VideoKeepsFeedingOneTextureAfterTheClipLoops) {
  load();
  auto* player = on<eng::VideoPlayer>("Video");
  auto* raw = on<eng::RawImage>("Video");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(player->loop);
  std::shared_ptr<eng::Texture> texture;
  bool wrapped = false;
  double lastTime = 0;
  std::uint64_t versionAtWrap = 0;
  // Up to 8 s of play at a fixed step; the short sleeps let the decoder keep pace.
  for (int i = 0; i < 480 && !(wrapped && player->version() > versionAtWrap + 2); ++i) {
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!texture && raw->texture) texture = raw->texture;
    if (!wrapped && player->currentTime() < lastTime) {
      wrapped = true;
      versionAtWrap = player->version();
    }
    lastTime = player->currentTime();
  }
  ASSERT_TRUE(wrapped) << "the 3 s clip never started over (time " << lastTime << ")";
  ASSERT_GT(player->version(), versionAtWrap + 2) << "no pictures after the loop";
  step();  // the feed copies in the late phase of the frame that presented
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(raw->texture, texture) << "the texture is updated in place, not replaced";
  EXPECT_EQ(texture->width(), 256);
  EXPECT_EQ(texture->height(), 144);
  EXPECT_TRUE(texture->pendingPixels() == player->currentFrame().rgba) << "the raw image lags the player";
}

TEST_F(ShowcaseScene, MissingClipIsLoggedAndTheRestStillBuilds) {
  testing_support::TempDir empty;
  eng::Resources::setRoot(empty.path());
  eng::LogCapture capture;
  load();
  for (int i = 0; i < 5; ++i) step();
  EXPECT_TRUE(capture.contains("showcase/clip.webm")) << "the error names the missing file";
  auto* raw = on<eng::RawImage>("Video");
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->texture, nullptr);
  EXPECT_NE(on<eng::Text>("Status"), nullptr);
}

}  // namespace
