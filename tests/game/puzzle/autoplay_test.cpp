// The autoplay bot in-process on the real gameplay scene: it starts play the way
// the menu does and reaches the wanted ending through pointer events alone.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/ui/text.hpp"
#include "game/puzzle/autoplay.hpp"
#include "puzzle_world.hpp"

using puzzle_testing::PuzzleWorld;
using Quorlin::Ovalon::GameManager;
using Quorlin::Ovalon::SaveData;

namespace {

struct BotCase {
  AutoplayGoal goal;
  std::int32_t level;
  int placements;
  const char* lastLine;
};

// Printed in test names and failures instead of the record's raw bytes.
void PrintTo(const BotCase& c, std::ostream* os) { *os << c.lastLine; }

class Autoplay : public ::testing::TestWithParam<BotCase> {};

}  // namespace

TEST_P(Autoplay, ReachesItsEndingAndLogsEveryPlacement) {
  const BotCase c = GetParam();
  AutoplayBot* bot = nullptr;
  eng::LogCapture log;
  PuzzleWorld w([&](SaveData& s) { s.Level = c.level; }, nullptr,
                [&](eng::Engine& e) {
                  bot = installAutoplay(e, c.goal);
                  bot->quitWhenDone = false;
                });
  ASSERT_TRUE(w.runUntil([&] { return bot->finished(); }, 20000));
  EXPECT_EQ(bot->placements(), c.placements);
  EXPECT_EQ(log.count("autoplay: placement "), c.placements);
  ASSERT_FALSE(log.lines().empty());
  std::string last;
  for (const auto& l : log.lines())
    if (l.text.rfind("autoplay: ", 0) == 0) last = l.text;
  EXPECT_EQ(last, c.lastLine);
  if (c.goal == AutoplayGoal::Win) {
    EXPECT_TRUE(w.gamePlay().GameWinDialogue->activeInHierarchy());
    EXPECT_EQ(w.manager().score->text, "100 % !");
  } else {
    EXPECT_TRUE(w.gamePlay().GameLooseDialogue->activeInHierarchy());
    EXPECT_EQ(GameManager::Instance().PlayCount, 1);
    EXPECT_EQ(log.count("refused, a heart lost"), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Puzzle, Autoplay,
                         ::testing::Values(BotCase{AutoplayGoal::Win, 0, 4, "autoplay: won level 0"},
                                           BotCase{AutoplayGoal::Win, 2, 7, "autoplay: won level 2"},
                                           BotCase{AutoplayGoal::Lose, 1, 3, "autoplay: lost level 1"}));
