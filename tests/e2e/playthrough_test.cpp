// End-to-end playthrough with the real game binary (offscreen video driver or
// headless, dummy audio, a fresh data folder per run): splash to main menu, the
// autoplay bot winning every authored level and losing one, a plan playing the
// whole journey back to the menu, with the log, the save file (through
// --inspect-save) and pixels of screenshots checked.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

using RunResult = testing_support::BinaryRun;

RunResult run(const std::vector<std::string>& args, bool offscreen,
              const std::optional<std::filesystem::path>& dataDir = std::nullopt) {
  std::vector<std::string> env{"SDL_AUDIODRIVER=dummy"};
  if (offscreen) env.push_back("SDL_VIDEODRIVER=offscreen");
  return testing_support::runBinary(args, env, dataDir);
}

// A run of the game in `data`, the splash wait at 0 so the menu comes at once.
RunResult play(const testing_support::TempDir& data, std::vector<std::string> args, bool offscreen) {
  args.insert(args.begin(), {"--set", "OVL_SplashScreen.WaitTime=0"});
  return run(args, offscreen, data.path());
}

// The save file's state line: "ok Level=0 LevelDisplay=1 ..." when its digest holds.
std::string inspectSave(const testing_support::TempDir& data) {
  return run({"--inspect-save", (data / "SavedGame.json").string()}, false).output;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

class Screenshot {
 public:
  explicit Screenshot(const std::filesystem::path& file) {
    pixels_ = stbi_load(file.string().c_str(), &width_, &height_, nullptr, 3);
  }
  ~Screenshot() { stbi_image_free(pixels_); }
  Screenshot(const Screenshot&) = delete;
  Screenshot& operator=(const Screenshot&) = delete;
  bool loaded() const { return pixels_ != nullptr; }
  int width() const { return width_; }
  Rgb at(int x, int y) const {
    const unsigned char* p = pixels_ + (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {p[0], p[1], p[2]};
  }

 private:
  unsigned char* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
};

std::string describe(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST(Playthrough, FreshStartGoesFromTheSplashToTheMainMenuAndCreatesTheSaveFile) {
  testing_support::TempDir data;
  const auto menuShot = data / "menu.png";
  const auto r =
      play(data, {"--frames", "150", "--strict", "--screenshot", "140:" + menuShot.string()}, true);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("starting scene 'SplashScreen'"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ran 150 frames, last scene 'GamePlay', 0 errors"), std::string::npos) << r.output;
  EXPECT_EQ(inspectSave(data).rfind("ok ", 0), 0u);
  EXPECT_NE(inspectSave(data).find("Level=0 LevelDisplay=1 SubLevel=0 Coins=0"), std::string::npos);

  // First start: the menu is up behind the notification question (a white card
  // in the middle), with the orange store button in the top right corner.
  Screenshot menu(menuShot);
  ASSERT_TRUE(menu.loaded());
  ASSERT_EQ(menu.width(), 1280);
  const Rgb card = menu.at(640, 300);
  EXPECT_GT(std::min({card.r, card.g, card.b}), 230) << describe(card);
  const Rgb store = menu.at(1150, 70);
  EXPECT_GT(store.r, store.b + 60) << describe(store);
}

TEST(Playthrough, TheSplashWaitsItsAuthoredTimeUnlessSetToZero) {
  struct Case {
    std::vector<std::string> extra;
    const char* sceneAtFrame100;
  };
  const std::vector<Case> cases = {
      {{}, "SplashScreen"},  // three seconds: 180 frames
      {{"--set", "OVL_SplashScreen.WaitTime=0"}, "GamePlay"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir data;
    std::vector<std::string> args = {"--headless", "--frames", "100"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto r = run(args, false, data.path());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(std::string("last scene '") + c.sceneAtFrame100 + "'"), std::string::npos)
        << r.output;
  }
}

TEST(Playthrough, TheBotWinsTheFirstLevelWithHeartsAndProgressBarOnScreen) {
  testing_support::TempDir data;
  const auto playShot = data / "play.png";
  const auto r =
      play(data, {"--autoplay", "win", "--strict", "--screenshot", "90:" + playShot.string()}, true);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(count(r.output, "): placed; hearts lost 0 of 3"), 4u) << r.output;
  EXPECT_NE(r.output.find("progress 100 % !"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("autoplay: won level 0"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("refused, a heart lost"), std::string::npos) << r.output;
  // The level index advances only with the win panel's next-level button.
  const std::string save = inspectSave(data);
  EXPECT_EQ(save.rfind("ok ", 0), 0u) << save;
  EXPECT_NE(save.find("Level=0 LevelDisplay=1"), std::string::npos) << save;

  // Early in play: three full (red) hearts top left, the progress bar still empty.
  Screenshot shot(playShot);
  ASSERT_TRUE(shot.loaded());
  for (int x : {60, 133, 206}) {
    const Rgb heart = shot.at(x, 60);
    EXPECT_GT(heart.r, 180) << "heart at x=" << x << " " << describe(heart);
    EXPECT_LT(heart.g, 110) << "heart at x=" << x << " " << describe(heart);
  }
  const Rgb bar = shot.at(470, 116);  // left end of the bar: green once anything is placed
  EXPECT_LT(bar.g, bar.b + 20) << describe(bar);
}

TEST(Playthrough, TheBotWinsEveryAuthoredLevel) {
  for (const char* level : {"0", "1", "2", "3", "4"}) {
    testing_support::TempDir data;
    const auto r = play(data, {"--headless", "--level", level, "--autoplay", "win", "--strict"}, false);
    EXPECT_EQ(r.exitCode, 0) << "level " << level << "\n" << r.output;
    EXPECT_NE(r.output.find(std::string("autoplay: won level ") + level), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("refused, a heart lost"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("progress 100 % !"), std::string::npos) << r.output;
  }
}

TEST(Playthrough, TheBotLosesALevelOnTheThirdHeartAndTheSaveKeepsItsPlace) {
  testing_support::TempDir data;
  const auto r = play(data, {"--headless", "--autoplay", "lose", "--strict"}, false);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(count(r.output, "refused, a heart lost"), 3u) << r.output;
  EXPECT_NE(r.output.find("hearts lost 3 of 3"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("autoplay: lost level 0"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("): placed"), std::string::npos) << r.output;
  const std::string save = inspectSave(data);
  EXPECT_EQ(save.rfind("ok ", 0), 0u) << save;
  EXPECT_NE(save.find("Level=0 LevelDisplay=1"), std::string::npos) << save;
}

// The plan's account of the journey: endings, steps, taps and its closing lines
// (placements and dialogue answers left out).
std::vector<std::string> planLines(const std::string& output) {
  std::vector<std::string> kept;
  for (const std::string& line : testing_support::linesStartingWith(output, "autoplay: "))
    for (const char* prefix : {"autoplay: won ", "autoplay: lost ", "autoplay: step ", "autoplay: tapping ",
                               "autoplay: back ", "autoplay: plan ", "autoplay: no ", "autoplay: the plan "})
      if (line.rfind(prefix, 0) == 0) {
        kept.push_back(line);
        break;
      }
  return kept;
}

// The integer after "name=" in the save's state line; -1 when absent.
int saveField(const std::string& save, const std::string& name) {
  const std::string key = " " + name + "=";
  const auto at = save.find(key);
  return at == std::string::npos ? -1 : std::atoi(save.c_str() + at + key.size());
}

TEST(Playthrough, APlanWinsEveryLevelLosesTheSixthAndLeavesThroughTheMenu) {
  testing_support::TempDir data;
  const auto r = play(data, {"--headless", "--autoplay", "win,win,win,win,win,lose,menu", "--strict"}, false);
  ASSERT_EQ(r.exitCode, 0) << r.output;

  // Five wins through the next-level button: the sixth level is the first one
  // again by index but shown as 6, lost, and left through its panel's menu button.
  std::vector<std::string> expected;
  for (int level = 0; level < 5; ++level) {
    expected.push_back("autoplay: won level " + std::to_string(level));
    expected.push_back("autoplay: step " + std::to_string(level + 1) +
                       " of 7 (win) ended on the level shown as " + std::to_string(level + 1));
    expected.push_back("autoplay: tapping WinNextButton");
  }
  expected.insert(expected.end(),
                  {"autoplay: lost level 0", "autoplay: step 6 of 7 (lose) ended on the level shown as 6",
                   "autoplay: tapping LossMenuButton", "autoplay: back at the menu", "autoplay: plan done"});
  EXPECT_EQ(planLines(r.output), expected) << r.output;
  const auto all = testing_support::linesStartingWith(r.output, "autoplay: ");
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), "autoplay: plan done");

  // Every placement of the five wins was taken; the loss was three refusals.
  EXPECT_EQ(count(r.output, "progress 100 % !"), 5u) << r.output;
  EXPECT_EQ(count(r.output, "refused, a heart lost"), 3u) << r.output;
  EXPECT_NE(r.output.find("hearts lost 3 of 3"), std::string::npos) << r.output;

  // The loss does not advance: the save is at the sixth level to play.
  const std::string save = inspectSave(data);
  EXPECT_EQ(save.rfind("ok ", 0), 0u) << save;
  const int level = saveField(save, "Level");
  EXPECT_GE(level, 0) << save;
  EXPECT_LE(level, 4) << save;
  EXPECT_EQ(saveField(save, "LevelDisplay"), 6) << save;
}

TEST(Playthrough, APlanLeavesALossThroughRetryAndAWinThroughTheMenu) {
  testing_support::TempDir data;
  const auto r = play(data, {"--headless", "--autoplay", "lose,win,menu", "--strict"}, false);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> expected = {"autoplay: lost level 0",
                                             "autoplay: step 1 of 3 (lose) ended on the level shown as 1",
                                             "autoplay: tapping RetryButton",
                                             "autoplay: won level 0",
                                             "autoplay: step 2 of 3 (win) ended on the level shown as 1",
                                             "autoplay: tapping WinMenuButton",
                                             "autoplay: back at the menu",
                                             "autoplay: plan done"};
  EXPECT_EQ(planLines(r.output), expected) << r.output;
  // Leaving a win through the menu does not move on to the next level.
  const std::string save = inspectSave(data);
  EXPECT_NE(save.find("Level=0 LevelDisplay=1"), std::string::npos) << save;
}

TEST(Playthrough, AMalformedPlanIsRefusedBeforeAnythingRuns) {
  for (const char* plan : {"win,,lose", "menu", "win,menu,win", "draw"}) {
    testing_support::TempDir data;
    const auto r = play(data, {"--headless", "--autoplay", plan}, false);
    EXPECT_NE(r.exitCode, 0) << plan << "\n" << r.output;
    EXPECT_NE(r.output.find("--autoplay"), std::string::npos) << plan << "\n" << r.output;
    EXPECT_TRUE(testing_support::linesStartingWith(r.output, "autoplay: ").empty()) << plan << "\n"
                                                                                    << r.output;
    EXPECT_FALSE(std::filesystem::exists(data / "SavedGame.json")) << plan;
  }
}

}  // namespace
