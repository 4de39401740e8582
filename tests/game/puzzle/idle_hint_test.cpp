// The play hint: up when a level starts, gone after the first placement, back only
// after the player has been idle for its time, and never hiding a tap target.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_group.hpp"
#include "game/puzzle/idle_hint.hpp"

namespace {

struct HintWorld {
  HintWorld() {
    eng::log::setEcho(false);
    engine.registerScene("Hint", [](eng::Engine&, eng::Scene&) { return true; });
    engine.loadSceneNow("Hint");
    input = &eng::Input::install(engine);
    progress = engine.createObject("Progress")->addComponent<eng::Image>();
    progress->fillAmount = 0.0f;
    hint = engine.createObject("Hint")->addComponent<IdleHint>();
    hint->progress = progress;
    hint->idleSeconds = 5.0f;
    hint->fadeSeconds = 0.25f;
  }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine.frame(1.0 / 60.0);
  }
  void tap() {
    input->feed(eng::InputEvent::pointerDown({10, 10}));
    engine.frame(1.0 / 60.0);
    input->feed(eng::InputEvent::pointerUp({10, 10}));
    engine.frame(1.0 / 60.0);
  }
  float groupAlpha() const { return hint->object().getComponent<eng::UiGroup>()->alpha; }

  eng::Engine engine;
  eng::Input* input = nullptr;
  eng::Image* progress = nullptr;
  IdleHint* hint = nullptr;
};

TEST(IdleHint, StaysUpUntilThePlayerPlacesSomethingThenFadesOut) {
  HintWorld w;
  w.run(30);  // however long the player only looks around, the hint stays
  EXPECT_FLOAT_EQ(w.groupAlpha(), 1.0f);
  EXPECT_FALSE(w.hint->object().getComponent<eng::UiGroup>()->blocksInput);
  w.progress->fillAmount = 0.25f;  // the first placement
  w.run(0.1);
  EXPECT_GT(w.groupAlpha(), 0.0f) << "a fade, not a cut";
  EXPECT_LT(w.groupAlpha(), 1.0f);
  w.run(0.3);
  EXPECT_FLOAT_EQ(w.groupAlpha(), 0.0f);
  EXPECT_FALSE(w.hint->shown());
}

TEST(IdleHint, ComesBackOnlyAfterAnIdleWhileAndGoesAgainWithTheNextPlacement) {
  HintWorld w;
  w.progress->fillAmount = 0.25f;
  w.run(1);
  ASSERT_FALSE(w.hint->shown());
  // Taps keep the player busy: each one restarts the idle time.
  for (int i = 0; i < 4; ++i) {
    w.run(3);
    w.tap();
  }
  EXPECT_FALSE(w.hint->shown()) << "12 s of play with a tap every 3 s is not idle";
  w.run(4.9);
  EXPECT_FALSE(w.hint->shown());
  w.run(0.5);
  EXPECT_TRUE(w.hint->shown()) << "5 s without a tap or a placement";
  w.run(0.3);
  EXPECT_FLOAT_EQ(w.groupAlpha(), 1.0f);
  w.progress->fillAmount = 0.5f;
  w.run(0.5);
  EXPECT_FLOAT_EQ(w.groupAlpha(), 0.0f);
}

TEST(IdleHint, ARestartedLevelShowsItAgainAndALowerBarIsNoPlacement) {
  HintWorld w;
  w.progress->fillAmount = 0.5f;
  w.run(1);
  ASSERT_FALSE(w.hint->shown());
  // The level restarts: its bar goes back to 0 and the hint object is shown again.
  w.hint->object().setActive(false);
  w.engine.frame(1.0 / 60.0);
  w.progress->fillAmount = 0.0f;
  w.hint->object().setActive(true);
  w.run(1);
  EXPECT_TRUE(w.hint->shown());
  EXPECT_FLOAT_EQ(w.groupAlpha(), 1.0f);
}

}  // namespace
