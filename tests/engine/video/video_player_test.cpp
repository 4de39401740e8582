// Video player: prepare, frames, timing, end, replay, loop and failures, on short
// clips made with the ffmpeg command line in the set-up (MP4/H.264 and WebM/VP8).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/video/video_decoder.hpp"
#include "engine/video/video_player.hpp"
#include "engine/video/video_texture_feed.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
constexpr double kStep = 1.0 / 50.0;

std::unique_ptr<testing_support::TempDir> g_dir;
bool g_haveClips = false;

// Half a second of red, then half a second of blue, 64x48 at 25 frames per second.
bool makeClip(const fs::path& out, const char* codecArgs) {
  const std::string cmd =
      "ffmpeg -v error -y -f lavfi -i color=c=red:s=64x48:r=25:d=0.5 -f lavfi -i "
      "color=c=blue:s=64x48:r=25:d=0.5 "
      "-filter_complex '[0:v][1:v]concat=n=2:v=1[v]' -map '[v]' -pix_fmt yuv420p " +
      std::string(codecArgs) + " '" + out.string() + "'";
  return std::system(cmd.c_str()) == 0;
}

struct Rgb {
  int r, g, b;
};
Rgb pixel(const eng::VideoFrame& f, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * f.width + x) * 4;
  return {f.rgba[i], f.rgba[i + 1], f.rgba[i + 2]};
}
bool isRed(Rgb c) { return c.r > 200 && c.g < 40 && c.b < 40; }
bool isBlue(Rgb c) { return c.b > 200 && c.r < 40 && c.g < 40; }
bool isGreen(Rgb c) { return c.g > 200 && c.r < 40 && c.b < 40; }

struct VideoTest : ::testing::TestWithParam<const char*> {
  static void SetUpTestSuite() {
    // FFmpeg opens with the first video; the frame budgets below are for decoding.
    EXPECT_EQ(eng::VideoDecoder::loadLibraries(), "");
    g_dir = std::make_unique<testing_support::TempDir>();
    g_haveClips =
        makeClip(g_dir->path() / "clip.mp4", "-c:v libx264") &&
        makeClip(g_dir->path() / "clip.webm", "-c:v libvpx -b:v 200k") &&
        std::system(("ffmpeg -v error -y -f lavfi -i color=c=lime:s=32x16:r=25:d=0.4 -pix_fmt yuv420p "
                     "-c:v libx264 '" +
                     (g_dir->path() / "green.mp4").string() + "'")
                        .c_str()) == 0;
  }
  static void TearDownTestSuite() { g_dir.reset(); }

  void SetUp() override {
    eng::log::setEcho(false);
    if (!g_haveClips) GTEST_SKIP() << "ffmpeg could not make the test clips";
    player = engine.createObject("video")->addComponent<eng::VideoPlayer>();
    player->url = (g_dir->path() / GetParam()).string();
    player->prepared.add([this](eng::VideoPlayer&) { ++preparedCount; });
    player->ended.add([this](eng::VideoPlayer&) { ++endedCount; });
  }

  // One engine frame of kStep, with a short real pause so the worker keeps ahead.
  void frame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.frame(kStep);
  }
  template <typename F>
  bool frameUntil(F done, int maxFrames = 300) {
    for (int i = 0; i < maxFrames && !done(); ++i) frame();
    return done();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  eng::Engine engine;
  eng::VideoPlayer* player = nullptr;
  int preparedCount = 0;
  int endedCount = 0;
};

TEST_P(VideoTest, PreparesWithTheFirstPictureAndItsLength) {
  player->prepare();
  EXPECT_FALSE(player->isPrepared());  // never within the call itself
  ASSERT_TRUE(frameUntil([&] { return preparedCount > 0; }));
  EXPECT_TRUE(player->isPrepared());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_NEAR(player->length(), 1.0, 0.05);
  const eng::VideoFrame& f = player->currentFrame();
  ASSERT_EQ(f.width, 64);
  ASSERT_EQ(f.height, 48);
  ASSERT_EQ(f.rgba.size(), 64u * 48u * 4u);
  EXPECT_TRUE(isRed(pixel(f, 10, 10)));
  EXPECT_EQ(f.rgba[3], 255);
  EXPECT_EQ(player->version(), 1u);
  frames(20);  // not playing: neither the picture nor the clock moves
  EXPECT_EQ(player->version(), 1u);
  EXPECT_EQ(player->currentTime(), 0.0);
  EXPECT_EQ(preparedCount, 1);
}

TEST_P(VideoTest, PlaysOnRealTimeEndsOnceAndPlaysAgainFromTheStart) {
  engine.time().timeScale = 0.01;  // a paused game must not slow the video
  player->play();                  // prepares first
  ASSERT_TRUE(frameUntil([&] { return player->isPlaying(); }));
  EXPECT_EQ(preparedCount, 1);
  frames(40);  // 0.8 s
  EXPECT_NEAR(player->currentTime(), 0.8, 1e-6);
  EXPECT_TRUE(isBlue(pixel(player->currentFrame(), 32, 24)));
  EXPECT_GE(player->version(), 15u);  // a new version per picture shown
  EXPECT_EQ(endedCount, 0);

  ASSERT_TRUE(frameUntil([&] { return endedCount > 0; }, 60));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_NEAR(player->currentTime(), 1.0, 0.05);
  frames(10);
  EXPECT_EQ(endedCount, 1);

  const auto before = player->version();
  player->play();  // after the end: from the start
  // The worker seeks back and decodes on its own thread: on a loaded machine the
  // first new picture can take longer than a few frames, so wait for it.
  ASSERT_TRUE(frameUntil([&] { return player->version() > before; }, 60));
  EXPECT_TRUE(player->isPlaying());
  EXPECT_GT(player->currentTime(), 0.0);
  EXPECT_LT(player->currentTime(), 0.5);  // the clock started over too
  EXPECT_TRUE(isRed(pixel(player->currentFrame(), 32, 24)));
  ASSERT_TRUE(frameUntil([&] { return endedCount == 2; }, 80));
  EXPECT_EQ(preparedCount, 1);
}

TEST_P(VideoTest, PauseHoldsThePictureAndPlayFromStartRewinds) {
  player->play();
  ASSERT_TRUE(frameUntil([&] { return player->isPlaying(); }));
  frames(35);
  ASSERT_TRUE(isBlue(pixel(player->currentFrame(), 5, 5)));
  player->pause();
  const auto version = player->version();
  const double t = player->currentTime();
  frames(20);
  EXPECT_EQ(player->version(), version);
  EXPECT_EQ(player->currentTime(), t);
  player->playFromStart();
  // The worker decodes the rewound start on its own schedule; under load that can
  // take a few frames, but the picture must come back to the red first half.
  ASSERT_TRUE(frameUntil([&] { return isRed(pixel(player->currentFrame(), 5, 5)); }, 100));
  EXPECT_LT(player->currentTime(), 0.5) << "the clock restarted from 0";
}

TEST_P(VideoTest, LoopingRaisesEndedEachTimeAndKeepsPlaying) {
  player->loop = true;
  player->play();
  ASSERT_TRUE(frameUntil([&] { return player->isPlaying(); }));
  ASSERT_TRUE(frameUntil([&] { return endedCount == 2; }, 150));
  EXPECT_TRUE(player->isPlaying());
  frames(5);
  EXPECT_LT(player->currentTime(), 0.2);
  EXPECT_TRUE(isRed(pixel(player->currentFrame(), 5, 5)));
}

TEST_P(VideoTest, ReleaseStopsAndFreesThePicture) {
  player->prepare();
  ASSERT_TRUE(frameUntil([&] { return player->isPrepared(); }));
  player->release();
  EXPECT_FALSE(player->isPrepared());
  EXPECT_TRUE(player->currentFrame().empty());
  EXPECT_TRUE(player->currentFrame().rgba.empty());
  player->play();  // a released player can be prepared again
  ASSERT_TRUE(frameUntil([&] { return player->isPlaying(); }));
  EXPECT_EQ(preparedCount, 2);
  engine.destroy(player->object().getComponent<eng::VideoPlayer>());
  frames(2);  // the worker stops with the component
}

TEST_P(VideoTest, EveryPrepareIsAnsweredAndANewPathStartsOver) {
  player->prepare();
  ASSERT_TRUE(frameUntil([&] { return preparedCount == 1; }));
  player->prepare();  // a view refilled with the same video waits for this answer
  EXPECT_EQ(preparedCount, 1);
  frame();
  EXPECT_EQ(preparedCount, 2);

  player->url = (g_dir->path() / "green.mp4").string();
  player->play();
  ASSERT_TRUE(frameUntil([&] { return player->isPlaying(); }));
  EXPECT_EQ(preparedCount, 3);
  EXPECT_NEAR(player->length(), 0.4, 0.05);
  EXPECT_EQ(player->currentFrame().width, 32);
  EXPECT_TRUE(isGreen(pixel(player->currentFrame(), 3, 3)));
  ASSERT_TRUE(frameUntil([&] { return endedCount == 1; }, 40));
}

// The feed puts every new picture into one texture on both of its images, and
// release() takes the texture away; the next picture starts a fresh one.
TEST_P(VideoTest, TextureFeedShowsEachPictureOnItsImagesAndReleasesItsTexture) {
  auto* screen = player->object().addComponent<eng::RawImage>();
  auto* backdrop = engine.createObject("backdrop")->addComponent<eng::RawImage>();
  auto* feed = player->object().addComponent<eng::VideoTextureFeed>();
  feed->player = player;
  feed->image = screen;
  feed->background = backdrop;
  player->play();
  ASSERT_TRUE(frameUntil([&] { return screen->texture != nullptr; }));
  const std::shared_ptr<eng::Texture> texture = screen->texture;
  EXPECT_EQ(backdrop->texture, texture);
  EXPECT_EQ(feed->texture(), texture);
  ASSERT_TRUE(frameUntil([&] { return isBlue(pixel(player->currentFrame(), 32, 24)); }, 60));
  frame();  // the copy happens in the late phase of the next frame
  EXPECT_EQ(screen->texture, texture) << "updated in place";
  EXPECT_TRUE(texture->pendingPixels() == player->currentFrame().rgba);

  feed->release();
  EXPECT_EQ(screen->texture, nullptr);
  EXPECT_EQ(backdrop->texture, nullptr);
  EXPECT_TRUE(texture->released());
  player->playFromStart();
  ASSERT_TRUE(frameUntil([&] { return screen->texture != nullptr; }));
  EXPECT_NE(screen->texture, texture) << "a new texture after the release";
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoTest, ::testing::Values("clip.mp4", "clip.webm"),
                         [](const auto& info) { return std::string(info.param).substr(5); });

struct BrokenVideo : ::testing::Test {
  void SetUp() override { eng::log::setEcho(false); }
  testing_support::TempDir dir;
};

TEST_F(BrokenVideo, MissingOrDamagedFilesLogAnErrorAndNeverPrepare) {
  const fs::path good = dir / "good.mp4";
  if (!makeClip(good, "-c:v libx264")) GTEST_SKIP() << "ffmpeg could not make the test clip";
  {
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir / "truncated.mp4", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    std::ofstream(dir / "garbage.mp4", std::ios::binary) << std::string(4000, '\x5a');
    std::ofstream(dir / "text.webm") << "not a video";
  }
  for (const char* name : {"missing.mp4", "truncated.mp4", "garbage.mp4", "text.webm"}) {
    SCOPED_TRACE(name);
    eng::LogCapture capture;
    eng::Engine engine;
    auto* player = engine.createObject("video")->addComponent<eng::VideoPlayer>();
    player->url = (dir / name).string();
    int prepared = 0;
    player->prepared.add([&](eng::VideoPlayer&) { ++prepared; });
    player->play();
    for (int i = 0; i < 100 && !player->failed(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      engine.frame(kStep);
    }
    for (int i = 0; i < 10; ++i) engine.frame(kStep);
    EXPECT_TRUE(player->failed());
    EXPECT_EQ(prepared, 0);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->currentFrame().empty());
    EXPECT_EQ(capture.count(name), 1);
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines().back().level, eng::LogLevel::Error);
  }
}

TEST_F(BrokenVideo, OnlyLocalFilesAreOpened) {
  eng::LogCapture capture;
  eng::Engine engine;
  auto* player = engine.createObject("video")->addComponent<eng::VideoPlayer>();
  player->url = "http://127.0.0.1:9/clip.mp4";
  player->prepare();
  for (int i = 0; i < 100 && !player->failed(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine.frame(kStep);
  }
  EXPECT_TRUE(player->failed());
  EXPECT_TRUE(capture.contains("http://127.0.0.1:9/clip.mp4"));

  // A bare local name that looks like a protocol is still just a file.
  const fs::path odd = dir / "concat:odd.mp4";
  if (!makeClip(dir / "odd.mp4", "-c:v libx264")) GTEST_SKIP() << "ffmpeg could not make the test clip";
  fs::rename(dir / "odd.mp4", odd);
  struct RestoreFolder {
    fs::path was = fs::current_path();
    ~RestoreFolder() { fs::current_path(was); }
  } restore;
  fs::current_path(dir.path());
  player->url = "concat:odd.mp4";
  player->prepare();
  for (int i = 0; i < 100 && !player->isPrepared(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine.frame(kStep);
  }
  EXPECT_TRUE(player->isPrepared());
  EXPECT_FALSE(player->failed());
}

}  // namespace
