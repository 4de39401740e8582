// Gameplay controller, headless through the engine's frame loop: the real-time start
// countdown, pause and resume, one ending per level, rewards, the revive offer,
// the review prompt schedule, sub-levels and the level-failed placement.
//
// Sections: fixture | preparation | countdown | pause and resume | one ending per
// level | rewards | revive | level-failed placement | review prompt | sub-levels |
// scene files
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_components.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/flow/flow_components.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/kit/progress/ovl_player_selection.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/save_data.hpp"
#include "game/puzzle/dragable_object.hpp"
#include "game/puzzle/manager.hpp"
#include "game/puzzle/orbit_cam_mouse.hpp"
#include "game/shared/shared_utils.hpp"
#include "platform/desktop_native_services.hpp"
#include "platform/recording_native_services.hpp"
#include "support/kit_world.hpp"
#include "support/temp_dir.hpp"

namespace {

using Quorlin::Ovalon::GameManager;
using Quorlin::Ovalon::OVL_GamePlay;
using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::OVLSettings;
using Quorlin::Ovalon::SaveData;
using Quorlin::Ovalon::Generic::RewardMultipliers;
using Quorlin::Shared::PlacementNames;
using Quorlin::Shared::PlacementTypes;
using Quorlin::Shared::SharedUtils;

// One simulated frame in real seconds. 60 frames make one second, so timed checks can be off by a
// few multiples of this value and are placed or given a tolerance accordingly.
constexpr double kStep = 1.0 / 60.0;

// ---- fixture -------------------------------------------------------------------

// The mediation controller with its requests recorded, initialised so the placement
// facade passes its guards.
struct RecordingBrisola : Quorlin::Brisola::Brisola {
  // Starts false, so a test that wants the revive offer has to switch it on before the loss.
  bool rewardedAvailable = false;
  // Holds the requests in the order they arrive. Preparing a level does not empty it, so a test
  // that loops over cases clears it itself or expects a count over the whole test.
  std::vector<std::string> calls;
  void Initialize() override {}
  bool ShowInterstitial() override {
    // Recorded, then reported as shown, so the caller takes its success path.
    calls.push_back("interstitial");
    return true;
  }
  void HideBanner() override {}
  bool IsRewardedVideoAvailable() override { return rewardedAvailable; }
  // The level number is part of the entry: winning level 0 is stored as "win 0".
  void LevelWinEvent(std::int32_t level) override { calls.push_back("win " + std::to_string(level)); }
  void LevelFailedEvent(std::int32_t level) override { calls.push_back("failed " + std::to_string(level)); }
  // Matches whole entries, so counting "win 1" does not pick up "win 10".
  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
};

// Builds a hand-wired gameplay panel around a real engine and leaves it hidden. A test first sets
// controller fields and global state, then calls prepare() to start a level, then ends it with
// GameWin() or GameLoose(), and runs frames where a result needs time. Order matters, because
// preparation reads the saved level and the chosen character and resets the score.
struct GamePlayTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    // The manager, the save record and the settings are process-wide, so values from an earlier
    // test would otherwise carry over. This runs before the settings below are installed.
    testing_support::resetKitGlobals();
    SharedUtils::EnableLogs = true;  // the facade's placement lines tell which placement was offered
    // Sends save files to this test's own directory, where the tests read them back or check that
    // none was written.
    eng::DataFolder::setOverride(dir.path());
    OVLSettings::instance = std::make_unique<OVLSettings>();
    auto& s = *OVLSettings::instance;
    s.EnableAdvertisements = true;
    // Enables the three placements that pausing, winning and losing can offer.
    for (auto p : {PlacementNames::PauseScreen, PlacementNames::LevelComplete, PlacementNames::LevelFailed})
      s.AdPlacement.emplace_back(true, p, PlacementTypes::Network);

    // The builder creates nothing and only reports success; the objects are added by hand below.
    engine.registerScene("GamePlay", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("GamePlay"));
    brisola = engine.createObject("Brisola")->addComponent<RecordingBrisola>();
    // Initialize() is overridden to do nothing, so the flag has to be set by hand.
    brisola->IsInitialized = true;
    // The installed service owns the recorder; this pointer is only a typed view of it for reading
    // and resetting its counters.
    native = static_cast<platform::RecordingNativeServices*>(
        &platform::NativeServices::install(engine, std::make_unique<platform::RecordingNativeServices>()));

    auto* cam = engine.createObject("Main Camera");
    cam->addComponent<eng::Camera>()->isMain = true;
    // Not handed to the controller, unlike the drag script further down. The pause test still
    // expects pausing to disable it.
    orbitMouse = cam->addComponent<OrbitCamMouse>();
    drag = engine.createObject("Dragger")->addComponent<DragableObject>();

    root = engine.createObject("GamePlayPanel");
    root->setActive(false);  // shown by the test, as the panel switcher would
    // Added while the panel is inactive, so every reference below is wired before the first enable
    // runs the preparation.
    gp = root->addComponent<OVL_GamePlay>();
    // Each screen part is a child of the gameplay panel, with its own active flag that the tests
    // read separately from the parent's.
    auto panel = [&](const char* name) {
      auto* o = engine.createObject(name);
      o->setParent(root, false);
      return eng::Ref<eng::SceneObject>(o);
    };
    auto text = [&](const char* name) { return eng::Ref<eng::Text>(panel(name)->addComponent<eng::Text>()); };
    auto image = [&](const char* name) {
      return eng::Ref<eng::Image>(panel(name)->addComponent<eng::Image>());
    };
    gp->ScorePanel = panel("ScorePanel");
    gp->ScoreText = text("ScoreText");
    gp->SubLevelPanel = panel("SubLevelPanel");
    gp->SubCurrentLevel = text("SubCurrentLevel");
    gp->SubNextLevel = text("SubNextLevel");
    gp->SubLevelProgress = image("SubLevelProgress");
    gp->StartCounterObject = panel("StartCounterObject");
    gp->StartCounterText = text("StartCounterText");
    gp->PauseDialogue = panel("PauseDialogue");
    gp->ExitDialogue = panel("ExitDialogue");
    gp->RewardPanel = panel("RewardPanel");
    gp->RewardText = text("RewardText");
    gp->GameWinDialogue = panel("GameWinDialogue");
    gp->GameWinTitleObject = panel("GameWinTitleObject");
    gp->SubLevelWinTitleObject = panel("SubLevelWinTitleObject");
    gp->GameWinMenuButton = panel("GameWinMenuButton");
    gp->GameWinNextButton = panel("GameWinNextButton");
    gp->GameLooseDialogue = panel("GameLooseDialogue");
    gp->ReviveButton = eng::Ref<eng::Button>(panel("ReviveButton")->addComponent<eng::Button>());
    gp->ReviveFill = image("ReviveFill");
    gp->dragableScript = eng::Ref<DragableObject>(drag);
    // Two characters make 0 and 1 the valid values of CurrentPlayer.
    for (const char* name : {"Character0", "Character1"}) gp->Players.push_back({panel(name)});
  }

  // Runs before the engine member is destroyed, so the process-wide state is reset while the
  // objects it may refer to still exist. Clearing the folder override keeps later code off a
  // temporary directory that is about to go.
  void TearDown() override {
    testing_support::resetKitGlobals();
    eng::DataFolder::setOverride({});
  }

  // Shows the gameplay panel: the controller prepares a level.
  void prepare() {
    // Hiding first makes each call a fresh enable, even if the panel is already showing from the
    // level before.
    root->setActive(false);
    root->setActive(true);
  }
  // Advances n/60 seconds of real time. Tests that keep the default delays use two or three frames
  // to let the result panels open.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kStep);
  }
  // Runs frames until `seconds` of real time have passed since the last mark.
  void runUntil(double seconds) {
    while (engine.time().unscaledTime - mark + 1e-9 < seconds) engine.frame(kStep);
  }
  // Sets the zero point for runUntil(), whose targets are measured from here and not added up: 1.5
  // followed by 2.5 runs one more second, not two and a half. Call it just before the action being
  // timed.
  void markNow() { mark = engine.time().unscaledTime; }
  // Reads the object's own flag, not that of its parents. An empty reference counts as hidden, so
  // a "not visible" check also passes for a field that was never wired.
  static bool visible(const eng::Ref<eng::SceneObject>& o) { return o && o->activeSelf(); }
  bool reviveVisible() const { return gp->ReviveButton->object().activeSelf(); }
  // Counts log lines since the capture was last cleared, and depends on the logs enabled in SetUp.
  // Loops therefore compare the count before and after an action.
  int placementOffers(const char* name) const {
    return capture.count(std::string("Placement Name : ") + name);
  }

  // Members are destroyed in reverse order, so the directory outlives the engine that may still
  // write into it.
  testing_support::TempDir dir;
  eng::Engine engine;
  eng::LogCapture capture;
  RecordingBrisola* brisola = nullptr;
  platform::RecordingNativeServices* native = nullptr;
  OrbitCamMouse* orbitMouse = nullptr;
  DragableObject* drag = nullptr;
  eng::SceneObject* root = nullptr;
  OVL_GamePlay* gp = nullptr;
  double mark = 0.0;
};

// ---- preparation ---------------------------------------------------------------

TEST_F(GamePlayTest, PreparationResetsTheLevelAndSetsUpTheScreen) {
  // The record must be in place before prepare(), which copies the level and sub-level from it.
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->Level = 4;
  SaveData::Instance->SubLevel = 1;
  // A leftover score, so the later check for 0 proves a reset and not just an untouched default.
  GameManager::Instance().Score = 55;
  GameManager::Instance().CurrentPlayer = 1;
  gp->DeactivateOnStart = true;
  gp->EnableScoring = true;
  // Leftovers of a finished level: the wrong character showing and two panels open. Without them
  // the "hidden" checks below could pass even if preparation did nothing.
  gp->Players[0].PlayerObject->setActive(true);
  gp->GameWinDialogue->setActive(true);
  gp->RewardPanel->setActive(true);
  prepare();

  EXPECT_EQ(gp->currentLevel, 4);
  EXPECT_EQ(gp->currentSublevel, 1);
  EXPECT_EQ(gp->currentPlayer, 1);
  EXPECT_EQ(GameManager::Instance().Score, 0);
  EXPECT_FALSE(gp->GameEnded);
  EXPECT_FALSE(visible(gp->GameWinDialogue));
  EXPECT_FALSE(visible(gp->RewardPanel));
  EXPECT_FALSE(visible(gp->SubLevelPanel));  // sub-levels off
  EXPECT_FALSE(visible(gp->StartCounterObject));
  EXPECT_TRUE(visible(gp->ScorePanel));
  EXPECT_TRUE(visible(gp->GameWinNextButton));
  EXPECT_FALSE(visible(gp->Players[0].PlayerObject));
  EXPECT_TRUE(visible(gp->Players[1].PlayerObject));
  EXPECT_EQ(gp->currentPlayerObj.get(), gp->Players[1].PlayerObject.get());
  EXPECT_EQ(GameManager::Instance().GC(), gp);
}

TEST_F(GamePlayTest, EveryEnableRaisesInitialisationAndPreparesAgain) {
  int raised = 0;
  GameManager::Instance().OnGameInitialized.add([&] { ++raised; });
  prepare();
  // Ends the level so that the second preparation has an ended state to undo.
  gp->GameLoose();
  ASSERT_TRUE(gp->GameEnded);
  prepare();
  EXPECT_EQ(raised, 2);
  EXPECT_FALSE(gp->GameEnded);
  // The preparation step unsubscribed itself each time: later raises leave the level alone.
  gp->GameLoose();
  // Raised by hand, without an enable. If the preparation step were still subscribed, it would
  // clear GameEnded here.
  GameManager::Instance().InitializeGame();
  EXPECT_TRUE(gp->GameEnded);
}

TEST_F(GamePlayTest, CharacterProblemsAreLoggedAndShowNobody) {
  gp->Players.clear();
  prepare();
  EXPECT_TRUE(capture.contains("No Players have been assigned in the inspector !"));
  EXPECT_FALSE(gp->currentPlayerObj);

  // Drops the first half's messages, so the second half is judged by its own.
  capture.clear();
  gp->Players.push_back({eng::Ref<eng::SceneObject>(engine.createObject("OnlyOne"))});
  // An index past the end is reported and leaves no current character; it is not clamped to the
  // one that exists. The list has one entry, so only index 0 would be valid.
  GameManager::Instance().CurrentPlayer = 3;  // beyond the list
  prepare();
  EXPECT_TRUE(capture.contains("no character at index 3"));
  EXPECT_FALSE(gp->currentPlayerObj);
}

TEST_F(GamePlayTest, RandomSpawnPlacesTheCharacterOnASpawnPoint) {
  gp->RandomSpawn = true;
  // The points differ only in x, so x tells which one was picked.
  for (float x : {10.0f, 20.0f, 30.0f}) {
    auto* p = engine.createObject("Spawn");
    p->transform().setPosition({x, 1.0f, -2.0f});
    gp->SpawnPoints.emplace_back(p);
  }
  prepare();
  const glm::vec3 at = gp->currentPlayerObj->transform().position();
  // The pick is random, so any of the three is accepted. Exact comparison works because 10, 20 and
  // 30 are represented exactly as floats. The y check then shows that the height came from the
  // point as well.
  EXPECT_TRUE(at.x == 10.0f || at.x == 20.0f || at.x == 30.0f) << at.x;
  EXPECT_FLOAT_EQ(at.y, 1.0f);
}

// ---- countdown -------------------------------------------------------------------

TEST_F(GamePlayTest, CountdownRunsOnRealTimeEvenUnderThePauseScale) {
  gp->EnableStartCounter = true;
  int completed = 0;
  double completedAt = -1.0;
  GameManager::Instance().OnStartCounterCompleted.add([&] {
    ++completed;
    completedAt = engine.time().unscaledTime - mark;
  });
  // Set before preparation, so the whole countdown runs under the reduced scale.
  engine.time().timeScale = OVLSettings::GetPauseTimeScale();
  markNow();
  prepare();

  struct Sample {
    double at;
    const char* text;
    bool shown;
  };
  // Samples sit halfway between the one-second ticks, so being a frame late cannot change the
  // answer. The counter goes 3, 2, 1, then GO from 3 s, and the object hides at 4 s while its text
  // stays "GO".
  const Sample samples[] = {{0.0, "3", true}, {0.5, "3", true},  {1.5, "2", true},
                            {2.5, "1", true}, {3.5, "GO", true}, {4.5, "GO", false}};
  for (const auto& s : samples) {
    runUntil(s.at);
    EXPECT_EQ(gp->StartCounterText->text, s.text) << "at " << s.at << " s";
    EXPECT_EQ(visible(gp->StartCounterObject), s.shown) << "at " << s.at << " s";
  }
  EXPECT_EQ(completed, 1);
  // Completion comes when GO has had its second: 3 + 1 = 4 s. Each tick can land a little late
  // because it waits for a frame, hence the allowance of five frames, about 0.08 s.
  EXPECT_NEAR(completedAt, 4.0, 5 * kStep);
  // The counter passes 0 while GO is shown and ends one below it.
  EXPECT_EQ(gp->startCounter, -1);
  EXPECT_LT(engine.time().time, 0.1);  // scaled time barely moved: the pause scale was in force
}

// ---- pause and resume --------------------------------------------------------------

TEST_F(GamePlayTest, PauseAndResumeSetTheSettingsScalesWhateverWasBefore) {
  // Neither value is 0 or 1 or one of the scales tried below, so code that merely stopped time,
  // used a fixed 1 or restored the earlier scale would fail.
  OVLSettings::instance->PauseTimeScale = 0.05f;
  OVLSettings::instance->DefaultTimeScale = 0.8f;
  prepare();
  frames(1);
  for (double before : {1.0, 0.3, 0.0}) {
    engine.time().timeScale = before;
    gp->PauseGame();
    // The scale is a double filled from a float setting. Narrowing it back avoids comparing 0.05f
    // widened to double with the nearest double to 0.05.
    EXPECT_FLOAT_EQ(static_cast<float>(engine.time().timeScale), 0.05f) << "from " << before;
    EXPECT_TRUE(visible(gp->PauseDialogue));
    EXPECT_FALSE(drag->enabled());
    EXPECT_FALSE(orbitMouse->enabled());

    // Disturbed again between pause and resume, to show that resuming takes its scale from the
    // settings and not from what it finds.
    engine.time().timeScale = before;
    gp->ResumeGame();
    EXPECT_FLOAT_EQ(static_cast<float>(engine.time().timeScale), 0.8f) << "from " << before;
    EXPECT_FALSE(visible(gp->PauseDialogue));
    EXPECT_TRUE(drag->enabled());
    EXPECT_TRUE(orbitMouse->enabled());
  }
  // One offer for each of the three pauses; resuming adds none.
  EXPECT_EQ(placementOffers("PauseScreen"), 3);
}

TEST_F(GamePlayTest, RetryLogsAndOffersTheLevelFailedPlacementEveryTime) {
  prepare();
  // Retries are not thinned out by the counter that spaces the placement after losses. No frame
  // runs in between, so the controller is still there for each call.
  for (int i = 0; i < 3; ++i) gp->ReloadGame();
  EXPECT_EQ(capture.count("Reloading"), 3);
  EXPECT_EQ(placementOffers("LevelFailed"), 3);
}

TEST_F(GamePlayTest, RetryReloadsTheSceneWithOrWithoutThePuzzle) {
  for (bool withPuzzle : {false, true}) {
    SCOPED_TRACE(withPuzzle ? "through the puzzle's Manager" : "no Manager in the scene");
    // The flag is captured by value because the engine keeps this builder and runs it again for
    // the reload. Registering the same name in the second round puts the new builder in use.
    engine.registerScene("Level", [withPuzzle](eng::Engine& e, eng::Scene& s) {
      // Passing the scene makes the object belong to the one being built, so it goes away when
      // that scene is replaced.
      if (withPuzzle) e.createObject("Manager", &s)->addComponent<Manager>();
      e.createObject("Panel", &s)->addComponent<OVL_GamePlay>();
      return true;
    });
    ASSERT_TRUE(engine.loadSceneNow("Level"));
    ASSERT_EQ(Manager::Instance() != nullptr, withPuzzle);
    // From here the test works with the controller of the loaded scene, not with the fixture's.
    auto* first = engine.findFirst<OVL_GamePlay>();
    ASSERT_NE(first, nullptr);
    // Taken before the reload, because a checked reference turns empty when its object is
    // destroyed. The raw pointer must not be used after that.
    eng::Ref<OVL_GamePlay> before(first);
    first->ReloadGame();
    frames(1);
    EXPECT_FALSE(before) << "the old scene is gone";
    EXPECT_EQ(engine.activeSceneName(), "Level");
    // Finding a controller again, after the old one is gone, shows that the builder ran a second
    // time.
    EXPECT_NE(engine.findFirst<OVL_GamePlay>(), nullptr);
  }
}

// ---- one ending per level ------------------------------------------------------------

TEST_F(GamePlayTest, ALevelEndsOnlyOnce) {
  struct Case {
    bool winFirst;
  };
  for (Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.winFirst ? "win then loss" : "loss then win");
    brisola->calls.clear();
    GameManager::Instance().PlayCount = 5;  // away from the review prompt
    prepare();
    // Both endings are called with no frame between them, so the second is refused even before the
    // first one's panel has opened.
    if (c.winFirst) {
      gp->GameWin();
      gp->GameLoose();
    } else {
      gp->GameLoose();
      gp->GameWin();
    }
    frames(3);
    EXPECT_EQ(visible(gp->GameWinDialogue), c.winFirst);
    EXPECT_EQ(visible(gp->GameLooseDialogue), !c.winFirst);
    // The event carries the level that was played, not the next one: a win on level 0 reports "win
    // 0", although the saved level then becomes 1.
    EXPECT_EQ(brisola->count("win 0"), c.winFirst ? 1 : 0);
    EXPECT_EQ(brisola->count("failed 0"), c.winFirst ? 0 : 1);
    // Up by one from 5, although two endings were requested: the refused one is not counted as a
    // played level.
    EXPECT_EQ(GameManager::Instance().PlayCount, 6);
    EXPECT_EQ(SaveData::Instance->Level, c.winFirst ? 1 : 0);
    // Each case starts from level 0, which the expected "win 0" and "failed 0" entries rely on.
    SaveData::Instance->Level = 0;
  }
}

// The kit's own win advances the level too, and records a level-based unlock it
// reaches in the save, with the selection panel hidden.
TEST_F(GamePlayTest, AWinThatReachesACharactersLevelRecordsItsUnlock) {
  using Quorlin::Ovalon::OVL_PlayerSelection;
  using Quorlin::Ovalon::Generic::ItemPurchaseTypes;
  auto* panel = engine.createObject("PlayerSelection");
  panel->setActive(false);
  auto* selection = panel->addComponent<OVL_PlayerSelection>();
  selection->Players.resize(2);
  selection->Players[1].PurchaseType = ItemPurchaseTypes::LevelBased;
  // The win moves the saved level from 0 to 1, which just meets this requirement.
  selection->Players[1].LevelRequired = 1;
  GameManager::Instance().PlayCount = 5;  // away from the review prompt
  prepare();
  // No character records exist yet, so the two entries found later were created by the win itself.
  ASSERT_TRUE(SaveData::Instance->PlayersData.empty());
  gp->GameWin();
  frames(3);
  ASSERT_EQ(SaveData::Instance->Level, 1);
  ASSERT_EQ(SaveData::Instance->PlayersData.size(), 2u);
  EXPECT_TRUE(SaveData::Instance->PlayersData[1].isUnlocked);
  const auto saved = Quorlin::Ovalon::OVL_SaveSystem::Inspect(dir.path() / "SavedGame.json");
  ASSERT_TRUE(saved.record);
  EXPECT_TRUE(saved.record->PlayersData.at(1).isUnlocked) << "saved with the level";
}

TEST_F(GamePlayTest, ResultPanelsWaitForTheirDelayOnScaledTime) {
  // At half speed, 2 s of game time take 4 s of real time. The checks at 3.5 s and 4.5 s (1.75 and
  // 2.25 s of game time) lie on either side; a delay on real time would have opened the panel at 2
  // s and failed the first.
  gp->GameLooseDelay = 2.0f;
  prepare();
  engine.time().timeScale = 0.5;
  markNow();
  gp->GameLoose();
  runUntil(3.5);  // 1.75 s of game time
  EXPECT_FALSE(visible(gp->GameLooseDialogue));
  runUntil(4.5);
  EXPECT_TRUE(visible(gp->GameLooseDialogue));
}

// ---- rewards ---------------------------------------------------------------------

TEST_F(GamePlayTest, RewardAmountsFollowTheOutcomeAndMultiplier) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    bool win;
    RewardMultipliers condition;
    std::int32_t base, level, score, coinsBefore;
    std::int32_t reward, coinsAfter;
  };
  // A win pays base times level or score: 10 * 4 = 40, and 5 coins become 45; 3 * 7 = 21 ignores
  // level 9. A loss pays the base alone. The unknown condition follows a case that paid 10 yet
  // expects 0, so preparation must clear the amount. 1000 * 3000000 is 3000000000, above the
  // 32-bit maximum of 2147483647, and is capped. In the last case only the coin total is capped,
  // while the reward stays 100.
  const Case cases[] = {
      {"win by level", true, RewardMultipliers::Level, 10, 4, 0, 5, 40, 45},
      {"first level pays nothing", true, RewardMultipliers::Level, 10, 0, 0, 5, 0, 5},
      {"win by score", true, RewardMultipliers::Score, 3, 9, 7, 0, 21, 21},
      {"loss pays the base", false, RewardMultipliers::Level, 10, 4, 0, 0, 10, 10},
      {"unknown condition keeps the amount", true, static_cast<RewardMultipliers>(7), 10, 4, 3, 2, 0, 2},
      {"huge level saturates", true, RewardMultipliers::Level, 1000, 3000000, 0, 0, kMax, kMax},
      {"coins saturate", false, RewardMultipliers::Level, 100, 0, 0, kMax - 10, 100, kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->Level = c.level;
    SaveData::Instance->Coins = c.coinsBefore;
    gp->EnableRewardSystem = true;
    gp->GameReward.BaseAmount = c.base;
    gp->GameReward.MultiplierCondition = c.condition;
    GameManager::Instance().PlayCount = 10;
    prepare();
    // Set after prepare(), which resets the score to 0.
    GameManager::Instance().Score = c.score;
    c.win ? gp->GameWin() : gp->GameLoose();
    frames(2);
    EXPECT_EQ(gp->rewardAmount, c.reward);
    EXPECT_EQ(SaveData::Instance->Coins, c.coinsAfter);
    EXPECT_EQ(gp->RewardText->text, std::to_string(c.reward));
    // Written through to the save file.
    const auto file = OVL_SaveSystem::Inspect(dir / OVL_SaveSystem::kSaveFileName);
    ASSERT_EQ(file.state, OVL_SaveSystem::FileState::Ok);
    EXPECT_EQ(file.record->Coins, c.coinsAfter);
  }
}

TEST_F(GamePlayTest, OverriddenRewardShowsWithoutPaying) {
  SaveData::Instance = std::make_shared<SaveData>();
  // A starting balance other than 0 would reveal both adding to the coins and overwriting them.
  SaveData::Instance->Coins = 7;
  prepare();
  gp->OverrideRewardsValue(250);
  EXPECT_EQ(gp->RewardText->text, "250");
  EXPECT_EQ(SaveData::Instance->Coins, 7);
}

// ---- revive ---------------------------------------------------------------------

TEST_F(GamePlayTest, ReviveOfferCountsDownItsFillAndHidesAfterCountdownPlusOne) {
  gp->EnableReviveSystem = true;
  gp->ReviveCountdown = 5;
  gp->GameLooseDelay = 1.0f;
  brisola->rewardedAvailable = true;
  prepare();
  markNow();
  gp->GameLoose();
  // Checked before any frame has run: the offer does not wait for GameLooseDelay.
  EXPECT_TRUE(reviveVisible());  // at once, before the loss panel
  EXPECT_FALSE(visible(gp->GameLooseDialogue));
  struct Sample {
    double at;
    float fill;
    bool shown;
  };
  // The fill is the remaining count divided by 5: 5/5 at once, 4/5 after one second, down to 0/5
  // after five. The empty ring stays for one more second, so the button goes at 6 s, between the
  // last two samples.
  const Sample samples[] = {{0.0, 1.0f, true}, {1.5, 0.8f, true}, {2.5, 0.6f, true}, {3.5, 0.4f, true},
                            {4.5, 0.2f, true}, {5.5, 0.0f, true}, {6.5, 0.0f, false}};
  for (const auto& s : samples) {
    runUntil(s.at);
    EXPECT_NEAR(gp->ReviveFill->fillAmount, s.fill, 1e-6) << "at " << s.at << " s";
    EXPECT_EQ(reviveVisible(), s.shown) << "at " << s.at << " s";
  }
  EXPECT_EQ(gp->reviveCounter, -1);
}

TEST_F(GamePlayTest, ReviveStaysHiddenWithoutAVideoOrWhenOff) {
  struct Case {
    const char* name;
    bool enabled, available;
  };
  for (Case c : {Case{"no rewarded video", true, false}, Case{"revive off", false, true}}) {
    SCOPED_TRACE(c.name);
    gp->EnableReviveSystem = c.enabled;
    gp->ReviveCountdown = 5;
    brisola->rewardedAvailable = c.available;
    prepare();
    // Done after prepare(), so it is the loss that has to hide the button, not the preparation.
    gp->ReviveButton->object().setActive(true);  // whatever the scene left
    gp->GameLoose();
    EXPECT_FALSE(reviveVisible());
    // Further frames show that nothing brings the button back later.
    frames(3);
    EXPECT_FALSE(reviveVisible());
  }
}

TEST_F(GamePlayTest, ZeroSecondReviveShowsAnEmptyRingNotNaN) {
  gp->EnableReviveSystem = true;
  // Dividing the remaining count by this total would be 0 / 0, which is NaN in floating point.
  gp->ReviveCountdown = 0;
  brisola->rewardedAvailable = true;
  prepare();
  markNow();
  gp->GameLoose();
  EXPECT_FALSE(std::isnan(gp->ReviveFill->fillAmount));
  EXPECT_EQ(gp->ReviveFill->fillAmount, 0.0f);
  // With a count of 0 only the extra second is left, so the button is gone by 1.5 s.
  runUntil(1.5);
  EXPECT_FALSE(reviveVisible());
}

// ---- level-failed placement ---------------------------------------------------------

TEST_F(GamePlayTest, LevelFailedPlacementOnEveryNthLoss) {
  struct Case {
    std::int32_t counter;
    std::vector<int> offeredAt;  // 1-based losses
  };
  // With 3, the first loss offers the placement and the next two do not, giving 1, 4 and 7. With
  // 1, each loss offers it. With 0, the first loss offers it and later ones do not.
  const Case cases[] = {{3, {1, 4, 7}}, {1, {1, 2, 3, 4, 5, 6, 7}}, {0, {1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("LevelLooseCounter " + std::to_string(c.counter));
    gp->LevelLooseCounter = c.counter;
    // The count of losses lives in the controller and carries over from level to level, so each
    // case has to restart it.
    gp->currentLooseCounter = 0;
    std::vector<int> offered;
    for (int loss = 1; loss <= 7; ++loss) {
      prepare();
      // The log keeps growing across losses and cases, so only an increase counts as an offer.
      const int before = placementOffers("LevelFailed");
      gp->GameLoose();
      frames(2);
      if (placementOffers("LevelFailed") > before) offered.push_back(loss);
    }
    EXPECT_EQ(offered, c.offeredAt);
  }
}

// ---- review prompt ----------------------------------------------------------------

TEST_F(GamePlayTest, ReviewPromptSchedule) {
  struct Case {
    const char* name;
    const char* outcomes;  // W win, L loss, one level each
    // The first prompt is due when the number of ended levels reaches `first`; after that the
    // interval applies. A saved interval other than 0 takes the place of `rateCounter`.
    std::int32_t first, rateCounter, savedRateCounter;
    bool dontShow;
    std::vector<int> askedAt;  // 1-based levels
  };
  // Losses advance the count, but only a win can ask. "WLWWW" loses level 2, where the first
  // prompt was due, and never asks later. With interval 3 the prompts fall on 2, 2 + 3 = 5 and 5 +
  // 3 = 8. A saved 2 beats a configured 3, giving 2 and 4 instead of 2 and 5. The lowest saved
  // number suppresses even the first prompt.
  const Case cases[] = {
      {"defaults: the second ended level, if won", "WWWWW", 2, 0, 0, false, {2}},
      {"lost second level never asks first", "WLWWW", 2, 0, 0, false, {}},
      {"loss then win still asks at the second", "LWWW", 2, 0, 0, false, {2}},
      {"then every third ended level", "WWWWWWWW", 2, 3, 0, false, {2, 5, 8}},
      {"losses count between prompts", "WWLW", 2, 2, 0, false, {2, 4}},
      {"saved interval wins over the rest", "WWWW", 2, 3, 2, false, {2, 4}},
      {"first interval 1", "WW", 1, 0, 0, false, {1}},
      {"suppressed for the session", "WWWW", 2, 1, 0, true, {}},
      // The saved interval is not covered by the digest: any number may be there.
      {"a saved interval at the lowest number never asks",
       "WWWW",
       2,
       3,
       std::numeric_limits<std::int32_t>::min(),
       false,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameManager::Instance().PlayCount = 0;
    GameManager::Instance().dontShowRateUsInSession = c.dontShow;
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->RateCounter = c.savedRateCounter;
    gp->FirstRateDisplayInterval = c.first;
    gp->RateCounter = c.rateCounter;
    // All cases share one controller, so its memory of the first prompt is cleared along with the
    // counters.
    gp->firstReviewAsked = false;
    native->reviewRequests = 0;
    std::vector<int> asked;
    // Levels count from 1 and the string from 0; the loop stops at the string's terminator.
    for (int level = 1; c.outcomes[level - 1] != '\0'; ++level) {
      prepare();
      const int before = native->reviewRequests;
      c.outcomes[level - 1] == 'W' ? gp->GameWin() : gp->GameLoose();
      // Read with no frame in between: the request is made inside GameWin() itself.
      if (native->reviewRequests > before) asked.push_back(level);
    }
    EXPECT_EQ(asked, c.askedAt);
  }
}

TEST_F(GamePlayTest, ScoreUpdatesReachTheScoreText) {
  gp->EnableScoring = true;
  prepare();
  EXPECT_EQ(GameManager::Instance().GC(), gp);
  GameManager::Instance().UpdateScore(5);
  GameManager::Instance().UpdateScore(7);
  // 5 + 7 = 12, written to the text during the call, with no frame needed.
  EXPECT_EQ(gp->ScoreText->text, "12");
  prepare();  // a new level starts from 0
  GameManager::Instance().UpdateScore(1);
  EXPECT_EQ(gp->ScoreText->text, "1");
}

TEST_F(GamePlayTest, TheReviewPromptIsADialogueThePlayerSees) {
  // Takes the place of the recording service for this test, so the requests are counted by this
  // object and not through `native`.
  auto& desktop = static_cast<platform::DesktopNativeServices&>(
      platform::NativeServices::install(engine, std::make_unique<platform::DesktopNativeServices>(engine)));
  GameManager::Instance().PlayCount = 1;  // the second ended level
  prepare();
  gp->GameWin();
  // The request is counted at once, while the dialogue is looked for after a frame.
  EXPECT_EQ(desktop.reviewRequests(), 1);
  frames(1);
  auto* dialogue = desktop.openDialogue();
  ASSERT_NE(dialogue, nullptr);
  auto texts = dialogue->getComponentsInChildren<eng::Text>();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front()->text, "Rate this game");
}

// ---- sub-levels ---------------------------------------------------------------------

TEST_F(GamePlayTest, SubLevelsAdvanceAndTheLastOneAdvancesTheLevel) {
  gp->EnableSublevelSystem = true;
  gp->TotalSubLevels = 3;
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->Level = 2;
  GameManager::Instance().PlayCount = 10;
  struct Step {
    bool subTitle;
    std::int32_t subLevel, level;
    float fill;
  };
  // Each row is the state after one win. The fill counts the sub-level just won: (0 + 1) / 3, (1 +
  // 1) / 3, then 3 / 3. The third win sets the sub-level back to 0 and moves the level from 2 to
  // 3, and it is the one that shows the full win title.
  const Step steps[] = {{true, 1, 2, 1.0f / 3.0f}, {true, 2, 2, 2.0f / 3.0f}, {false, 0, 3, 1.0f}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("win " + std::to_string(i + 1));
    prepare();
    EXPECT_TRUE(visible(gp->SubLevelPanel));
    // Both labels come from the saved level, so they read 2 and 3 through all three plays, however
    // many sub-levels are done.
    EXPECT_EQ(gp->SubCurrentLevel->text, std::to_string(SaveData::Instance->Level));
    EXPECT_EQ(gp->SubNextLevel->text, std::to_string(SaveData::Instance->Level + 1));
    gp->GameWin();
    // The bar is already filled when GameWin() returns; the titles are checked two frames later.
    EXPECT_NEAR(gp->SubLevelProgress->fillAmount, steps[i].fill, 1e-6);
    frames(2);
    EXPECT_EQ(visible(gp->SubLevelWinTitleObject), steps[i].subTitle);
    EXPECT_EQ(visible(gp->GameWinTitleObject), !steps[i].subTitle);
    EXPECT_EQ(SaveData::Instance->SubLevel, steps[i].subLevel);
    EXPECT_EQ(SaveData::Instance->Level, steps[i].level);
    const auto file = OVL_SaveSystem::Inspect(dir / OVL_SaveSystem::kSaveFileName);
    ASSERT_TRUE(file.record);
    EXPECT_EQ(file.record->SubLevel, steps[i].subLevel);
    EXPECT_EQ(file.record->Level, steps[i].level);
  }
}

TEST_F(GamePlayTest, WinWithSavedSubLevelAtTheEndShowsNothingAndSavesNothing) {
  // At the end, or at the top of the range (one more must not wrap to a negative count).
  for (const std::int32_t saved : {3, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(saved);
    gp->EnableSublevelSystem = true;
    // Valid saved sub-levels are 0 to 2 here, so 3 is already past the last one.
    gp->TotalSubLevels = 3;
    gp->EnableRewardSystem = true;
    // With level 1 in the save, a reward paid by level would be 5 * 1 = 5. Level 0 would make it 0
    // and hide a wrong payment.
    gp->GameReward.BaseAmount = 5;
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->SubLevel = saved;
    SaveData::Instance->Level = 1;
    prepare();
    gp->GameWin();
    frames(3);
    // The level still counts as ended, even though no result is shown or stored.
    EXPECT_TRUE(gp->GameEnded);
    EXPECT_FALSE(visible(gp->GameWinDialogue));
    EXPECT_EQ(SaveData::Instance->SubLevel, saved);
    EXPECT_EQ(SaveData::Instance->Level, 1);
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(brisola->count("win 1"), 0);
    // Neither round may write, so the file must be absent after both.
    EXPECT_FALSE(std::filesystem::exists(dir / OVL_SaveSystem::kSaveFileName));
  }
}

TEST_F(GamePlayTest, AWinAtTheHighestLevelNumberKeepsItInsteadOfWrapping) {
  SaveData::Instance = std::make_shared<SaveData>();
  // Adding one would overflow a signed 32-bit integer, which is undefined behaviour in C++.
  SaveData::Instance->Level = std::numeric_limits<std::int32_t>::max();
  prepare();
  gp->GameWin();
  frames(3);
  // Unlike a sub-level saved past its end, a capped level is still a normal win: the dialogue
  // opens and the record is saved.
  EXPECT_TRUE(visible(gp->GameWinDialogue));
  EXPECT_EQ(SaveData::Instance->Level, std::numeric_limits<std::int32_t>::max());
  const auto file = OVL_SaveSystem::Inspect(dir / OVL_SaveSystem::kSaveFileName);
  ASSERT_TRUE(file.record);
  EXPECT_EQ(file.record->Level, std::numeric_limits<std::int32_t>::max());
}

// ---- scene files ------------------------------------------------------------------

TEST_F(GamePlayTest, SceneFilesAuthorTheControllersFields) {
  eng::ComponentRegistry registry;
  // Component types are looked up by name, so "Image" and "Button" have to be registered as well
  // as the gameplay controller before the scene is built.
  eng::registerUiComponents(registry);
  Quorlin::Ovalon::registerFlowComponents(registry);
  // Objects refer to each other by "id", not by "name"; the two differ here so the checks can tell
  // them apart. The controller's object is inactive, so building the scene does not start a level.
  const auto file = nlohmann::json::parse(R"({"objects": [
    {"id": "hero", "name": "Hero"},
    {"id": "spawn", "name": "Spawn"},
    {"id": "ring", "name": "Ring", "components": [{"type": "Image"}]},
    {"id": "revive", "name": "Revive", "components": [{"type": "Button"}]},
    {"id": "gp", "name": "GamePlay", "active": false, "components": [{"type": "OVL_GamePlay", "fields": {
      "Players": [{"PlayerObject": "hero"}], "SpawnPoints": ["spawn"], "RandomSpawn": true,
      "EnableSublevelSystem": true, "TotalSubLevels": 4, "EnableRewardSystem": true,
      "GameReward": {"BaseAmount": 25, "MultiplierCondition": "Score"},
      "ReviveCountdown": 6, "RateCounter": 3, "FirstRateDisplayInterval": 5,
      "GameWinDelay": 1.5, "GameLooseDelay": 0.5, "LevelLooseCounter": 2,
      "ReviveButton": "revive", "ReviveFill": "ring"}}]}
  ]})");
  ASSERT_EQ(eng::SceneFiles::buildScene(engine, registry, file, *engine.activeScene(), "scene \"GamePlay\""),
            0);
  // The flag includes inactive objects, and this one is inactive. The fixture's own controller is
  // in the same scene, so the next check makes sure the search did not return that one.
  auto* authored = engine.findAll<OVL_GamePlay>(true).back();
  ASSERT_NE(authored, gp);
  ASSERT_EQ(authored->Players.size(), 1u);
  EXPECT_EQ(authored->Players[0].PlayerObject->name, "Hero");
  ASSERT_EQ(authored->SpawnPoints.size(), 1u);
  EXPECT_EQ(authored->SpawnPoints[0]->name, "Spawn");
  EXPECT_TRUE(authored->RandomSpawn);
  EXPECT_EQ(authored->TotalSubLevels, 4);
  EXPECT_EQ(authored->GameReward.BaseAmount, 25);
  // The file gives the enumerator as text, "Score", which must arrive as the enum value.
  EXPECT_EQ(authored->GameReward.MultiplierCondition, RewardMultipliers::Score);
  EXPECT_EQ(authored->ReviveCountdown, 6);
  EXPECT_EQ(authored->FirstRateDisplayInterval, 5);
  EXPECT_FLOAT_EQ(authored->GameWinDelay, 1.5f);
  EXPECT_EQ(authored->LevelLooseCounter, 2);
  // The file names an object, but the field holds a component: the id "revive" has to resolve to
  // the Button on that object, just as "ring" resolves to its Image.
  EXPECT_EQ(authored->ReviveButton->object().name, "Revive");
  EXPECT_EQ(authored->ReviveFill->object().name, "Ring");
  EXPECT_EQ(authored->EnableStartCounter, false);  // not in the file: the fresh default
}

}  // namespace
