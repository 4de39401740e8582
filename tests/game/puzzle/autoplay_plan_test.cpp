// Reading the autoplay plan of the command line: which step lists are accepted.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/puzzle/autoplay_plan.hpp"

namespace {

using W = AutoplayStep;

// Revive is accepted only straight after a lose, and menu only as the last step, straight after a
// win or a lose.
TEST(AutoplayPlanText, AcceptsLevelStepsOptionallyEndedByOneMenu) {
  struct Case {
    const char* text;
    std::vector<AutoplayStep> steps;
  };
  const std::vector<Case> cases = {
      {"win", {W::Win}},
      {"lose", {W::Lose}},
      {"win,lose", {W::Win, W::Lose}},
      {"lose,menu", {W::Lose, W::Menu}},
      {"win,win,win,win,win,lose,menu", {W::Win, W::Win, W::Win, W::Win, W::Win, W::Lose, W::Menu}},
      {"lose,revive,win", {W::Lose, W::Revive, W::Win}},
      {"lose,revive", {W::Lose, W::Revive}},
      {"lose,revive,lose,revive,win,menu", {W::Lose, W::Revive, W::Lose, W::Revive, W::Win, W::Menu}},
  };
  for (const Case& c : cases) {
    const auto plan = parseAutoplayPlan(c.text);
    // Stops here when the plan was refused, because the next line dereferences it.
    ASSERT_TRUE(plan.has_value()) << c.text;
    EXPECT_EQ(*plan, c.steps) << c.text;
  }
}

TEST(AutoplayPlanText, RejectsEmptyStepsUnknownWordsAndAMisplacedMenu) {
  // Words must match exactly, in lower case and without spaces, and no step may be empty.
  // "lose,revive,menu" fails because the revived level has no ending yet when the menu is asked
  // for.
  for (const char* text :
       {"", ",", "win,", ",win", "win,,lose", "Win", "win ,lose", "draw", "menu", "menu,win", "win,menu,lose",
        "win,menu,menu", "revive", "win,revive", "lose,revive,revive", "lose,revive,menu"})
    EXPECT_EQ(parseAutoplayPlan(text), std::nullopt) << "'" << text << "'";
}

}  // namespace
