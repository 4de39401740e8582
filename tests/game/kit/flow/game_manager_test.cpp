// Game manager: the persistent objects its first use creates, the save loaded once
// while every initialisation raises the event, and results forwarded to gameplay.
#include <gtest/gtest.h>

#include "engine/core/scene_object.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"

namespace {

using flow_testing::FlowWorld;
using Quorlin::Brisola::Brisola;
using Quorlin::Ovalon::FadeSystem;
using Quorlin::Ovalon::GameManager;
using Quorlin::Ovalon::GamePlayResults;
using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::OVL_SFXController;
using Quorlin::Ovalon::SaveData;

// Each test builds its own FlowWorld, so the manager, the settings and the save start fresh, then
// calls the manager singleton and steps frames to see what became of the engine's objects. Objects
// appear and disappear through the engine, which is why counts are taken after a frame and not
// straight after a call. Small local types stand in for the screens and the gameplay controller,
// so that the event and the forwarded results can be counted.
TEST(GameManager, TwoAccessesCreateOneFaderAndOneMediationObjectThatSurviveSceneLoads) {
  FlowWorld w;
  GameManager& first = GameManager::Instance();
  GameManager& second = GameManager::Instance();
  EXPECT_EQ(&first, &second);
  w.frames(1);
  EXPECT_EQ(w.countObjects("FadeSystem"), 1);
  EXPECT_EQ(w.countObjects("Brisola"), 1);
  ASSERT_NE(FadeSystem::Instance(), nullptr);
  ASSERT_NE(Brisola::Instance(), nullptr);

  // The load is carried out while frames are stepped, unlike the loadSceneNow in the world's
  // constructor, so the checks wait.
  w.engine->loadScene("Other");
  w.frames(2);
  EXPECT_EQ(w.engine->activeSceneName(), "Other");
  EXPECT_NE(FadeSystem::Instance(), nullptr) << "the fader lives in the persistent scene";
  EXPECT_NE(Brisola::Instance(), nullptr);
  EXPECT_EQ(FadeSystem::Instance()->object().scene(), &w.engine->persistentScene());
}

TEST(GameManager, AMediationComponentAlreadyInTheScenesIsKept) {
  FlowWorld w;
  // A scene that carries its own controller, on an inactive object at that.
  eng::SceneObject* own = w.engine->createObject("Ads");
  // A search limited to active objects would miss this one and add a second controller.
  own->setActive(false);
  own->addComponent<Brisola>();
  GameManager::Instance();
  w.frames(1);
  // The manager names its own object "Brisola" while this one is "Ads", so zero means that none
  // was added.
  EXPECT_EQ(w.countObjects("Brisola"), 0);
  EXPECT_EQ(w.countObjects("FadeSystem"), 1);
}

TEST(GameManager, ASecondManagerLifeDoesNotDuplicateTheFaderOrTheController) {
  FlowWorld w;
  GameManager::Instance();
  w.frames(1);
  FadeSystem* fader = FadeSystem::Instance();
  Brisola* controller = Brisola::Instance();
  GameManager::ResetInstance();
  GameManager::Instance();  // creates another "FadeSystem", which destroys itself
  // The frame lets the surplus fader go before the objects are counted.
  w.frames(1);
  EXPECT_EQ(w.countObjects("FadeSystem"), 1);
  EXPECT_EQ(w.countObjects("Brisola"), 1);
  // The count would also be one if the new fader had replaced the old; the pointer tells the two
  // apart.
  EXPECT_EQ(FadeSystem::Instance(), fader);
  EXPECT_EQ(Brisola::Instance(), controller);
}

TEST(GameManager, InitializeGameLoadsTheSaveOnceButRaisesTheEventEveryTime) {
  FlowWorld w;
  // Saves 42 coins and then drops the record from memory, so a 42 seen later can only have come
  // from the file.
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->Coins = 42;
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  SaveData::Instance.reset();

  GameManager& gm = GameManager::Instance();
  int raised = 0;
  gm.OnGameInitialized.add([&] { ++raised; });
  gm.InitializeGame();
  ASSERT_TRUE(SaveData::Instance);
  EXPECT_EQ(SaveData::Instance->Coins, 42) << "the save file is loaded on the first call";
  EXPECT_EQ(raised, 1);

  const SaveData* record = SaveData::Instance.get();
  SaveData::Instance->Coins = 7;  // an unsaved change must survive the second call
  gm.InitializeGame();
  EXPECT_EQ(SaveData::Instance.get(), record);
  EXPECT_EQ(SaveData::Instance->Coins, 7) << "the second call must not load the file again";
  EXPECT_EQ(raised, 2);
}

// A screen's set-up step subscribes before the call and unsubscribes in its handler.
struct Screen {
  int setUps = 0;
  // Removes itself while the event is being raised, so the event has to allow a handler to leave
  // during its own call.
  void SetUp() {
    ++setUps;
    GameManager::Instance().OnGameInitialized.remove(this, &Screen::SetUp);
  }
  // The event is raised inside InitializeGame, so subscribing afterwards would miss it.
  void Open() {
    GameManager::Instance().OnGameInitialized.add(this, &Screen::SetUp);
    GameManager::Instance().InitializeGame();
  }
};

TEST(GameManager, EachScreenRunsItsSetUpOncePerOwnInitialisation) {
  FlowWorld w;
  Screen menu, gameplay;
  // The menu's handler has left before the gameplay opens. If handlers stayed, the three raises
  // would give the menu 3 set-ups and the gameplay 2.
  menu.Open();
  gameplay.Open();
  GameManager::Instance().InitializeGame();  // nobody subscribed: nothing runs
  EXPECT_EQ(menu.setUps, 1);
  EXPECT_EQ(gameplay.setUps, 1);
}

// The manager finds this component through the GamePlayResults interface, so the real controller
// is not needed.
struct FakeGamePlay : eng::Component, GamePlayResults {
  int scores = 0, wins = 0, losses = 0;
  void UpdateScore() override { ++scores; }
  void GameWin() override { ++wins; }
  void GameLoose() override { ++losses; }
};

TEST(GameManager, ResultsReachTheSceneGamePlayControllerAndStopWhenItIsGone) {
  FlowWorld w;
  auto* gp = w.engine->createObject("GamePlay")->addComponent<FakeGamePlay>();
  GameManager& gm = GameManager::Instance();
  // The controller is already in the scene, but the manager does not know it until InitializeGC is
  // called.
  EXPECT_EQ(gm.GC(), nullptr);
  gm.InitializeGC();
  ASSERT_EQ(gm.GC(), gp);

  gm.UpdateScore(5);
  gm.UpdateScore(3);
  gm.GameWin();
  gm.GameLoose();
  // The manager adds the amounts up, 5 + 3 = 8, while the controller is told twice that the score
  // changed, without an amount.
  EXPECT_EQ(gm.Score, 8);
  EXPECT_EQ(gp->scores, 2);
  EXPECT_EQ(gp->wins, 1);
  EXPECT_EQ(gp->losses, 1);

  w.engine->loadScene("Other");
  w.frames(1);
  EXPECT_EQ(gm.GC(), nullptr) << "the controller was destroyed with its scene";
  eng::LogCapture log;
  // With its controller gone the manager logs a line instead of calling into a destroyed object.
  gm.GameLoose();
  EXPECT_TRUE(log.contains("no gameplay controller"));
}

TEST(GameManager, TheSoundControllerCountsAsAvailableOnlyWhileItLives) {
  FlowWorld w;
  GameManager& gm = GameManager::Instance();
  EXPECT_FALSE(gm.IsSFXControllerAvailable());
  eng::SceneObject* audio = w.engine->createObject("Audio");
  audio->addComponent<OVL_SFXController>();
  // No set-up call on the manager is needed in between: the answer follows the component itself.
  EXPECT_TRUE(gm.IsSFXControllerAvailable());
  w.engine->destroy(audio);
  w.frames(1);
  EXPECT_FALSE(gm.IsSFXControllerAvailable());
}

}  // namespace
