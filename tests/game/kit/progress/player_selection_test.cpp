// Character selection: the save entries a first opening and a grown list make, the
// coin purchase at and below the price, level-based locks and the unlocks a level
// advance records, the choose button, the step buttons at the ends of the list,
// unlocking switched off, and the ad count.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_components.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/kit/progress/ovl_player_selection.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/progress_components.hpp"
#include "game/puzzle/puzzle_world.hpp"
#include "platform/recording_native_services.hpp"

namespace {

using flow_testing::FlowWorld;
using Quorlin::Ovalon::GameManager;
using Quorlin::Ovalon::OVL_PlayerSelection;
using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::PlayerData;
using Quorlin::Ovalon::SaveData;
using Quorlin::Ovalon::Generic::ItemPurchaseTypes;
using Player = OVL_PlayerSelection::PlayerAttributes;

// Builds one list entry. PlayerObject stays unset here: the SelectionWorld constructor fills it
// with a preview, and the RecordLevelUnlocks table test works without one.
Player player(std::string name, ItemPurchaseTypes type, int price = 0, int level = 0) {
  Player p;
  p.PlayerName = std::move(name);
  // Reads p.PlayerName because name has already been moved from on the line before the last. For
  // "Bolt" the text becomes "How to get Bolt", which the tests compare literally.
  p.PlayerInfo = "How to get " + p.PlayerName;
  p.PurchaseType = type;
  p.VirtualItemPrice = price;
  p.LevelRequired = level;
  return p;
}

// Reduces the entries to their flags, so that one EXPECT_EQ compares both the length of the list
// and every unlock in it.
std::vector<bool> unlocks(const std::vector<PlayerData>& data) {
  std::vector<bool> out;
  for (const auto& d : data) out.push_back(d.isUnlocked);
  return out;
}

// The selection panel built in code, hidden until open(); alerts go to a recorder.
struct SelectionWorld {
  // The raw pointers below refer to objects made through this world's engine. This struct never
  // deletes them, and they must not be used once w is gone.
  FlowWorld w;
  platform::RecordingNativeServices* native = nullptr;
  eng::SceneObject* panel = nullptr;
  OVL_PlayerSelection* selection = nullptr;
  std::vector<eng::SceneObject*> previews;
  eng::Text *name = nullptr, *info = nullptr, *coins = nullptr, *price = nullptr;
  eng::Button *purchase = nullptr, *next = nullptr, *previous = nullptr, *choose = nullptr;
  eng::SceneObject* infoPanel = nullptr;

  // Takes the list by value because it is changed on the way: each entry receives its preview
  // object before the whole list is moved into the component.
  explicit SelectionWorld(std::vector<Player> players) {
    // The downcast relies on install() handing back the very object passed to it. The pointer is
    // kept so that tests can read the recorded alerts.
    native = static_cast<platform::RecordingNativeServices*>(
        &platform::NativeServices::install(*w.engine, std::make_unique<platform::RecordingNativeServices>()));
    eng::Engine& e = *w.engine;
    panel = e.createObject("PlayerSelection");
    // Hidden before the component is added, so that a test can still prepare the save, the
    // settings and AdCounter. The first opening happens only when open() or reopen() switches the
    // panel on.
    panel->setActive(false);
    auto child = [&](const char* n) {
      auto* o = e.createObject(n);
      o->setParent(panel, false);
      return o;
    };
    // The loop needs a reference, since a copy would lose the PlayerObject assignment. Previews
    // are pushed in list order, so position i in shown() is character i in Players.
    for (auto& p : players) {
      previews.push_back(child(p.PlayerName.c_str()));
      p.PlayerObject = previews.back();
    }
    name = child("Name")->addComponent<eng::Text>();
    infoPanel = child("Info");
    info = child("InfoText")->addComponent<eng::Text>();
    coins = child("Coins")->addComponent<eng::Text>();
    purchase = child("Purchase")->addComponent<eng::Button>();
    price = child("Price")->addComponent<eng::Text>();
    next = child("Next")->addComponent<eng::Button>();
    previous = child("Previous")->addComponent<eng::Button>();
    choose = child("Choose")->addComponent<eng::Button>();
    // The batch lives until the end of the constructor, so adding the component and all the
    // bindings after it fall inside its scope. Keep new bindings in here too.
    eng::Engine::CreationBatch batch(e);
    selection = panel->addComponent<OVL_PlayerSelection>();
    selection->Players = std::move(players);
    selection->PlayerName = name;
    selection->PlayerInfoObject = infoPanel;
    selection->PlayerInfoText = info;
    selection->CoinsAmount = coins;
    selection->PurchaseButton_Virtual = purchase;
    selection->PurchaseAmount_Virtual = price;
    selection->NextPlayer = next;
    selection->PreviousPlayer = previous;
    // Unlike the purchase and step controls, this field takes the button's scene object and not
    // the Button itself. The choose tests therefore look at whether that object is active.
    selection->ChoosePlayer = &choose->object();
  }

  // Makes the save on first use, so that a test can fill it before opening the panel. An existing
  // instance is returned as it is, not reset.
  SaveData& save() {
    if (!SaveData::Instance) SaveData::Instance = std::make_shared<SaveData>();
    return *SaveData::Instance;
  }
  void open() { panel->setActive(true); }
  // Switching off comes first so that switching on is a real change when the panel is already
  // open. On a panel that is still hidden this amounts to a plain first opening, which the ad test
  // counts as opening 1.
  void reopen() {
    panel->setActive(false);
    panel->setActive(true);
  }
  // Which previews are shown.
  std::vector<bool> shown() const {
    std::vector<bool> out;
    for (auto* p : previews) out.push_back(p->activeSelf());
    return out;
  }
  // The save file as written.
  std::optional<SaveData> saved() const {
    // Reads the file on each call and not SaveData::Instance, so comparing the two shows whether a
    // change in memory also reached the disk. The result is empty when no record could be read, so
    // tests assert it before using it.
    return OVL_SaveSystem::Inspect(w.data.path() / OVL_SaveSystem::kSaveFileName).record;
  }
};

TEST(PlayerSelection, FirstOpeningWithAnEmptySaveUnlocksOnlyTheFirstAndSavesIt) {
  SelectionWorld s({player("Rosa", ItemPurchaseTypes::None),
                    player("Bolt", ItemPurchaseTypes::VirtualItem, 100),
                    player("Cubo", ItemPurchaseTypes::LevelBased, 0, 3)});
  // Differs from the list size, so that the later check for 3 proves that opening the panel
  // overwrote it with the number of characters.
  s.w.settings().TotalPlayers = 7;
  s.open();

  EXPECT_EQ(unlocks(SaveData::Instance->PlayersData), (std::vector<bool>{true, false, false}));
  const auto file = s.saved();
  ASSERT_TRUE(file) << "the entries are written to the save file at once";
  EXPECT_EQ(unlocks(file->PlayersData), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(s.w.settings().TotalPlayers, 3);
  // The first character is shown, by name, and is already the chosen one.
  EXPECT_EQ(s.shown(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(s.name->text, "Rosa");
  EXPECT_FALSE(s.choose->object().activeSelf());
  EXPECT_FALSE(s.purchase->object().activeSelf());
  EXPECT_EQ(s.coins->text, "0");
}

// The saved flags are kept in place and only the missing tail is added. With two entries saved and
// four characters, two locked entries follow; with five saved and three characters, all five
// remain although TotalPlayers becomes 3.
TEST(PlayerSelection, ASavedListGrowsWithLockedEntriesAndIsNeverShortened) {
  const struct {
    const char* row;
    std::vector<bool> saved;
    int characters;
    std::vector<bool> expected;
  } cases[] = {
      {"two saved, four characters", {true, true}, 4, {true, true, false, false}},
      {"second bought, one more character", {true, false}, 3, {true, false, false}},
      {"five saved, three characters", {true, false, true, false, true}, 3, {true, false, true, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // All of these characters have a price, the first one included, so an unlocked flag in the
    // result can only come from the saved entries and not from a character's type.
    std::vector<Player> players;
    for (int i = 0; i < c.characters; ++i)
      players.push_back(player("P" + std::to_string(i), ItemPurchaseTypes::VirtualItem, 10));
    SelectionWorld s(std::move(players));
    // The entries have to be in place before open(), because opening is what extends the list and
    // writes the file.
    for (bool b : c.saved) s.save().PlayersData.emplace_back(b);
    s.open();
    EXPECT_EQ(unlocks(SaveData::Instance->PlayersData), c.expected);
    ASSERT_TRUE(s.saved());
    EXPECT_EQ(unlocks(s.saved()->PlayersData), c.expected);
    EXPECT_EQ(s.w.settings().TotalPlayers, c.characters);
  }
}

// The price itself is the boundary: 100 coins against a price of 100 succeed and leave 0, while 99
// fail and stay 99. A refused purchase must change neither the coins nor the entry.
TEST(PlayerSelection, BuyingACharacterForCoinsAtAndBelowItsPrice) {
  const struct {
    int coins;
    bool bought;
    int coinsAfter;
    const char* title;
    const char* message;
  } cases[] = {
      {100, true, 0, "Player Unlocked", "You have unlocked Bolt."},
      {99, false, 99, "Purchase Failed", "You need 100 coins to buy this item."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coins);
    // A new world for each case gives a new alert recorder, which is why the check for exactly one
    // alert holds in the second case as well.
    SelectionWorld s(
        {player("Rosa", ItemPurchaseTypes::None), player("Bolt", ItemPurchaseTypes::VirtualItem, 100)});
    s.save().Coins = c.coins;
    s.open();
    // Steps from Rosa to Bolt at index 1. The assertion after it stops the test if the step
    // failed, since everything below is about Bolt.
    s.next->click();
    ASSERT_EQ(s.name->text, "Bolt");
    // Locked: info and the price on a visible purchase button, no choose button.
    EXPECT_TRUE(s.purchase->object().activeSelf());
    EXPECT_EQ(s.price->text, "100");
    EXPECT_EQ(s.info->text, "How to get Bolt");
    EXPECT_TRUE(s.infoPanel->activeSelf());
    EXPECT_FALSE(s.choose->object().activeSelf());

    s.purchase->click();
    ASSERT_EQ(s.native->alerts.size(), 1u);
    // Refers into the recorder's list, which grows when the purchase button is clicked again
    // further down, so it is read only before that click.
    const auto& alert = s.native->alerts[0];
    EXPECT_EQ(alert.title, c.title);
    EXPECT_EQ(alert.message, c.message);
    // The alert has no buttons besides the cancel one, which carries the "Ok" label.
    EXPECT_TRUE(alert.buttons.empty());
    ASSERT_TRUE(alert.cancelButton);
    EXPECT_EQ(alert.cancelButton->label, "Ok");

    EXPECT_EQ(SaveData::Instance->Coins, c.coinsAfter);
    // Index 1 exists because opening the panel has already extended the empty list to both
    // characters.
    EXPECT_EQ(SaveData::Instance->PlayersData[1].isUnlocked, c.bought);
    ASSERT_TRUE(s.saved());
    EXPECT_EQ(s.saved()->Coins, c.coinsAfter);
    EXPECT_EQ(s.saved()->PlayersData[1].isUnlocked, c.bought);
    EXPECT_EQ(s.coins->text, std::to_string(c.coinsAfter));
    // The refresh after the alert: a bought character can be chosen, no longer bought.
    EXPECT_EQ(s.purchase->object().activeSelf(), !c.bought);
    EXPECT_EQ(s.choose->object().activeSelf(), c.bought);

    // The purchase button's handler is replaced on each refresh, never stacked.
    s.next->click();
    // Starting at index 1 of two characters, the four clicks lead over 1, 0, 0 and back to 1. The
    // panel has then refreshed on Bolt again, so a handler added on top of the old one would raise
    // more than one alert on the next click.
    s.previous->click();
    s.previous->click();
    s.next->click();
    // Only the refused case can try again: after a successful purchase the button is hidden.
    if (!c.bought) {
      s.purchase->click();
      EXPECT_EQ(s.native->alerts.size(), 2u) << "one click, one alert";
    }
  }
}

TEST(PlayerSelection, LevelBasedCharacterUnlocksAtItsLevelWithoutAPurchaseButton) {
  SelectionWorld s(
      {player("Rosa", ItemPurchaseTypes::None), player("Cubo", ItemPurchaseTypes::LevelBased, 0, 3)});
  // One below the required level of 3, so Cubo is locked. Its info text is shown but the purchase
  // button is not, because coins cannot unlock this type.
  s.save().Level = 2;
  s.open();
  s.next->click();
  EXPECT_EQ(s.name->text, "Cubo");
  EXPECT_EQ(s.info->text, "How to get Cubo");
  EXPECT_TRUE(s.infoPanel->activeSelf());
  EXPECT_FALSE(s.purchase->object().activeSelf());
  EXPECT_FALSE(s.choose->object().activeSelf());

  // Reaching exactly the required level is enough. The change alone is not expected to update the
  // open panel; the reopening after it does that.
  SaveData::Instance->Level = 3;
  s.reopen();
  EXPECT_EQ(s.name->text, "Cubo") << "the shown character is kept while the panel lives";
  EXPECT_TRUE(s.choose->object().activeSelf());
  EXPECT_FALSE(s.infoPanel->activeSelf()) << "nothing to tell about an unlocked character";
  EXPECT_FALSE(s.purchase->object().activeSelf());
}

// The save's Level turns random after the fifth level, so an unlock by level is
// kept in PlayersData, the way a purchase is: made at the level that reaches it,
// never undone, and only for level-based characters.
TEST(PlayerSelection, ReachingALevelRecordsTheUnlockOfItsLevelBasedCharacters) {
  const std::vector<Player> players = {player("Rosa", ItemPurchaseTypes::None),
                                       player("Bolt", ItemPurchaseTypes::VirtualItem, 100),
                                       player("Cubo", ItemPurchaseTypes::LevelBased, 0, 3),
                                       player("Zed", ItemPurchaseTypes::LevelBased, 0, 5)};
  const struct Case {
    const char* what;
    // Passed to the call as an argument; the Level field of the save is left alone in this test.
    // Level 3 reaches Cubo but not Zed, which needs 5, so an empty list becomes true, false, true,
    // false, with Rosa open as the first character and Bolt still to be bought.
    std::int32_t level;
    std::vector<bool> before, after;
    // The expected return value: true only if the call altered the entries. At level 2 with an
    // empty list it is false and the list stays empty, so the default entries are not made on
    // their own.
    bool changed;
  } cases[] = {
      {"below every required level: no entries made", 2, {}, {}, false},
      {"a fresh list is made as the panel makes it", 3, {}, {true, false, true, false}, true},
      {"the next level-based one joins", 5, {true, false, true, false}, {true, false, true, true}, true},
      {"nothing left to record", 9, {true, true, true, true}, {true, true, true, true}, false},
      {"an older, shorter list grows", 3, {true, false}, {true, false, true, false}, true},
      {"a longer list is kept whole",
       3,
       {true, false, false, false, false},
       {true, false, true, false, false},
       true},
      {"a bought character stays bought", 0, {true, true, false, false}, {true, true, false, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A local save, so the rows cannot affect each other and no world, panel or file is needed.
    SaveData save;
    for (bool b : c.before) save.PlayersData.emplace_back(b);
    EXPECT_EQ(OVL_PlayerSelection::RecordLevelUnlocks(players, save, c.level), c.changed);
    EXPECT_EQ(unlocks(save.PlayersData), c.after);
  }
}

TEST(PlayerSelection, ACharacterUnlockedByLevelStaysUnlockedWhenTheLevelDropsAgain) {
  SelectionWorld s(
      {player("Rosa", ItemPurchaseTypes::None), player("Cubo", ItemPurchaseTypes::LevelBased, 0, 3)});
  s.save().Level = 3;
  // The level advance finds the panel although it was never opened.
  EXPECT_TRUE(OVL_PlayerSelection::RecordLevelUnlocks(*s.w.engine, s.save(), s.save().Level));
  // The list was empty, so the call made it as well: Rosa is unlocked as the first character and
  // Cubo by level 3.
  EXPECT_EQ(unlocks(s.save().PlayersData), (std::vector<bool>{true, true}));
  // Level 1 is below the 3 that Cubo requires, so from here on only the recorded entry can keep it
  // unlocked.
  s.save().Level = 1;  // the random level after the fifth
  s.open();
  s.next->click();
  EXPECT_EQ(s.name->text, "Cubo");
  EXPECT_TRUE(s.choose->object().activeSelf()) << "unlocked by the level reached before";
  EXPECT_FALSE(s.infoPanel->activeSelf());
}

TEST(PlayerSelection, ChoosingSetsTheGameCharacterAndHidesTheChooseButton) {
  SelectionWorld s({player("Rosa", ItemPurchaseTypes::None), player("Bolt", ItemPurchaseTypes::CurrencyItem),
                    player("Cubo", ItemPurchaseTypes::None)});
  s.open();
  EXPECT_FALSE(s.previous->interactable);
  EXPECT_TRUE(s.next->interactable);
  s.next->click();
  EXPECT_EQ(s.shown(), (std::vector<bool>{false, true, false}));
  // Bolt is a CurrencyItem that nobody unlocked in the save, and still it can be chosen: this type
  // is not held back by a lock.
  EXPECT_TRUE(s.choose->object().activeSelf());
  s.choose->click();
  // Two indexes are in play: currentPlayer in the panel is the character shown, and CurrentPlayer
  // in the game manager is the one chosen. Stepping moves the first and only the choose button
  // sets the second; the button is hidden while both agree.
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 1);
  EXPECT_FALSE(s.choose->object().activeSelf());

  s.next->click();
  EXPECT_TRUE(s.choose->object().activeSelf()) << "another unlocked character can be chosen";
  EXPECT_FALSE(s.next->interactable) << "at the end of the list";
  EXPECT_TRUE(s.previous->interactable);
  s.previous->click();
  EXPECT_FALSE(s.choose->object().activeSelf()) << "back on the chosen one";
}

TEST(PlayerSelection, ASingleCharacterCannotStepEitherWay) {
  SelectionWorld s({player("Rosa", ItemPurchaseTypes::None)});
  s.open();
  EXPECT_FALSE(s.previous->interactable);
  EXPECT_FALSE(s.next->interactable);
  s.selection->SelectNext();  // called directly, as a script would
  // A direct call does not pass through the disabled button, so SelectNext itself has to keep the
  // index inside the list.
  EXPECT_EQ(s.selection->currentPlayer, 0);
  EXPECT_EQ(s.name->text, "Rosa");
}

TEST(PlayerSelection, WithoutLockingEveryCharacterCanBeChosenWithinTheList) {
  SelectionWorld s({player("Rosa", ItemPurchaseTypes::None),
                    player("Bolt", ItemPurchaseTypes::VirtualItem, 100),
                    player("Cubo", ItemPurchaseTypes::LevelBased, 0, 9)});
  // Set before opening. Bolt's price and Cubo's level 9 are both unmet in this test, so their
  // choose buttons can only come from locking being switched off.
  s.w.settings().LockPlayers = false;
  s.open();
  s.next->click();
  EXPECT_TRUE(s.choose->object().activeSelf()) << "a locked-by-price character is playable";
  EXPECT_FALSE(s.purchase->object().activeSelf());
  s.next->click();
  EXPECT_TRUE(s.choose->object().activeSelf());
  EXPECT_FALSE(s.next->interactable);
  // Already at the last index, 2. Without the limit these two calls would lead to 4, past the end
  // of Players.
  s.selection->SelectNext();
  s.selection->SelectNext();
  EXPECT_EQ(s.selection->currentPlayer, 2) << "kept inside the list";
  EXPECT_EQ(s.shown(), (std::vector<bool>{false, false, true}));
  s.choose->click();
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 2);
}

// Records the interstitials the placement facade asks for.
struct CountingBrisola : Quorlin::Brisola::Brisola {
  int interstitials = 0;
  // Counts the request without showing anything, so the test can tell from the number alone
  // whether an opening asked for an ad.
  bool ShowInterstitial() override {
    ++interstitials;
    return true;
  }
};

TEST(PlayerSelection, AdsComeOnTheFirstOpeningThenEveryAdCounterOpenings) {
  // The ad openings are 1, 1 + AdCounter, 1 + 2 * AdCounter and so on: with a counter of 3 that
  // gives 1, 4 and 7 out of seven.
  const struct {
    int adCounter;
    std::vector<int> adOpenings;  // 1-based, of seven openings
  } cases[] = {
      {3, {1, 4, 7}},
      {2, {1, 3, 5, 7}},
      {1, {1, 2, 3, 4, 5, 6, 7}},  // an interval of one is every opening, not only the first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adCounter);
    SelectionWorld s({player("Rosa", ItemPurchaseTypes::None)});
    // The ad needs the whole chain set up before the first opening: ads enabled, a placement that
    // sends this panel to the network type, and an initialized network component in the same
    // engine.
    s.w.settings().EnableAdvertisements = true;
    s.w.settings().AdPlacement = {
        {true, Quorlin::Shared::PlacementNames::PlayerSelection, Quorlin::Shared::PlacementTypes::Network}};
    auto* bsl = s.w.engine->createObject("Brisola")->addComponent<CountingBrisola>();
    bsl->IsInitialized = true;
    s.selection->AdCounter = c.adCounter;
    std::vector<int> adOpenings;
    for (int opening = 1; opening <= 7; ++opening) {
      // Comparing the count before and after ties an ad to this one opening. The panel starts
      // hidden, so the first pass is a true first opening.
      const int before = bsl->interstitials;
      s.reopen();
      if (bsl->interstitials > before) adOpenings.push_back(opening);
    }
    EXPECT_EQ(adOpenings, c.adOpenings);
  }
}

// The characters as authored: at least three, each its own preview object, with
// bodies that differ in shape and colour, and every control of the panel bound.
TEST(PlayerSelection, TheAuthoredPanelHasDistinctCharactersAndItsControls) {
  FlowWorld w;
  Quorlin::Ovalon::registerPlayerSelectionComponents(w.registry);
  eng::registerRenderComponents(w.registry);
  // The root is static and outlives w, so the test empties it again on its last line.
  eng::Resources::setRoot(std::filesystem::path(PS_SOURCE_DIR) / "resources");
  platform::NativeServices::install(*w.engine, std::make_unique<platform::RecordingNativeServices>());
  // Must exist before the template is instantiated, so that lines logged while loading it are
  // caught along with those from opening the panel.
  eng::LogCapture log;
  eng::SceneObject* panel = eng::instantiateTemplate(*w.engine, w.registry, "Quorlin/Panels/PlayerSelection");
  ASSERT_NE(panel, nullptr);
  auto* selection = panel->getComponent<OVL_PlayerSelection>();
  ASSERT_NE(selection, nullptr);
  EXPECT_FALSE(panel->activeSelf()) << "the interface controller shows it";
  panel->setActive(true);
  for (const auto& line : log.lines())
    if (line.text.find("error") != std::string::npos || line.text.find("field") != std::string::npos)
      ADD_FAILURE() << "logged: " << line.text;

  ASSERT_GE(selection->Players.size(), 3u);
  EXPECT_TRUE(selection->PlayerName && selection->CoinsAmount && selection->PurchaseButton_Virtual &&
              selection->PurchaseAmount_Virtual && selection->NextPlayer && selection->PreviousPlayer &&
              selection->ChoosePlayer && selection->PlayerInfoObject && selection->PlayerInfoText &&
              selection->BackControl);
  // Sets drop duplicates, so a size equal to the number of characters proves that all differ. If
  // two of three shared shape and colour, looks would hold 2 entries.
  std::set<std::string> looks;
  std::set<eng::SceneObject*> objects;
  for (const auto& p : selection->Players) {
    SCOPED_TRACE(p.PlayerName);
    ASSERT_TRUE(p.PlayerObject);
    objects.insert(p.PlayerObject.get());
    // The body (first mesh): its shape and colour.
    auto* body = p.PlayerObject->getComponentInChildren<eng::MeshRenderer>(true);
    ASSERT_TRUE(body && body->mesh && body->material);
    const glm::vec4 c = body->material->colour;
    // The key is the mesh name plus red, green and blue. Alpha is left out, so bodies that differ
    // only in transparency count as the same look.
    looks.insert(body->mesh->name + " " + std::to_string(c.r) + " " + std::to_string(c.g) + " " +
                 std::to_string(c.b));
    if (p.PurchaseType != ItemPurchaseTypes::None && p.PurchaseType != ItemPurchaseTypes::CurrencyItem) {
      EXPECT_FALSE(p.PlayerInfo.empty()) << "a locked character tells how to unlock it";
    }
  }
  EXPECT_EQ(objects.size(), selection->Players.size());
  EXPECT_EQ(looks.size(), selection->Players.size()) << "every character looks different";
  EXPECT_EQ(selection->Players[0].PurchaseType, ItemPurchaseTypes::None) << "the first is free";
  EXPECT_TRUE(selection->Players[0].PlayerObject->activeSelf());
  EXPECT_FALSE(selection->Players[1].PlayerObject->activeSelf());
  EXPECT_EQ(selection->PlayerName->text, selection->Players[0].PlayerName);
  eng::Resources::setRoot({});
}

// The whole way through the real gameplay scene, by taps: open the selection from
// the menu, buy the second character, use it, go back and play; the gameplay view
// then shows that character and no other.
TEST(PlayerSelection, TheCharacterBoughtAndChosenIsTheOneShownInPlay) {
  // The callback prepares the save. The 130 coins pay for the second authored character and must
  // leave 30, so the check below also fixes its price at 100.
  puzzle_testing::PuzzleWorld w([](SaveData& save) { save.Coins = 130; });
  platform::NativeServices::install(*w.engine, std::make_unique<platform::RecordingNativeServices>());
  // Taps the centre of a control: a rect at x 100 with width 40 is hit at 120. A failed ASSERT
  // here returns only from the lambda, so the test itself goes on to its next step.
  auto tap = [&](const char* name) {
    eng::SceneObject* o = w.engine->findObject(name);
    ASSERT_NE(o, nullptr) << name << " is not shown";
    // Runs a frame before the rect is read, so that a control which has just appeared is laid out
    // first.
    w.frames(1);
    const auto& r = o->getComponent<eng::UiLayout>()->screenRect();
    w.tapAt({r.x + r.width / 2, r.y + r.height / 2});
  };
  tap("PlayerSelectionButton");
  auto* selection = w.engine->findFirst<OVL_PlayerSelection>();
  ASSERT_NE(selection, nullptr) << "the selection panel is open";
  tap("NextPlayer");
  ASSERT_EQ(selection->currentPlayer, 1);
  tap("PurchaseButton");
  auto* sfx = Quorlin::Ovalon::OVL_SFXController::Instance();
  ASSERT_NE(sfx, nullptr);
  EXPECT_EQ(sfx->SFXAudioSource->playingClip(), sfx->VirtualItemPurchase) << "the purchase sound";
  EXPECT_EQ(SaveData::Instance->Coins, 30);
  EXPECT_TRUE(SaveData::Instance->PlayersData.at(1).isUnlocked);
  tap("ChooseButton");
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 1);
  tap("SelectionBack");
  EXPECT_FALSE(w.engine->findFirst<OVL_PlayerSelection>()) << "back on the menu";
  w.pressPlay();
  w.frames(5);

  auto& players = w.gamePlay().Players;
  // The panel is read again after the way back to the menu, so leaving it must hide the panel and
  // not destroy it.
  ASSERT_EQ(players.size(), selection->Players.size()) << "one gameplay character per selectable one";
  for (std::size_t i = 0; i < players.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(players[i].PlayerObject);
    EXPECT_EQ(players[i].PlayerObject->activeInHierarchy(), i == 1);
  }
  // The current character must be the very object in the list, not merely one that looks the same.
  EXPECT_EQ(w.gamePlay().currentPlayerObj.get(), players[1].PlayerObject.get());
}

// Through the real scene: the level advance of a player who never opened the
// selection records the authored level-based character in the save file, and it
// is still unlocked after the levels turn random and the index falls below it.
TEST(PlayerSelection, TheLevelAdvanceKeepsTheAuthoredLevelCharacterUnlockedPastTheFifthLevel) {
  puzzle_testing::PuzzleWorld w([](SaveData& save) { save.Level = 2; });
  platform::NativeServices::install(*w.engine, std::make_unique<platform::RecordingNativeServices>());
  // The argument includes inactive objects, which is needed because the panel is still hidden at
  // this point.
  const auto panels = w.engine->findAll<OVL_PlayerSelection>(true);
  ASSERT_EQ(panels.size(), 1u);
  // Zero doubles as "none found", which works because the first authored character is free and so
  // never the level-based one. With several level-based characters the last would be used.
  std::size_t levelBased = 0;
  std::int32_t required = 0;
  for (std::size_t i = 0; i < panels[0]->Players.size(); ++i)
    if (panels[0]->Players[i].PurchaseType == ItemPurchaseTypes::LevelBased) {
      levelBased = i;
      required = panels[0]->Players[i].LevelRequired;
    }
  ASSERT_GT(levelBased, 0u) << "the authored characters have a level-based one";
  ASSERT_EQ(required, 3) << "this test climbs from level index 2";
  ASSERT_TRUE(SaveData::Instance->PlayersData.empty()) << "the selection was never opened";

  w.manager().loadNextLevel();
  w.frames(1);
  auto saved = OVL_SaveSystem::Inspect(w.data.path() / OVL_SaveSystem::kSaveFileName);
  ASSERT_EQ(saved.state, OVL_SaveSystem::FileState::Ok);
  ASSERT_EQ(saved.record->Level, 3);
  // Checked before the entries are indexed below. The advance must have made the list itself, as
  // it was empty until now.
  ASSERT_GT(saved.record->PlayersData.size(), levelBased);
  EXPECT_TRUE(saved.record->PlayersData[levelBased].isUnlocked);
  EXPECT_TRUE(saved.record->PlayersData[0].isUnlocked);
  // Starts at 1 because the first character has just been checked as unlocked. All others except
  // the level-based one must stay locked.
  for (std::size_t i = 1; i < saved.record->PlayersData.size(); ++i) {
    if (i != levelBased) {
      EXPECT_FALSE(saved.record->PlayersData[i].isUnlocked) << i;
    }
  }

  // Past the fifth level until the random index lands below the required one.
  for (std::uint64_t seed = 1; seed <= 60 && SaveData::Instance->Level >= required; ++seed) {
    // Set back on each pass so that every advance goes beyond the fifth level, where the next
    // index is drawn at random. Fixed seeds make the draws repeatable, and the loop stops at the
    // first index below 3.
    SaveData::Instance->Level = 4;
    eng::rng().seed(seed);
    w.manager().loadNextLevel();
    w.frames(1);
  }
  // Fails if none of the 60 seeds gave a low index, since the checks after it would then prove
  // nothing.
  ASSERT_LT(SaveData::Instance->Level, required);
  saved = OVL_SaveSystem::Inspect(w.data.path() / OVL_SaveSystem::kSaveFileName);
  ASSERT_EQ(saved.state, OVL_SaveSystem::FileState::Ok);
  EXPECT_TRUE(saved.record->PlayersData.at(levelBased).isUnlocked);

  auto tap = [&](const char* name) {
    eng::SceneObject* o = w.engine->findObject(name);
    ASSERT_NE(o, nullptr) << name << " is not shown";
    w.frames(1);
    const auto& r = o->getComponent<eng::UiLayout>()->screenRect();
    w.tapAt({r.x + r.width / 2, r.y + r.height / 2});
  };
  tap("PlayerSelectionButton");
  auto* selection = w.engine->findFirst<OVL_PlayerSelection>();
  ASSERT_NE(selection, nullptr) << "the selection panel is open";
  // The panel opens on index 0, so levelBased taps lead exactly to that character.
  for (std::size_t i = 0; i < levelBased; ++i) tap("NextPlayer");
  ASSERT_EQ(selection->currentPlayer, static_cast<std::int32_t>(levelBased));
  w.frames(1);
  EXPECT_NE(w.engine->findObject("ChooseButton"), nullptr) << "the character can be chosen";
  // A hidden object is not found by name, so null here means that the purchase button is not shown
  // for the unlocked character.
  EXPECT_EQ(w.engine->findObject("PurchaseButton"), nullptr);
}

}  // namespace
