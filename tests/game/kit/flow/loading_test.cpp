// Loading screen, through the real scene file: the bar follows the smoothed load
// below 0.8, then eases towards full; the hand-over starts in the frame the fill
// reaches 0.98 and activates the held scene through the fader after DelayTime.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/kit/flow/ovl_loading_screen.hpp"
#include "game/kit/flow/shell_world.hpp"

namespace {

using Quorlin::Ovalon::GameManager;
using Quorlin::Ovalon::OVL_LoadingScreen;
using Quorlin::Ovalon::Generic::Scenes;
using shell_testing::ShellWorld;
using LoadingTypes = OVL_LoadingScreen::LoadingTypes;

// Runs the loading scene frame by frame to its hand-over and compares the fill with the load's own
// state. This helper sets the target before the scene is loaded, because the screen reads it when
// it starts its load, and picks the indicator between the load and the first frame, when that
// start happens. It returns a Ref because the screen goes away with its scene once the target is
// activated, and the tests may still poll it then.
eng::Ref<OVL_LoadingScreen> openLoadingScreen(ShellWorld& w, LoadingTypes type) {
  GameManager::Instance().NextSceneToLoad = Scenes::GamePlay;
  EXPECT_TRUE(w.engine->loadSceneNow("LoadingScreen"));
  eng::Ref<OVL_LoadingScreen> screen(w.find<OVL_LoadingScreen>());
  EXPECT_TRUE(screen);
  if (screen) screen->LoadingType = type;  // before its start, as an authored value would be
  return screen;
}

TEST(LoadingScreen, TheBarFollowsTheLoadThenEasesAndHandsOverInTheFrameItReaches098) {
  ShellWorld w;
  auto screen = openLoadingScreen(w, LoadingTypes::Bar);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->LoadingBarFill);
  // Used only up to the hand-over; after that the image goes away with the loading scene.
  eng::Image* fill = screen->LoadingBarFill.get();

  w.frames(1);
  ASSERT_TRUE(screen->Async);
  EXPECT_EQ(screen->Async->sceneName, "GamePlay");
  EXPECT_FALSE(screen->Async->allowActivation);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f) << "the smoothed progress starts below zero";

  int handOverFrame = -1;
  for (int frame = 0; frame < 1000 && handOverFrame < 0; ++frame) {
    // The fill before the frame decides which rule applies: the load sets it below 0.8, and easing
    // moves it from there on.
    const float before = fill->fillAmount;
    w.frames(1);
    const float after = fill->fillAmount;
    if (before < 0.8f) {
      // The smoothed progress can be below zero at first, while the fill stays within 0 to 1.
      EXPECT_FLOAT_EQ(after, std::clamp(screen->progress, 0.0f, 1.0f)) << "frame " << frame;
    } else {
      // Each frame closes a share of the gap that is left. At 0.8 the gap is 0.2, so the fill
      // grows by 0.2 * 5 = 1 times kStep; at 0.96 it grows by only 0.2 times kStep. The steps keep
      // shrinking towards 1, which is why the hand-over waits for 0.98 and not for a full bar.
      EXPECT_NEAR(after, before + (1.0f - before) * 5.0f * static_cast<float>(ShellWorld::kStep), 1e-5f)
          << "past 0.8 the load no longer sets the fill (frame " << frame << ")";
    }
    if (screen->LevelLoadComplete) {
      handOverFrame = frame;
      EXPECT_GE(after, 0.98f);
      EXPECT_LT(before, 0.98f) << "the hand-over starts in the very frame the fill reaches 0.98";
      EXPECT_GE(screen->Async->progress, 0.9f);
    } else {
      EXPECT_LT(after, 0.98f);
    }
  }
  ASSERT_GE(handOverFrame, 0);

  // DelayTime (3 s) of scaled time, then the fader lets the held scene activate.
  w.frames(170);
  EXPECT_EQ(w.engine->activeSceneName(), "LoadingScreen");
  EXPECT_EQ(w.builds["GamePlay"], 0);
  ASSERT_TRUE(w.runUntil([&] { return w.engine->activeSceneName() == "GamePlay"; }, 400));
  // Extra frames after the switch, so that a second activation would show up in the build count.
  w.frames(60);
  EXPECT_EQ(w.builds["GamePlay"], 1);
}

TEST(LoadingScreen, OnlyTheChosenIndicatorShowsAndEitherOneHandsOver) {
  const struct {
    LoadingTypes type;
    bool barShown;
  } cases[] = {{LoadingTypes::Bar, true}, {LoadingTypes::Icon, false}};
  for (const auto& c : cases) {
    ShellWorld w;
    auto screen = openLoadingScreen(w, c.type);
    ASSERT_TRUE(screen);
    w.frames(1);
    EXPECT_EQ(screen->LoadingBar->activeSelf(), c.barShown) << static_cast<int>(c.type);
    EXPECT_EQ(screen->LoadingIcon->activeSelf(), !c.barShown) << static_cast<int>(c.type);
    // The screen may be destroyed while this polls, so the reference is tested before it is used.
    EXPECT_TRUE(w.runUntil([&] { return screen && screen->LevelLoadComplete; }, 600))
        << "the hidden bar's fill still drives the hand-over";
    EXPECT_TRUE(w.runUntil([&] { return w.engine->activeSceneName() == "GamePlay"; }, 600));
  }
}

TEST(LoadingScreen, AnUnsetNextSceneLoadsTheSplashScreen) {
  ShellWorld w;
  // Loaded without the helper, which would have set the next scene.
  ASSERT_TRUE(w.engine->loadSceneNow("LoadingScreen"));
  auto* screen = w.find<OVL_LoadingScreen>();
  ASSERT_NE(screen, nullptr);
  w.frames(1);
  ASSERT_TRUE(screen->Async);
  EXPECT_EQ(screen->Async->sceneName, "SplashScreen");
}

}  // namespace
