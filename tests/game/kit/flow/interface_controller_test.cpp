// Panel switcher: panel set-up at creation, swaps at once or through the fader,
// time scale reset, back-to-menu targets, scene reloads and the FPS overlay mode.
#include <gtest/gtest.h>

#include "engine/core/scene_object.hpp"
#include "engine/render/renderer.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"

namespace {

using flow_testing::FlowWorld;
using Quorlin::Ovalon::FadeSystem;
using Quorlin::Ovalon::GameManager;
using Quorlin::Ovalon::OVL_InterfaceController;
using Quorlin::Ovalon::Stage;
using Quorlin::Ovalon::Generic::Scenes;

// The main scene's three panels and its controller, authored as a scene file would:
// fields set before the controller is created.
struct MainScene {
  eng::SceneObject* menu;
  eng::SceneObject* selection;
  eng::SceneObject* gameplay;
  // The engine owns the controller and the panels, so these pointers hold only while their scene
  // stays loaded.
  OVL_InterfaceController* ui = nullptr;

  // By default the menu is off and the other two panels are on. No set-up or swap produces that
  // mix, so a controller that left the panels alone can be told from one that acted.
  MainScene(FlowWorld& w, bool dontOverride, bool menuOn = false, bool selectionOn = true,
            bool gameplayOn = true)
      : menu(w.engine->createObject("MainMenu")),
        selection(w.engine->createObject("PlayerSelection")),
        gameplay(w.engine->createObject("GamePlay")) {
    // The panels get their state first, because the controller's set-up runs as addController
    // returns and may override it.
    menu->setActive(menuOn);
    selection->setActive(selectionOn);
    gameplay->setActive(gameplayOn);
    ui = addController(w, dontOverride);
  }
  // The batch holds back the controller's creation step until it goes out of scope, so the set-up
  // sees the four fields filled in. Without it the set-up would run inside addComponent, with no
  // panels to switch. By the time the caller has the pointer, the set-up is done.
  OVL_InterfaceController* addController(FlowWorld& w, bool dontOverride) {
    eng::Engine::CreationBatch batch(*w.engine);
    auto* c = w.engine->createObject("UI")->addComponent<OVL_InterfaceController>();
    c->DontOverrideActivation = dontOverride;
    c->MainMenu = menu;
    c->PlayerSelection = selection;
    c->GamePlay = gameplay;
    return c;
  }
  std::array<bool, 3> shown() const {
    return {menu->activeSelf(), selection->activeSelf(), gameplay->activeSelf()};
  }
};

using Shown = std::array<bool, 3>;  // main menu, selection, gameplay

TEST(OVL_InterfaceController, CreationSetsUpThePanels) {
  // With the override allowed, ReloadGame picks the first panel and is used up: true shows the
  // gameplay alone and turns false. With DontOverrideActivation set, neither the panels nor the
  // flag are touched, so a true flag stays true.
  const struct {
    bool dontOverride;
    bool reloadGame;
    Shown expected;
    bool reloadGameAfter;
  } cases[] = {
      {false, false, {true, false, false}, false},
      {false, true, {false, false, true}, false},
      {true, false, {false, true, true}, false},  // left as the scene has them
      {true, true, {false, true, true}, true},
  };
  for (const auto& c : cases) {
    FlowWorld w;
    // The flag has to be set before the controller exists, since its set-up reads it at creation.
    GameManager::Instance().ReloadGame = c.reloadGame;
    MainScene s(w, c.dontOverride);
    EXPECT_EQ(s.shown(), c.expected) << "dontOverride " << c.dontOverride << " reloadGame " << c.reloadGame;
    EXPECT_EQ(GameManager::Instance().ReloadGame, c.reloadGameAfter);
    EXPECT_EQ(OVL_InterfaceController::Instance(), s.ui);
  }
}

TEST(OVL_InterfaceController, ASecondControllerLeavesThePanelsAloneAndIsNotTheInstance) {
  FlowWorld w;
  MainScene s(w, false);
  // Moves the panels away from what the set-up leaves, which is the menu alone. A second set-up
  // would turn {false, false, true} back into {true, false, false}.
  s.menu->setActive(false);
  s.gameplay->setActive(true);
  OVL_InterfaceController* second = s.addController(w, false);
  EXPECT_EQ(s.shown(), (Shown{false, false, true}));
  EXPECT_EQ(OVL_InterfaceController::Instance(), s.ui);
  EXPECT_NE(second, s.ui);
}

TEST(OVL_InterfaceController, WithoutTheFadeASwapIsImmediateAndResetsTheTimeScale) {
  FlowWorld w;
  w.settings().FadeTransition = false;
  // A value other than 1 shows that the scale comes from the setting and not from a fixed number.
  w.settings().DefaultTimeScale = 0.75f;
  MainScene s(w, false);
  w.engine->time().timeScale = 0.01;  // paused
  s.ui->StartGamePlay();
  EXPECT_EQ(s.shown(), (Shown{false, false, true})) << "in the same frame";
  EXPECT_DOUBLE_EQ(w.engine->time().timeScale, 0.75);
  // The argument is the screen being left; the target is the menu in either case.
  s.ui->StartMainMenu(Scenes::GamePlay);
  EXPECT_EQ(s.shown(), (Shown{true, false, false}));
  s.ui->StartPlayerSelection();
  EXPECT_EQ(s.shown(), (Shown{false, true, false}));
  s.ui->StartMainMenu(Scenes::PlayerSelection);
  EXPECT_EQ(s.shown(), (Shown{true, false, false}));
}

TEST(OVL_InterfaceController, BackToTheMenuFromAnyOtherScreenDoesNothing) {
  for (Scenes other : {Scenes::MainMenu, Scenes::LoadingScreen, Scenes::SplashScreen}) {
    FlowWorld w;
    w.settings().FadeTransition = false;
    // The scene keeps two panels on at once, so any swap, which leaves one panel on, would show.
    MainScene s(w, true, false, true, true);
    w.engine->time().timeScale = 0.01;
    s.ui->StartMainMenu(other);
    EXPECT_EQ(s.shown(), (Shown{false, true, true})) << static_cast<int>(other);
    EXPECT_DOUBLE_EQ(w.engine->time().timeScale, 0.01) << "not even the time scale changes";
  }
}

TEST(OVL_InterfaceController, WithTheFadeTheSwapWaitsForTheFader) {
  FlowWorld w;
  // The settings stay at their defaults here, which means the fade is on and the time scale is 1.
  MainScene s(w, false);  // creating it created the game manager and its fader
  w.frames(1);
  ASSERT_NE(FadeSystem::Instance(), nullptr);
  w.engine->time().timeScale = 0.01;
  s.ui->StartGamePlay();
  EXPECT_DOUBLE_EQ(w.engine->time().timeScale, 1.0) << "the time scale is reset at the request";
  // Ten frames into the fade the old panel must still be up, since the swap belongs to the moment
  // when the screen is dark.
  w.frames(10);
  EXPECT_EQ(s.shown(), (Shown{true, false, false}));
  EXPECT_TRUE(w.runUntil([&] { return s.gameplay->activeSelf(); }));
  EXPECT_EQ(s.shown(), (Shown{false, false, true}));
}

TEST(OVL_InterfaceController, ReloadingTheGameplayShowsItsPanelAgain) {
  FlowWorld w;
  w.settings().FadeTransition = false;
  MainScene s(w, true, false, false, true);
  int enables = 0;
  // The pointer may be null when onEnabled runs, hence the check; the batch below sets it before
  // the creation step.
  struct Counter : eng::Component {
    int* n = nullptr;
    void onEnabled() override {
      if (n) ++*n;
    }
  };
  {
    eng::Engine::CreationBatch batch(*w.engine);
    s.gameplay->addComponent<Counter>()->n = &enables;
  }
  // Adding the counter to an active panel can count as an enable of its own, so counting starts
  // again here.
  enables = 0;
  // False keeps the scene and only switches the panel off and on; true, as in the next test,
  // rebuilds the whole scene.
  s.ui->ReloadGamePlay(false);
  EXPECT_TRUE(s.gameplay->activeSelf());
  EXPECT_EQ(enables, 1) << "hidden and shown again, which re-runs the gameplay set-up";
}

TEST(OVL_InterfaceController, ReloadSceneRebuildsTheActiveSceneAtOnceOrBehindTheFade) {
  for (bool fade : {false, true}) {
    FlowWorld w;
    w.settings().FadeTransition = fade;
    MainScene s(w, false);
    w.frames(1);
    // The world's constructor has already built Main once, so the reload is seen as a step from
    // this number and not from zero.
    const int before = w.builds["Main"];
    w.engine->time().timeScale = 0.01;
    s.ui->ReloadMainMenu(true);
    EXPECT_DOUBLE_EQ(w.engine->time().timeScale, 1.0);
    w.frames(1);
    if (fade) {
      EXPECT_EQ(w.builds["Main"], before) << "no reload before the dark point";
      EXPECT_TRUE(w.runUntil([&] { return w.builds["Main"] == before + 1; }));
    } else {
      EXPECT_EQ(w.builds["Main"], before + 1) << "reloaded at the end of the frame";
    }
    EXPECT_EQ(w.engine->activeSceneName(), "Main");
    // Main is registered without a fill function, so the rebuilt scene is empty and no new
    // controller takes the old one's place.
    EXPECT_EQ(OVL_InterfaceController::Instance(), nullptr) << "the old scene's controller is gone";
  }
}

// The overlay exists only in a run that asked for it (--fps); there the stage
// decides, as the kit does. Without it a player never sees a counter.
TEST(OVL_InterfaceController, TheFpsOverlayIsShownOutsideProductionOnlyWhereItWasAskedFor) {
  struct Case {
    bool overlay;
    Stage stage;
    // Where the overlay was asked for, the mode starts opposite to the expected one, so a
    // controller that did nothing would fail: testing goes from Off to Shown, production from
    // Shown to Off.
    eng::FpsCounterMode before, after;
  };
  using M = eng::FpsCounterMode;
  const Case cases[] = {
      {true, Stage::TESTING, M::Off, M::Shown},
      {true, Stage::PRODUCTION, M::Shown, M::Off},
      {false, Stage::TESTING, M::Off, M::Off},
      {false, Stage::PRODUCTION, M::Off, M::Off},
  };
  for (const Case& c : cases) {
    FlowWorld w;
    w.settings().ProjectStage = c.stage;
    // The renderer and its modes must be in place before the controller is created, because the
    // controller is what sets the counter.
    auto& renderer = eng::Renderer::install(*w.engine, std::make_unique<eng::NullRenderer>());
    renderer.fpsOverlay = c.overlay;
    renderer.fpsCounter = c.before;
    MainScene s(w, false);
    w.frames(1);
    EXPECT_EQ(renderer.fpsCounter, c.after)
        << "overlay " << c.overlay << ", stage " << static_cast<int>(c.stage);
  }
}

}  // namespace
