// End-to-end playthrough with the real game binary (offscreen video driver or
// headless, dummy audio, a fresh data folder per run): splash to main menu, the
// autoplay bot winning every authored level and losing one, a plan playing the
// whole journey back to the menu, with the log, the save file (through
// --inspect-save) and pixels of screenshots checked.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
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

// Both panels share the dark box (760 x 620 at the centre of the 1920 x 1080
// reference, 2/3 of that on the 1280 x 720 window) over the dimmed level.
void expectPanelBox(const Screenshot& shot, const std::string& which) {
  for (const auto& [x, y] : {std::pair{420, 520}, std::pair{860, 300}, std::pair{420, 180}}) {
    const Rgb box = shot.at(x, y);
    EXPECT_LT(std::max({box.r, box.g, box.b}), 90)
        << which << " box at " << x << "," << y << " " << describe(box);
    EXPECT_GT(box.b, box.r + 10) << which << " box at " << x << "," << y << " " << describe(box);
  }
}

TEST(Playthrough, TheBotWinsTheFirstLevelAndLosesTheSecondWithHudAndPanelsOnScreen) {
  testing_support::TempDir data;
  const auto playShot = data / "play.png";
  const auto shots = data / "shots";  // not there yet: the run creates it
  const auto r = play(data,
                      {"--autoplay", "win,lose", "--strict", "--screenshot", "90:" + playShot.string(),
                       "--autoplay-shots", shots.string()},
                      true);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(count(r.output, "): placed; hearts lost 0 of 3"), 4u) << r.output;
  EXPECT_NE(r.output.find("progress 100 % !"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("autoplay: won level 0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("autoplay: lost level 1"), std::string::npos) << r.output;
  EXPECT_EQ(count(r.output, "refused, a heart lost"), 3u) << r.output;
  // The next-level button moved the save on; the loss kept its place.
  const std::string save = inspectSave(data);
  EXPECT_EQ(save.rfind("ok ", 0), 0u) << save;
  EXPECT_NE(save.find("Level=1 LevelDisplay=2"), std::string::npos) << save;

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

  // The win panel, shot before its button was tapped: the green next button and
  // the slate menu button below it on the box; behind the dim, the three hearts
  // still full and the bar filled.
  Screenshot won(shots / "step-1-won.png");
  ASSERT_TRUE(won.loaded()) << r.output;
  ASSERT_EQ(won.width(), 1280);
  expectPanelBox(won, "win");
  for (int x : {530, 750}) {
    const Rgb next = won.at(x, 353);
    EXPECT_GT(next.g, next.r + 60) << "next button at x=" << x << " " << describe(next);
    EXPECT_GT(next.g, next.b + 40) << "next button at x=" << x << " " << describe(next);
  }
  const Rgb menu = won.at(530, 447);
  EXPECT_GT(menu.b, menu.r + 20) << describe(menu);
  EXPECT_GT(menu.r, 60) << describe(menu);
  const Rgb heart = won.at(60, 60);
  EXPECT_GT(heart.r, heart.g + 50) << describe(heart);
  const Rgb filled = won.at(470, 116);
  EXPECT_GT(filled.g, filled.r + 30) << describe(filled);
  EXPECT_GT(filled.g, filled.b + 30) << describe(filled);

  // The loss panel: the orange retry button where the win panel has its next
  // button, and every heart spent.
  Screenshot lost(shots / "step-2-lost.png");
  ASSERT_TRUE(lost.loaded()) << r.output;
  expectPanelBox(lost, "loss");
  for (int x : {530, 750}) {
    const Rgb retry = lost.at(x, 347);
    EXPECT_GT(retry.r, retry.b + 100) << "retry button at x=" << x << " " << describe(retry);
    EXPECT_GT(retry.r, retry.g + 40) << "retry button at x=" << x << " " << describe(retry);
  }
  const Rgb spent = lost.at(60, 60);
  EXPECT_LT(spent.r, spent.g + 20) << describe(spent);
}

// A portrait game plays through the same real input path: the window opens tall,
// the bot turns the camera and taps the tray where the portrait layout puts it,
// and both endings come, windowed and headless alike.
TEST(Playthrough, APortraitGameWinsAndLosesThroughTheRealInputPathWindowedAndHeadless) {
  for (bool offscreen : {true, false}) {
    testing_support::TempDir data;
    const auto shots = data / "shots";
    std::vector<std::string> args = {"--set", "OVLSettings.ProjectOrientation=Portrait", "--autoplay",
                                     "win,lose", "--strict"};
    if (offscreen) {
      args.insert(args.end(), {"--autoplay-shots", shots.string()});
    } else {
      args.push_back("--headless");
    }
    const auto r = play(data, args, offscreen);
    const std::string how = offscreen ? "windowed" : "headless";
    ASSERT_EQ(r.exitCode, 0) << how << "\n" << r.output;
    EXPECT_NE(r.output.find(offscreen ? "Display: 720x1280 window" : "Display: 720x1280 headless"),
              std::string::npos)
        << how << "\n"
        << r.output;
    EXPECT_EQ(count(r.output, "): placed; hearts lost 0 of 3"), 4u) << how << "\n" << r.output;
    EXPECT_NE(r.output.find("autoplay: won level 0"), std::string::npos) << how << "\n" << r.output;
    EXPECT_NE(r.output.find("autoplay: lost level 1"), std::string::npos) << how << "\n" << r.output;
    EXPECT_EQ(count(r.output, "refused, a heart lost"), 3u) << how << "\n" << r.output;
    const std::string save = inspectSave(data);
    EXPECT_NE(save.find("Level=1 LevelDisplay=2"), std::string::npos) << how << ": " << save;
    if (!offscreen) continue;
    for (const char* file : {"step-1-won.png", "step-2-lost.png"}) {
      Screenshot shot(shots / file);
      ASSERT_TRUE(shot.loaded()) << file;
      EXPECT_EQ(shot.width(), 720) << file;
      // The panel's dark box sits in the middle of the tall screen.
      const Rgb box = shot.at(140, 600);
      EXPECT_LT(std::max({box.r, box.g, box.b}), 90) << file << " " << describe(box);
    }
  }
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

// Each level's layout must leave a spot of another kind in reach of the aim, or a
// player could never make the mistake the hearts are for.
TEST(Playthrough, TheBotLosesEveryAuthoredLevel) {
  for (const char* level : {"0", "1", "2", "3", "4"}) {
    testing_support::TempDir data;
    const auto r = play(data, {"--headless", "--level", level, "--autoplay", "lose", "--strict"}, false);
    EXPECT_EQ(r.exitCode, 0) << "level " << level << "\n" << r.output;
    EXPECT_NE(r.output.find(std::string("autoplay: lost level ") + level), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "refused, a heart lost"), 3u) << "level " << level << "\n" << r.output;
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

// The plan's "autoplay: save after step N: STATE" lines as (N, STATE), in order;
// STATE is the save file's --inspect-save line.
std::vector<std::pair<int, std::string>> saveAfterSteps(const std::string& output) {
  const std::string prefix = "autoplay: save after step ";
  std::vector<std::pair<int, std::string>> steps;
  for (const std::string& line : testing_support::linesStartingWith(output, prefix)) {
    const auto colon = line.find(": ", prefix.size());
    steps.emplace_back(std::atoi(line.c_str() + prefix.size()),
                       colon == std::string::npos ? std::string() : line.substr(colon + 2));
  }
  return steps;
}

std::string withoutNewline(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

TEST(Playthrough, APlanWinsEveryLevelLosesTheSixthRetriesItAndLeavesThroughTheMenu) {
  testing_support::TempDir data;
  const auto r =
      play(data, {"--headless", "--autoplay", "win,win,win,win,win,lose,lose,menu", "--strict"}, false);
  ASSERT_EQ(r.exitCode, 0) << r.output;

  // Five wins through the next-level button: the sixth level is the first one
  // again by index but shown as 6, lost, retried (the same level again), lost
  // again and left through its panel's menu button.
  std::vector<std::string> expected;
  for (int level = 0; level < 5; ++level) {
    expected.push_back("autoplay: won level " + std::to_string(level));
    expected.push_back("autoplay: step " + std::to_string(level + 1) +
                       " of 8 (win) ended on the level shown as " + std::to_string(level + 1));
    expected.push_back("autoplay: tapping WinNextButton");
  }
  expected.insert(expected.end(),
                  {"autoplay: lost level 0", "autoplay: step 6 of 8 (lose) ended on the level shown as 6",
                   "autoplay: tapping RetryButton", "autoplay: lost level 0",
                   "autoplay: step 7 of 8 (lose) ended on the level shown as 6",
                   "autoplay: tapping LossMenuButton", "autoplay: back at the menu", "autoplay: plan done"});
  EXPECT_EQ(planLines(r.output), expected) << r.output;
  const auto all = testing_support::linesStartingWith(r.output, "autoplay: ");
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), "autoplay: plan done");

  // Every placement of the five wins was taken; each loss was three refusals.
  EXPECT_EQ(count(r.output, "progress 100 % !"), 5u) << r.output;
  EXPECT_EQ(count(r.output, "refused, a heart lost"), 6u) << r.output;
  EXPECT_NE(r.output.find("hearts lost 3 of 3"), std::string::npos) << r.output;

  // Neither loss nor the retry advances: the save is at the sixth level to play.
  const std::string save = inspectSave(data);
  EXPECT_EQ(save.rfind("ok ", 0), 0u) << save;
  const int level = saveField(save, "Level");
  EXPECT_GE(level, 0) << save;
  EXPECT_LE(level, 4) << save;
  EXPECT_EQ(saveField(save, "LevelDisplay"), 6) << save;

  // The save as read back after each step: every next-level tap moved it on by
  // one (the authored levels in order, then any of them), the losses kept its place.
  const auto saves = saveAfterSteps(r.output);
  ASSERT_EQ(saves.size(), 7u) << r.output;
  int coins = 0;
  for (std::size_t i = 0; i < saves.size(); ++i) {
    const auto& [step, state] = saves[i];
    EXPECT_EQ(step, static_cast<int>(i) + 1) << state;
    EXPECT_EQ(state.rfind("ok ", 0), 0u) << "step " << step << ": " << state;
    const int shownAs = saveField(state, "LevelDisplay");
    const int index = saveField(state, "Level");
    EXPECT_EQ(shownAs, step < 6 ? step + 1 : 6) << "step " << step << ": " << state;
    EXPECT_GE(index, 0) << "step " << step << ": " << state;
    EXPECT_LE(index, 4) << "step " << step << ": " << state;
    if (step < 5) {
      EXPECT_EQ(index, step) << "step " << step << ": " << state;
    } else if (step >= 6) {
      EXPECT_EQ(index, saveField(saves[4].second, "Level")) << state;
    }
    // Nothing in a plan spends coins.
    EXPECT_GE(saveField(state, "Coins"), coins) << "step " << step << ": " << state;
    coins = saveField(state, "Coins");
  }
  // The last line read is what the file holds at the end.
  EXPECT_EQ(saves.back().second, withoutNewline(save));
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
  // Neither the retry nor leaving a win through the menu moves on to the next level.
  const std::string save = inspectSave(data);
  EXPECT_NE(save.find("Level=0 LevelDisplay=1"), std::string::npos) << save;
  const auto saves = saveAfterSteps(r.output);
  ASSERT_EQ(saves.size(), 2u) << r.output;
  for (int step : {1, 2}) {
    const auto& [number, state] = saves[static_cast<std::size_t>(step - 1)];
    EXPECT_EQ(number, step) << state;
    EXPECT_EQ(state.rfind("ok ", 0), 0u) << state;
    EXPECT_NE(state.find("Level=0 LevelDisplay=1"), std::string::npos) << state;
  }
}

TEST(Playthrough, EndingShotsAreRefusedWhereNoPanelCouldBeShot) {
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--autoplay", "win"},  // no renderer
      {},                                   // no bot, no ending
  };
  for (std::vector<std::string> args : cases) {
    testing_support::TempDir data;
    args.insert(args.end(), {"--autoplay-shots", (data / "shots").string()});
    const auto r = play(data, args, false);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("--autoplay-shots"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(data / "SavedGame.json")) << r.output;
  }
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
