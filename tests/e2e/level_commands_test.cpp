// The game binary's level commands: --validate-levels on the shipped scene, and
// the autoplay bot through the real input path to a win or a loss, from the
// level given with --level.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdlib>

#include <string>
#include <vector>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::BinaryRun;
using testing_support::linesStartingWith;

BinaryRun runBinary(const std::vector<std::string>& args) {
  return testing_support::runBinary(args, {"SDL_AUDIODRIVER=dummy"});
}

}  // namespace

TEST(LevelCommands, ValidateLevelsPassesOnTheShippedScene) {
  const BinaryRun r = runBinary({"--validate-levels"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("validate-levels: 5 levels of scene 'GamePlay' are sound"), std::string::npos)
      << r.output;
}

TEST(LevelCommands, AutoplayWinsTheChosenLevelAndEndsTheRun) {
  const BinaryRun r = runBinary({"--headless", "--scene", "GamePlay", "--level", "1", "--autoplay", "win",
                                 "--frames", "30000", "--strict"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const auto lines = linesStartingWith(r.output, "autoplay: ");
  ASSERT_FALSE(lines.empty()) << r.output;
  EXPECT_EQ(lines.back(), "autoplay: won level 1");
  EXPECT_EQ(linesStartingWith(r.output, "autoplay: placement ").size(), 5u) << r.output;
  EXPECT_NE(r.output.find("progress 100 % !"), std::string::npos) << r.output;
  // The bot asked the run to end: well before the frame budget.
  EXPECT_EQ(r.output.find("ran 30000 frames"), std::string::npos) << r.output;
}

TEST(LevelCommands, AutoplayWinsFromTheSplashScreenThroughTheWholeShell) {
  // The default first scene: splash, fader, the notification permission dialogue
  // (answered by a tap), the main menu's play control, then the level.
  const BinaryRun r = runBinary({"--headless", "--autoplay", "win", "--frames", "30000", "--strict"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const auto lines = linesStartingWith(r.output, "autoplay: ");
  ASSERT_FALSE(lines.empty()) << r.output;
  EXPECT_EQ(lines.back(), "autoplay: won level 0") << r.output;
  EXPECT_EQ(linesStartingWith(r.output, "autoplay: placement ").size(), 4u) << r.output;
}

TEST(LevelCommands, AutoplayLosesWithThreeRefusedPlacements) {
  const BinaryRun r =
      runBinary({"--headless", "--scene", "GamePlay", "--autoplay", "lose", "--frames", "30000"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const auto lines = linesStartingWith(r.output, "autoplay: ");
  ASSERT_FALSE(lines.empty()) << r.output;
  EXPECT_EQ(lines.back(), "autoplay: lost level 0");
  const auto placements = linesStartingWith(r.output, "autoplay: placement ");
  ASSERT_EQ(placements.size(), 3u) << r.output;
  for (const auto& p : placements) EXPECT_NE(p.find("refused, a heart lost"), std::string::npos) << p;
}

TEST(LevelCommands, OutOfRangeLevelAndUnknownGoalAreUsageErrors) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--level", "5"}, std::vector<std::string>{"--level", "-1"},
        std::vector<std::string>{"--autoplay", "draw"}}) {
    const BinaryRun r = runBinary(args);
    EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1] << "\n" << r.output;
  }
}

// A windowed run (offscreen driver) of the gameplay scene: the picture shows the
// hearts and the tray camera's view of the offered object at the bottom.
TEST(LevelCommands, TheGameplayPictureShowsHeartsAndTheTray) {
  testing_support::TempDir shots;
  const std::string shot = (shots.path() / "play.png").string();
  const BinaryRun run = testing_support::runBinary(
      {"--scene", "GamePlay", "--autoplay", "win", "--frames", "80", "--screenshot", "70:" + shot},
      {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, shots.path() / "data");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  int w = 0, h = 0, n = 0;
  stbi_uc* img = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  auto px = [&](int x, int y) {
    const stbi_uc* p =
        img + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // First heart, top left: red.
  const auto heart = px(w * 60 / 1280, h * 60 / 720);
  EXPECT_GT(heart[0], 180);
  EXPECT_LT(heart[1], 110);
  // The tray viewport (bottom centre) clears to its warm paper colour ...
  const auto trayCorner = px(static_cast<int>(w * 0.40f), static_cast<int>(h * 0.955f));
  EXPECT_NEAR(trayCorner[0], 250, 12);
  EXPECT_NEAR(trayCorner[1], 242, 12);
  EXPECT_NEAR(trayCorner[2], 224, 12);
  // ... and shows something else in its middle: the tray and the offered object.
  int differing = 0;
  for (int y = static_cast<int>(h * 0.80f); y < static_cast<int>(h * 0.90f); ++y)
    for (int x = static_cast<int>(w * 0.47f); x < static_cast<int>(w * 0.53f); ++x) {
      const auto c = px(x, y);
      differing +=
          std::abs(c[0] - trayCorner[0]) + std::abs(c[1] - trayCorner[1]) + std::abs(c[2] - trayCorner[2]) >
          60;
    }
  EXPECT_GT(differing, 100);
  stbi_image_free(img);
}

TEST(LevelCommands, AutoplayRevivesALostLevelWithARewardedVideoAndWinsItAfterwards) {
  // Offline, the ad SDK stand-in starts with the settings' keys and loads a test
  // rewarded video; the bot taps the revive offer and waits out its countdown.
  const BinaryRun r = runBinary({"--headless", "--scene", "GamePlay", "--autoplay", "lose,revive,win",
                                 "--frames", "30000", "--strict"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const auto lines = linesStartingWith(r.output, "autoplay: ");
  ASSERT_FALSE(lines.empty()) << r.output;
  EXPECT_NE(r.output.find("autoplay: lost level 0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Ad SDK (desktop test ads): rewarded video watched"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("autoplay: revived, 1 heart(s) left"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("autoplay: won level 0"), std::string::npos)
      << "the same level, won after the revive";
  EXPECT_EQ(lines.back(), "autoplay: plan done") << r.output;
}
