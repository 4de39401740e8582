// The placement judge through the real gameplay scene: taps and aims as a player
// makes them; hearts, progress text and bar, effects, sounds, the win and the loss.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/ads/mediation/bsl_game_analytics.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "platform/recording_ad_mediation_sdk.hpp"
#include "platform/recording_analytics_service.hpp"
#include "puzzle_world.hpp"

using puzzle_testing::PuzzleWorld;
using Quorlin::Ovalon::GameManager;
using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::OVL_SFXController;
using Quorlin::Ovalon::SaveData;

namespace {

// A position of the offered kind that is still empty.
eng::SceneObject* emptySpotForOffer(PuzzleWorld& w) {
  for (objects& e : w.positions())
    if (e.dragableObjType == w.drag().currentType && !e.isPlacing) return e.dragableObj.get();
  return nullptr;
}
eng::SceneObject* spotOfOtherKind(PuzzleWorld& w) {
  for (objects& e : w.positions())
    if (e.dragableObjType != w.drag().currentType) return e.dragableObj.get();
  return nullptr;
}

bool shown(const eng::Ref<eng::SceneObject>& o) { return o && o->activeInHierarchy(); }

const std::shared_ptr<eng::AudioClip>& lastSound() {
  return OVL_SFXController::Instance()->SFXAudioSource->playingClip();
}

// Each rule is checked on the scene as first loaded, on an instance built again
// from the kept description, as a retry or a level change builds it, and on one
// built ahead a slice a frame (as while the win panel shows) and then loaded.
enum class Instance { First, Reinstanced, Prepared };

class PlacementTest : public ::testing::TestWithParam<Instance> {
 protected:
  void SetUp() override {
    Quorlin::Shared::SharedUtils::EnableLogs = true;
    if (GetParam() == Instance::Prepared) {
      w.engine->setPrepareBudget(std::chrono::microseconds(0));  // one piece a frame
      ASSERT_TRUE(w.engine->prepareScene("GamePlay"));
      int frames = 0;
      for (; !w.engine->preparedSceneReady() && frames < 10000; ++frames) w.engine->frame(1.0 / 60.0);
      ASSERT_TRUE(w.engine->preparedSceneReady());
      ASSERT_GT(frames, 100) << "built over many frames";
    }
    if (GetParam() != Instance::First) {
      eng::Ref<Manager> first(&w.manager());
      ASSERT_TRUE(w.engine->loadSceneNow("GamePlay"));
      ASSERT_FALSE(first) << "a new instance";
      ASSERT_EQ(w.engine->preparedSceneName(), "");
      ASSERT_EQ(w.engine->service<eng::SceneFiles>()->scenesParsed(), 1) << "built from memory";
    }
    w.pressPlay();
    w.frames(70);  // the head grows to full size in 1 s
    ASSERT_TRUE(w.drag().isLive());
    ASSERT_EQ(w.level(), 0);
    ASSERT_EQ(w.positions().size(), 4u);
  }
  PuzzleWorld w;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Puzzle, PlacementTest,
                         ::testing::Values(Instance::First, Instance::Reinstanced, Instance::Prepared),
                         [](const auto& info) {
                           switch (info.param) {
                             case Instance::First:
                               return "FirstInstance";
                             case Instance::Reinstanced:
                               return "Reinstanced";
                             case Instance::Prepared:
                               return "Prepared";
                           }
                           return "";
                         });

TEST_P(PlacementTest, CorrectPlacementsFillTheBarAndWinTheLevel) {
  eng::LogCapture log;
  const std::size_t total = w.queue().size();
  eng::Image* fill = w.manager().progressFill.get();

  eng::SceneObject* first = emptySpotForOffer(w);
  ASSERT_NE(first, nullptr);
  eng::SceneObject* sent = w.drag().offeredObject();
  w.place(*first);
  EXPECT_EQ(w.manager().score->text, "25 % !");
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);
  EXPECT_TRUE(first->getComponent<eng::MeshRenderer>()->enabled()) << "a filled position shows its object";
  EXPECT_FALSE(first->getComponent<eng::Outline>()->enabled());
  EXPECT_FALSE(sent->activeSelf()) << "the placed loose object is hidden";
  EXPECT_EQ(lastSound(), OVL_SFXController::Instance()->positionCorrect);
  EXPECT_TRUE(w.drag().pickEnabled);
  EXPECT_EQ(w.queue().size(), total - 1);
  EXPECT_TRUE(log.contains("totalObjects4"));
  const bool anyPassEffect = std::any_of(w.manager().passEmoji.begin(), w.manager().passEmoji.end(),
                                         [](const particleList& p) { return p.effect->isPlaying(); });
  EXPECT_TRUE(anyPassEffect);

  while (!w.queue().empty()) {
    eng::SceneObject* spot = emptySpotForOffer(w);
    ASSERT_NE(spot, nullptr);
    w.place(*spot);
  }
  EXPECT_EQ(w.manager().score->text, "100 % !");
  EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
  EXPECT_TRUE(shown(w.gamePlay().GameWinDialogue));
  EXPECT_TRUE(w.manager().levelWinEffect[0].effect->isPlaying());
  EXPECT_EQ(w.manager().healthCounter, 0);
  // The win asks the ad facade for the level-complete placement.
  EXPECT_TRUE(log.contains("LevelComplete"));
  EXPECT_EQ(GameManager::Instance().PlayCount, 0) << "the puzzle's win does not go through the kit's GameWin";
}

TEST_P(PlacementTest, ThreeWrongPlacementsLoseTheLevelOnceAndFurtherTapsWait) {
  eng::SceneObject* wrong = spotOfOtherKind(w);
  ASSERT_NE(wrong, nullptr);
  eng::SceneObject* head = w.drag().offeredObject();
  const glm::vec3 home = head->transform().position();
  for (int i = 1; i <= 3; ++i) {
    w.place(*wrong);
    EXPECT_EQ(w.manager().healthCounter, i);
    EXPECT_EQ(lastSound(), OVL_SFXController::Instance()->positionFalse);
    EXPECT_LT(glm::distance(head->transform().position(), home), 1e-3f) << "a refused object flies back";
  }
  EXPECT_EQ(GameManager::Instance().PlayCount, 1) << "the kit's loss runs exactly once";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(w.manager().healthHeart[i]->enabled());
    EXPECT_TRUE(w.manager().healthHeartBg[i]->enabled());
  }
  // Before the loss panel shows, a fourth tap neither sends the object nor indexes
  // past the hearts.
  w.aimAt(*wrong);
  w.tapOffered();
  EXPECT_FALSE(w.manager().isObjectCarry);
  w.frames(60);
  EXPECT_EQ(w.manager().healthCounter, 3);
  EXPECT_EQ(GameManager::Instance().PlayCount, 1);
  EXPECT_TRUE(w.runUntil([&] { return shown(w.gamePlay().GameLooseDialogue); }, 200));
}

TEST_P(PlacementTest, RefillingAFilledPositionCostsAHeartWithoutSound) {
  // Level 1's queue is crate, ball, ball, crate: fill a crate spot, both ball spots,
  // then send the second crate to the filled crate spot.
  eng::SceneObject* crateSpot = emptySpotForOffer(w);
  ASSERT_NE(crateSpot, nullptr);
  w.place(*crateSpot);
  w.place(*emptySpotForOffer(w));
  w.place(*emptySpotForOffer(w));
  ASSERT_EQ(w.manager().score->text, "75 % !");
  ASSERT_EQ(w.drag().currentType, 0);

  OVL_SFXController::Instance()->PlaySingleSFX(Quorlin::Ovalon::Generic::SoundType::ButtonPressed);
  eng::SceneObject* head = w.drag().offeredObject();
  const glm::vec3 home = head->transform().position();
  w.aimAt(*crateSpot);
  w.tapOffered();
  w.frames(13);  // flight and judge
  EXPECT_EQ(w.manager().healthCounter, 1);
  EXPECT_TRUE(w.drag().pickEnabled) << "picking is enabled again at once";
  EXPECT_EQ(lastSound(), OVL_SFXController::Instance()->ButtonPress) << "a refill plays no sound";
  const bool anyFailEffect = std::any_of(w.manager().failEmoji.begin(), w.manager().failEmoji.end(),
                                         [](const particleList& p) { return p.effect->isPlaying(); });
  EXPECT_TRUE(anyFailEffect);
  w.frames(50);  // 0.7 s back home
  EXPECT_LT(glm::distance(head->transform().position(), home), 1e-3f);
  EXPECT_EQ(w.manager().score->text, "75 % !");
}

// ---- progress ------------------------------------------------------------------

struct ProgressCase {
  int positions;
  int filled;
  const char* text;
  float fill;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
  *os << c.filled << " of " << c.positions << " filled";
}

class ProgressText : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressText, IsTheShareOfFilledPositionsInSinglePrecision) {
  const ProgressCase c = GetParam();
  PuzzleWorld w;
  std::vector<objects>& list = w.positions();
  list.resize(static_cast<std::size_t>(c.positions));
  for (int i = 0; i < c.positions; ++i) list[static_cast<std::size_t>(i)].isPlacing = i < c.filled;
  w.manager().calculateResult(false);
  EXPECT_EQ(w.manager().score->text, c.text);
  EXPECT_FLOAT_EQ(w.manager().progressFill->fillAmount, c.fill);
}

INSTANTIATE_TEST_SUITE_P(Puzzle, ProgressText,
                         ::testing::Values(ProgressCase{4, 1, "25 % !", 0.25f},
                                           ProgressCase{4, 2, "50 % !", 0.5f},
                                           ProgressCase{3, 1, "33.33334 % !", 1.0f / 3.0f},
                                           // 100.00001 in single precision: a full bar, written 100
                                           ProgressCase{3, 3, "100 % !", 1.0000001f},
                                           ProgressCase{4, 0, "0 % !", 0.0f},
                                           // more positions than objects: won below 100 %
                                           ProgressCase{7, 6, "85.71429 % !", 0.8571429f}));

// ---- level advance ---------------------------------------------------------------

struct AdvanceCase {
  std::int32_t from;
  std::uint64_t seed;
  std::int32_t display = 7;  // the displayed number before the advance
  // The displayed number after it, and the "next" number shown beside it.
  const char* shown = "8";
  const char* nextShown = "9";
};

void PrintTo(const AdvanceCase& c, std::ostream* os) {
  *os << "from index " << c.from << ", level " << c.display << " shown";
}

class LevelAdvance : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(LevelAdvance, StoresTheNextIndexAndCountsTheDisplayedNumberOn) {
  const AdvanceCase c = GetParam();
  PuzzleWorld w([&](SaveData& s) {
    s.Level = c.from;
    s.LevelDisplay = c.display;
  });
  ASSERT_EQ(w.level(), c.from);
  eng::rng().seed(c.seed);
  w.manager().loadNextLevel();
  w.frames(1);  // the scene reloads at the end of the frame

  const auto saved = OVL_SaveSystem::Inspect(w.data.path() / OVL_SaveSystem::kSaveFileName);
  ASSERT_EQ(saved.state, OVL_SaveSystem::FileState::Ok);
  EXPECT_EQ(saved.record->LevelDisplay, std::stoi(c.shown));
  if (c.from < 4) {
    EXPECT_EQ(saved.record->Level, c.from + 1);
  } else {
    EXPECT_GE(saved.record->Level, 0);
    EXPECT_LE(saved.record->Level, 4);
  }
  // The reloaded scene's Manager plays the stored index and shows the new numbers.
  EXPECT_EQ(w.level(), saved.record->Level);
  EXPECT_EQ(w.manager().currentLevelText->text, c.shown);
  EXPECT_EQ(w.manager().NextLevelText->text, c.nextShown);
  EXPECT_TRUE(w.manager().allLevels[static_cast<std::size_t>(w.level())]->activeSelf());
}

// A file with a valid digest may hold any displayed number: at the top of the range
// it stays there instead of wrapping to a negative one.
INSTANTIATE_TEST_SUITE_P(Puzzle, LevelAdvance,
                         ::testing::Values(AdvanceCase{0, 1}, AdvanceCase{2, 1}, AdvanceCase{4, 1},
                                           AdvanceCase{1, 1, 2147483646, "2147483647", "2147483647"},
                                           AdvanceCase{4, 1, 2147483647, "2147483647", "2147483647"}));

TEST(LevelWrap, DrawsEveryIndexAfterTheFifthLevel) {
  // Over many draws the wrap reaches each of the five levels, the one just played included.
  std::set<std::int32_t> drawn;
  PuzzleWorld w([](SaveData& s) { s.Level = 4; });
  for (std::uint64_t seed = 1; seed <= 40 && drawn.size() < 5; ++seed) {
    SaveData::Instance->Level = 4;
    eng::rng().seed(seed);
    w.manager().loadNextLevel();
    w.frames(1);
    drawn.insert(SaveData::Instance->Level);
  }
  EXPECT_EQ(drawn.size(), 5u);
}

TEST(SavedLevelIndex, OutsideTheAuthoredLevelsPlaysTheFirstWithAWarning) {
  eng::LogCapture log;
  PuzzleWorld w([](SaveData& s) { s.Level = 9; });
  EXPECT_EQ(w.level(), 0);
  EXPECT_TRUE(w.manager().allLevels[0]->activeSelf());
  EXPECT_TRUE(log.contains("saved level index 9 is outside 0..4"));
}

TEST(LevelAnalytics, ThePuzzlesWinAndLossReachAnalyticsWithTheLevelItsStartReported) {
  for (const bool win : {true, false}) {
    PuzzleWorld w([](SaveData& s) { s.Level = 2; });
    // A started mediation controller with its game analytics adapter, as its
    // start-up leaves it.
    auto* bsl = Quorlin::Brisola::Brisola::Instance();
    ASSERT_NE(bsl, nullptr) << "the game manager creates the controller";
    bsl->IsInitialized = true;
    // A key, so that the start-up the facade's guard may run keeps it started.
    w.bslSettings().MEDKEY_Google = "test-key";
    bsl->_GameAnalytics = bsl->object().addComponent<Quorlin::Brisola::BSL_GameAnalytics>();
    auto& analytics = static_cast<platform::RecordingAnalyticsService&>(platform::AnalyticsService::install(
        *w.engine, std::make_unique<platform::RecordingAnalyticsService>()));
    analytics.initialize();

    w.pressPlay();
    w.frames(70);
    ASSERT_EQ(w.level(), 2);
    if (win) {
      while (!w.queue().empty()) {
        eng::SceneObject* spot = emptySpotForOffer(w);
        ASSERT_NE(spot, nullptr);
        w.place(*spot);
      }
      ASSERT_TRUE(shown(w.gamePlay().GameWinDialogue));
    } else {
      eng::SceneObject* wrong = spotOfOtherKind(w);
      ASSERT_NE(wrong, nullptr);
      for (int i = 0; i < 3; ++i) w.place(*wrong);
      ASSERT_TRUE(w.runUntil([&] { return shown(w.gamePlay().GameLooseDialogue); }, 200));
    }
    EXPECT_EQ(analytics.events,
              (std::vector<std::string>{"progression start 2", "progression start GamePlay 2",
                                        win ? "progression complete 2" : "progression fail 2"}))
        << (win ? "win" : "loss");
    // Only the event: the kit's win (play count, review prompt, reward) stays out.
    EXPECT_EQ(GameManager::Instance().PlayCount, win ? 0 : 1);
  }
}

namespace {

// A lost level with the mediation controller started on the recording ad SDK, so
// the revive offer appears and its rewarded video is ours to finish or close.
struct ReviveWorld {
  ReviveWorld() {
    auto* bsl = Quorlin::Brisola::Brisola::Instance();
    bsl->IsInitialized = true;
    w.bslSettings().MEDKEY_Google = "test-key";
    sdk = static_cast<platform::RecordingAdMediationSdk*>(
        &platform::AdMediationSdk::install(*w.engine, std::make_unique<platform::RecordingAdMediationSdk>()));
    sdk->rewardedAvailable = true;
    w.pressPlay();
    w.frames(70);
    wrong = spotOfOtherKind(w);
    for (int i = 0; i < 3; ++i) w.place(*wrong);
  }
  eng::Button& reviveButton() { return *w.gamePlay().ReviveButton; }
  // The controller's events of a watched video, as its SDK handlers raise them.
  static void watchToTheEnd() {
    Quorlin::Brisola::Brisola::OnRewardedVideoCompleted.raise();
    Quorlin::Brisola::Brisola::OnRewardedVideoClosed.raise();
  }

  PuzzleWorld w;
  platform::RecordingAdMediationSdk* sdk = nullptr;
  eng::SceneObject* wrong = nullptr;
};

}  // namespace

TEST(Revive, ARewardedVideoTakesTheLossBackWithOneHeartAndTheLevelCanEndAgain) {
  ReviveWorld r;
  // The offer sits on the loss panel: pressed once the panel is up.
  ASSERT_TRUE(r.w.runUntil([&] { return shown(r.w.gamePlay().GameLooseDialogue); }, 200));
  ASSERT_TRUE(r.reviveButton().object().activeInHierarchy()) << "the offer of a lost level";
  r.reviveButton().click();
  EXPECT_EQ(r.sdk->count("showRewardedVideo"), 1);
  EXPECT_FALSE(r.reviveButton().object().activeSelf()) << "the offer ends with the press";
  r.watchToTheEnd();
  r.w.frames(2);
  EXPECT_EQ(r.w.manager().healthCounter, 2) << "one heart back";
  EXPECT_TRUE(r.w.manager().healthHeart[2]->enabled());
  EXPECT_FALSE(shown(r.w.gamePlay().GameLooseDialogue)) << "the loss panel closes";
  r.w.frames(200);
  EXPECT_FALSE(shown(r.w.gamePlay().GameLooseDialogue)) << "and stays closed";
  ASSERT_NE(r.w.drag().offeredObject(), nullptr) << "the object is on offer again";

  // A reward that arrives later, for nothing, gives nothing.
  r.watchToTheEnd();
  r.w.frames(2);
  EXPECT_EQ(r.w.manager().healthCounter, 2);

  // Play goes on: the next wrong placement loses the level once more.
  r.w.place(*r.wrong);
  EXPECT_EQ(r.w.manager().healthCounter, 3);
  EXPECT_TRUE(r.w.runUntil([&] { return shown(r.w.gamePlay().GameLooseDialogue); }, 200));
  EXPECT_EQ(GameManager::Instance().PlayCount, 2) << "the level ended a second time";
}

TEST(Revive, AVideoClosedUnwatchedLeavesTheLossAsItWas) {
  ReviveWorld r;
  ASSERT_TRUE(r.w.runUntil([&] { return shown(r.w.gamePlay().GameLooseDialogue); }, 200));
  r.reviveButton().click();
  EXPECT_EQ(r.sdk->count("showRewardedVideo"), 1);
  Quorlin::Brisola::Brisola::OnRewardedVideoClosed.raise();
  r.w.frames(2);
  EXPECT_EQ(r.w.manager().healthCounter, 3);
  EXPECT_TRUE(r.w.runUntil([&] { return shown(r.w.gamePlay().GameLooseDialogue); }, 200));
  // The offer is over: a reward after the close gives nothing.
  r.watchToTheEnd();
  r.w.frames(2);
  EXPECT_EQ(r.w.manager().healthCounter, 3);
  EXPECT_TRUE(shown(r.w.gamePlay().GameLooseDialogue));
}
