// Splash screen, through the real scene file: the one timed request of "GamePlay"
// through the fader (after the background loading is in), the brand logo (or none),
// the frame rate and the splash sound.
#include <gtest/gtest.h>
#include <link.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/audio/effects_source.hpp"
#include "engine/core/job_queue.hpp"
#include "engine/io/files.hpp"
#include "engine/io/resources.hpp"
#include "engine/render/renderer.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/ovl_splash_screen.hpp"
#include "game/kit/flow/shell_world.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "support/temp_dir.hpp"

namespace {

using Quorlin::Ovalon::FadeSystem;
using Quorlin::Ovalon::GameManager;
using Quorlin::Ovalon::OVL_SFXController;
using Quorlin::Ovalon::OVL_SplashScreen;
using shell_testing::ShellWorld;

// Asks the fader, not the engine: SceneName already names "GamePlay" when the fade is requested,
// while the active scene changes later, so the tests can time the two moments apart. A null fader
// counts as no request, so runUntil can poll this from the first frame.
bool gamePlayRequested() {
  FadeSystem* f = FadeSystem::Instance();
  return f && f->SceneName == "GamePlay";
}

TEST(SplashScreen, RequestsGamePlayThroughTheFaderOnceWaitTimeAfterTheStart) {
  ShellWorld w;
  ASSERT_TRUE(w.engine->loadSceneNow("SplashScreen"));
  auto* splash = w.find<OVL_SplashScreen>();
  ASSERT_NE(splash, nullptr);
  EXPECT_FLOAT_EQ(splash->WaitTime, 3.0f);

  w.frames(1);  // the splash starts: the wait begins now
  const double start = w.engine->time().time;
  // Counted after the first frame, so the splash's own wait is included. An unchanged count after
  // two more InitializeGame calls means neither of them began a second wait.
  const std::size_t routinesAfterStart = w.engine->runningRoutineCount();
  // Other screens initialise the game too; the splash's step must not start again.
  GameManager::Instance().InitializeGame();
  GameManager::Instance().InitializeGame();
  EXPECT_EQ(w.engine->runningRoutineCount(), routinesAfterStart);

  ASSERT_TRUE(w.runUntil(gamePlayRequested, 400));
  // The request is only seen at a frame boundary, so one step of error is allowed for, but two
  // steps of delay would fail.
  EXPECT_NEAR(w.engine->time().time - start, 3.0, 1.5 * ShellWorld::kStep);
  EXPECT_EQ(w.engine->activeSceneName(), "SplashScreen") << "the fader changes the scene at its dark point";

  ASSERT_TRUE(w.runUntil([&] { return w.engine->activeSceneName() == "GamePlay"; }, 300));
  // As many frames again as the wait itself was given, so a repeated request would have time to
  // build the scene a second time.
  w.frames(400);
  EXPECT_EQ(w.builds["GamePlay"], 1);
  EXPECT_EQ(w.engine->activeSceneName(), "GamePlay");
}

// Walks the shared objects mapped into this process and looks for libavcodec in their paths. The
// answer belongs to the whole process, not to one test world.
bool ffmpegLoaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        // The name is checked for null first, because building a std::string from a null pointer
        // is undefined.
        if (info->dlpi_name && std::string(info->dlpi_name).find("libavcodec") != std::string::npos)
          *static_cast<bool*>(out) = true;
        // Zero tells dl_iterate_phdr to carry on. The walk goes to the end even after a match,
        // which does no harm because the flag is only ever set to true.
        return 0;
      },
      &found);
  return found;
}

// Stands in for the GL renderer: a run that draws.
struct DrawingRenderer : eng::Renderer {
  // Claims a GPU while render does nothing, so the drawing case needs no window or GL context.
  bool hasGpu() const override { return true; }
  void render(eng::Engine&) override {}
};

TEST(SplashScreen, OpensFFmpegAheadOfTheFirstVideoOnlyInRunsThatDraw) {
  // Holds only if nothing earlier in the same process has loaded the library.
  ASSERT_FALSE(ffmpegLoaded());
  // Headless has to come first: a library loaded by the drawing case can stay mapped after its
  // world is gone, and the headless check would then read true.
  for (bool draws : {false, true}) {
    SCOPED_TRACE(draws ? "drawing" : "headless");
    ShellWorld w;
    if (draws)
      eng::Renderer::install(*w.engine, std::make_unique<DrawingRenderer>());
    else
      eng::Renderer::install(*w.engine, std::make_unique<eng::NullRenderer>());
    ASSERT_TRUE(w.engine->loadSceneNow("SplashScreen"));
    w.find<OVL_SplashScreen>()->WaitTime = 0.2f;
    ASSERT_TRUE(w.runUntil(gamePlayRequested, 100));
    // Drains the job queue before looking, so that loading handed to a background job cannot race
    // with the check.
    w.engine->jobs().finishAll();
    // Mapped, FFmpeg and the codecs it links are about 14 MB: a headless run opens
    // them with its first video, if one ever plays.
    EXPECT_EQ(ffmpegLoaded(), draws);
  }
}

TEST(SplashScreen, HandsOverOnlyOnceTheBackgroundLoadingIsIn) {
  ShellWorld w;
  ASSERT_TRUE(w.engine->loadSceneNow("SplashScreen"));
  auto* splash = w.find<OVL_SplashScreen>();
  ASSERT_NE(splash, nullptr);
  splash->WaitTime = 0.5f;
  // A decode far slower than the splash's wait, released from another thread.
  std::atomic<bool> release{false};
  bool applied = false, appliedBeforeRequest = false;
  w.engine->jobs().submit(
      [&release] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      [&applied] { applied = true; });
  w.frames(20);
  EXPECT_FALSE(applied);
  // The release comes from a second thread because this one is busy running frames while the job
  // is held.
  std::thread releaser([&release] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    release = true;
  });
  // The clock is read after the releaser has been created, so its 300 ms sleep may already be
  // under way; the lower bound of 250 ms leaves room for that.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(w.runUntil(
      [&] {
        // runUntil stops at the first true result, so this keeps the value of applied from the
        // very frame in which the request appeared.
        if (gamePlayRequested()) appliedBeforeRequest = applied;
        return gamePlayRequested();
      },
      100));
  releaser.join();
  EXPECT_TRUE(appliedBeforeRequest) << "the menu's data is in before the splash hands over";
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_NEAR(w.engine->time().time, 0.5, 3 * ShellWorld::kStep) << "and still at WaitTime of game time";
}

TEST(SplashScreen, ShowsTheBrandLogoFixesTheFrameRateAndPlaysTheSplashSound) {
  ShellWorld w;
  ASSERT_TRUE(w.engine->loadSceneNow("SplashScreen"));
  w.frames(1);
  auto* splash = w.find<OVL_SplashScreen>();
  ASSERT_NE(splash, nullptr);
  ASSERT_TRUE(splash->BrandLogo);
  ASSERT_TRUE(splash->BrandLogo->texture)
      << "the fresh settings' brand has a logo in resources/Quorlin/BrandLogo";
  EXPECT_EQ(splash->BrandLogo->texture->width(), 512);
  EXPECT_EQ(w.engine->time().targetFrameRate, 60);

  OVL_SFXController* sfx = OVL_SFXController::Instance();
  ASSERT_NE(sfx, nullptr) << "the splash scene carries the persistent sound controller";
  ASSERT_TRUE(sfx->SFXAudioSource);
  ASSERT_TRUE(sfx->SFXAudioSource->playingClip());
  EXPECT_EQ(sfx->SFXAudioSource->playingClip()->resourcePath(), "Sounds/Splash");
}

TEST(SplashScreen, ABrandWithoutALogoLeavesTheImageEmptyAndStillMovesOn) {
  // A resource folder holding only the splash's own objects, and no logos.
  testing_support::TempDir resources;
  auto scene = nlohmann::json::parse(*eng::files::readText("resources/scenes/SplashScreen.json"));
  auto& objects = scene["objects"];
  // erase returns the element after the removed one, so the loop moves on exactly one place either
  // way and never uses an invalidated iterator.
  for (auto it = objects.begin(); it != objects.end();)
    it = (*it)["id"] == "SFXController" ? objects.erase(it) : it + 1;
  ASSERT_TRUE(eng::files::writeAtomic(resources / "scenes/SplashScreen.json", scene.dump()));

  ShellWorld w;
  // Set before the scene is loaded, because the trimmed scene file lies under this root.
  eng::Resources::setRoot(resources.path());
  ASSERT_TRUE(w.engine->loadSceneNow("SplashScreen"));
  w.frames(1);
  auto* splash = w.find<OVL_SplashScreen>();
  ASSERT_NE(splash, nullptr);
  ASSERT_TRUE(splash->BrandLogo);
  EXPECT_FALSE(splash->BrandLogo->texture);
  // Without its object in the scene there is no sound controller, so the splash also has to get
  // through its start with no sound to play.
  EXPECT_EQ(OVL_SFXController::Instance(), nullptr);
  // Waits for the real scene change, not just the request, so the 600 frames have to cover both
  // the wait and the fade.
  EXPECT_TRUE(w.runUntil([&] { return w.engine->activeSceneName() == "GamePlay"; }, 600));
}

}  // namespace
