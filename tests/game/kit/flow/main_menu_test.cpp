// Main menu, built from its panel template: the set-up's hiding rules, the ads per
// show, the share sheet and its alert, rating per store, the store lookup, the exit
// screen and the progress reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/app/launch_options.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/kit/flow/ovl_main_menu.hpp"
#include "game/kit/flow/shell_world.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/save_data.hpp"

namespace {

using Quorlin::Ovalon::GameStoreAccess;
using Quorlin::Ovalon::OVL_MainMenu;
using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::SaveData;
using Quorlin::Ovalon::Stage;
using Quorlin::Shared::Platforms;
using Quorlin::Shared::SharedUtils;
using shell_testing::ShellWorld;

// Builds the real menu panel from its template, presses its buttons by object name and reads the
// effects from the engine, the recorded platform services and the save file. The panel's set-up
// runs as soon as it is shown, so a test fills in the settings and adds the mediation controller
// before it calls MenuWorld::open. Everything that looks up a control works on the panel that open
// stored. Shares, alerts and review requests are collected in the world's services, where a test
// supplies the player's answer itself.
constexpr const char* kPanel = "Quorlin/Panels/MainMenu";
// The controls that the set-up may hide. Each case checks them all, so one hidden by mistake fails
// as surely as one left showing.
const char* const kControls[] = {"RateUs", "MoreGames", "Share", "Reset", "Facebook", "Youtube", "Instagram"};

// A mediation controller that is initialised and records what the menu asks of it.
struct RecordingBrisola : Quorlin::Brisola::Brisola {
  // Kept in call order, because the test compares the whole sequence and not just which calls were
  // made.
  std::vector<std::string> calls;
  // Counts as initialised from the start, so the menu's requests need no real ad set-up first.
  RecordingBrisola() { IsInitialized = true; }
  void ShowBanner() override { calls.push_back("ShowBanner"); }
  void ShowCrosspromoIcon() override { calls.push_back("ShowCrosspromoIcon"); }
  void HideCrosspromoIcon() override { calls.push_back("HideCrosspromoIcon"); }
  void ShowCrosspromoVideo() override { calls.push_back("ShowCrosspromoVideo"); }
  void HideCrosspromoVideo() override { calls.push_back("HideCrosspromoVideo"); }
};

struct MenuWorld : ShellWorld {
  MenuWorld() {
    // Real links by default; a case sets what it tests.
    settings().SocialMedia_Facebook = "https://facebook.example/perfectspot";
    // A link without the word "Not" keeps its button, so all three social buttons show unless a
    // test changes them.
    settings().SocialMedia_Youtube = "https://youtube.example/perfectspot";
    settings().SocialMedia_Instagram = "https://instagram.example/perfectspot";
    // The share sheet carries this link as well.
    settings().RateUs_Google = "https://play.example/perfectspot";
  }
  // Builds the panel (its set-up runs as it is shown) and lets one frame pass.
  OVL_MainMenu* open() {
    // Any error logged while the template is built fails the test, even if a panel comes out of
    // it.
    eng::LogCapture log;
    eng::SceneObject* root = eng::instantiateTemplate(*engine, registry, kPanel);
    for (const auto& l : log.lines()) EXPECT_NE(l.level, eng::LogLevel::Error) << l.text;
    // Callers assert on the result, since without a panel the look-ups below have nothing to
    // search.
    if (!root) return nullptr;
    frames(1);
    menuObject = root;
    return root->getComponent<OVL_MainMenu>();
  }
  eng::SceneObject* control(const std::string& id) const { return menuObject->findDescendant(id); }
  // Reads the object's own flag and not its parents', so a control inside a closed screen can
  // still count as shown. A name that is not found counts as not shown.
  bool shown(const std::string& id) const {
    eng::SceneObject* o = control(id);
    return o && o->activeSelf();
  }
  // The id may name a wrapper whose button sits on a child, so the search goes down from the
  // object. A failed ASSERT leaves only this function; the calling test goes on with the failure
  // recorded.
  void click(const std::string& id) {
    eng::SceneObject* o = control(id);
    ASSERT_NE(o, nullptr) << id;
    auto* b = o->getComponentInChildren<eng::Button>();
    ASSERT_NE(b, nullptr) << id;
    b->click();
  }
  eng::SceneObject* menuObject = nullptr;
};

TEST(MainMenu, TheSetUpHidesTheControlsTheProjectCannotOffer) {
  // The link rows pin down the rule: "Not" hides a button wherever it stands in the text and only
  // in this case. So "not available" keeps its button, while a link ending in "Nottingham" loses
  // it. UDP removes the rating, more-games and share controls, and production removes the reset.
  const struct {
    const char* name;
    std::string facebook, youtube, instagram;
    Platforms platform;
    Stage stage;
    std::set<std::string> hidden;
  } cases[] = {
      {"every link, Google, testing",
       "https://f.example",
       "https://y.example",
       "https://i.example",
       Platforms::Google,
       Stage::TESTING,
       {}},
      {"Facebook marked Not",
       "Not Available",
       "https://y.example",
       "https://i.example",
       Platforms::Google,
       Stage::TESTING,
       {"Facebook"}},
      {"lower-case not keeps the button",
       "not available",
       "https://y.example",
       "https://i.example",
       Platforms::Google,
       Stage::TESTING,
       {}},
      {"Not inside a link",
       "https://f.example",
       "https://y.example/Nottingham",
       "Not Fetched",
       Platforms::Apple,
       Stage::TESTING,
       {"Youtube", "Instagram"}},
      {"UDP store",
       "https://f.example",
       "https://y.example",
       "https://i.example",
       Platforms::UDP,
       Stage::TESTING,
       {"RateUs", "MoreGames", "Share"}},
      {"production build",
       "https://f.example",
       "https://y.example",
       "https://i.example",
       Platforms::Amazon,
       Stage::PRODUCTION,
       {"Reset"}},
      {"everything at once",
       "Not Available",
       "Not Available",
       "Not Available",
       Platforms::UDP,
       Stage::PRODUCTION,
       {"RateUs", "MoreGames", "Share", "Reset", "Facebook", "Youtube", "Instagram"}},
  };
  for (const auto& c : cases) {
    MenuWorld w;
    w.settings().SocialMedia_Facebook = c.facebook;
    w.settings().SocialMedia_Youtube = c.youtube;
    w.settings().SocialMedia_Instagram = c.instagram;
    w.settings().Platform = c.platform;
    w.settings().ProjectStage = c.stage;
    ASSERT_NE(w.open(), nullptr) << c.name;
    for (const char* id : kControls) EXPECT_EQ(w.shown(id), !c.hidden.count(id)) << c.name << ": " << id;
    // The store button and the closed settings screen do not depend on the settings, so they are
    // checked in every case.
    EXPECT_TRUE(w.shown("GameStore")) << c.name;
    EXPECT_FALSE(w.shown("SettingsScreen")) << c.name;
  }
}

TEST(MainMenu, EveryShowResetsTheTimeScaleHidesSettingsAndAsksForTheMenuAds) {
  MenuWorld w;
  w.settings().EnableAdvertisements = true;
  w.settings().EnableCrossPromo = true;
  w.settings().DefaultTimeScale = 1.0f;
  // Added before the menu opens, because the first show already asks for its ads.
  auto* ads = w.engine->createObject("Brisola")->addComponent<RecordingBrisola>();
  OVL_MainMenu* menu = w.open();
  ASSERT_NE(menu, nullptr);

  w.click("SettingsButton");
  EXPECT_TRUE(w.shown("SettingsScreen"));
  w.engine->time().timeScale = 0.01f;
  // Hiding and showing the panel again is what a return to the menu looks like to it.
  w.menuObject->setActive(false);
  w.menuObject->setActive(true);
  EXPECT_FLOAT_EQ(static_cast<float>(w.engine->time().timeScale), 1.0f);
  EXPECT_FALSE(w.shown("SettingsScreen"));

  const std::vector<std::string> show = {"ShowBanner", "ShowCrosspromoIcon", "ShowCrosspromoVideo"};
  // One show, one hide and a second show make 3 + 2 + 3 = 8 calls. Hiding takes back the icon and
  // the video but not the banner, so no call for the banner stands between the two shows.
  std::vector<std::string> expected = show;
  expected.insert(expected.end(), {"HideCrosspromoIcon", "HideCrosspromoVideo"});
  expected.insert(expected.end(), show.begin(), show.end());
  EXPECT_EQ(ads->calls, expected);
}

TEST(MainMenu, ShareCarriesTheGameAndItsLinkAndThanksOnlyWhenDone) {
  const struct {
    // Only a share known to be finished earns thanks; an unknown outcome is treated like a
    // cancelled one.
    platform::ShareResult result;
    bool thanked;
  } cases[] = {{platform::ShareResult::Done, true},
               {platform::ShareResult::Cancelled, false},
               {platform::ShareResult::Unknown, false}};
  for (const auto& c : cases) {
    MenuWorld w;
    ASSERT_NE(w.open(), nullptr);
    w.click("Share");
    ASSERT_EQ(w.services->shares.size(), 1u);
    const platform::ShareSheet& sheet = w.services->shares.front();
    EXPECT_EQ(sheet.texts, std::vector<std::string>{"Perfect Spot\n Get this game now , It is awesome !"});
    EXPECT_EQ(sheet.urls, std::vector<std::string>{"https://play.example/perfectspot"});
    // The sheet stays open until the test reports a result, and the alert depends on that result.
    ASSERT_TRUE(w.services->completeShare(c.result));
    ASSERT_EQ(w.services->alerts.size(), c.thanked ? 1u : 0u) << static_cast<int>(c.result);
    // Without an alert the list is empty, and front() on an empty vector is undefined.
    if (!c.thanked) continue;
    const platform::AlertDialog& alert = w.services->alerts.front();
    EXPECT_EQ(alert.title, "Share Successfull");
    EXPECT_EQ(alert.message, "Thank you for sharing our game.");
    EXPECT_TRUE(alert.buttons.empty());
    ASSERT_TRUE(alert.cancelButton);
    EXPECT_EQ(alert.cancelButton->label, "Ok");
    // The alert has no ordinary buttons, so index 0 reaches its cancel button.
    EXPECT_TRUE(w.services->pressAlertButton(0));
  }
}

TEST(MainMenu, RatingAsksForAReviewOnGoogleAndAppleOnly) {
  const struct {
    Platforms platform;
    int reviews;
  } cases[] = {{Platforms::Google, 1}, {Platforms::Apple, 1}, {Platforms::Amazon, 0}, {Platforms::UDP, 0}};
  for (const auto& c : cases) {
    MenuWorld w;
    w.settings().Platform = c.platform;
    w.settings().RateUs_Amazon = "Not Fetched";  // refused as a link: no browser opens in a test
    OVL_MainMenu* menu = w.open();
    ASSERT_NE(menu, nullptr);
    // Called directly and not through the button, because the UDP case hides that button.
    menu->RateGame();
    EXPECT_EQ(w.services->reviewRequests, c.reviews) << static_cast<int>(c.platform);
  }
}

struct FakeStore : eng::Component, GameStoreAccess {
  std::vector<bool> opened;
  void OpenStore(bool fromGamePlay) override { opened.push_back(fromGamePlay); }
};

TEST(MainMenu, TheStoreButtonOpensALivingStoreOrSaysThereIsNone) {
  MenuWorld w;
  // The kit's log line is written only while its logs are switched on.
  SharedUtils::EnableLogs = true;
  ASSERT_NE(w.open(), nullptr);
  {
    eng::LogCapture log;
    w.click("GameStore");
    EXPECT_TRUE(
        log.contains("OVL_StoreManager is not present in the scene or it is disabled: OpenGameStore()"));
  }
  // The store is added after the menu was built, so the second click succeeds only if the menu
  // looks for it at the click and not once at set-up.
  auto* store = w.engine->createObject("Store")->addComponent<FakeStore>();
  w.click("GameStore");
  // One entry, and it is false: the store was opened from the menu and not from the gameplay.
  EXPECT_EQ(store->opened, std::vector<bool>{false});
}

TEST(MainMenu, TheExitScreenOpensClosesAndQuits) {
  MenuWorld w;
  ASSERT_NE(w.open(), nullptr);
  EXPECT_FALSE(w.shown("ExitScreen"));
  w.click("ExitButton");
  EXPECT_TRUE(w.shown("ExitScreen"));
  w.click("ExitCancel");
  EXPECT_FALSE(w.shown("ExitScreen"));
  // Neither opening nor cancelling the question may ask the engine to quit; only the confirm
  // button does.
  EXPECT_FALSE(w.engine->quitRequested());
  w.click("ExitButton");
  w.click("ExitConfirm");
  EXPECT_TRUE(w.engine->quitRequested());
}

TEST(MainMenu, TheBackKeyTogglesTheExitScreenButLeavesTheSettingsScreenAlone) {
  MenuWorld w;
  eng::Input& input = eng::Input::install(*w.engine);
  ASSERT_NE(w.open(), nullptr);
  // Escape plays the part of the back key. Press and release get a frame each, so the menu sees
  // the key go down once and the next call counts as a new press.
  const auto pressBack = [&] {
    input.feed(eng::InputEvent::keyDown(eng::KeyCode::Escape));
    w.frames(1);
    input.feed(eng::InputEvent::keyUp(eng::KeyCode::Escape));
    w.frames(1);
  };
  pressBack();
  EXPECT_TRUE(w.shown("ExitScreen"));
  pressBack();
  EXPECT_FALSE(w.shown("ExitScreen"));
  // With the settings open the key must neither open the exit screen nor close the settings.
  w.click("SettingsButton");
  pressBack();
  EXPECT_FALSE(w.shown("ExitScreen")) << "no exit screen over the open settings";
  EXPECT_TRUE(w.shown("SettingsScreen"));
}

TEST(MainMenu, PlayAndCharactersSwapTheMenuPanelThroughTheSwitcher) {
  const struct {
    const char* button;
    const char* panel;
  } cases[] = {{"PlayButton", "GamePlay"}, {"PlayerSelectionButton", "PlayerSelection"}};
  for (const auto& c : cases) {
    MenuWorld w;
    ASSERT_NE(w.open(), nullptr);
    // Both panels start active. The controller's set-up turns them off and leaves the menu on,
    // which is the state the click then changes.
    eng::SceneObject* gameplay = w.engine->createObject("GamePlay");
    eng::SceneObject* selection = w.engine->createObject("PlayerSelection");
    {
      // As in the switcher's tests, the batch lets the panel fields be set before the set-up runs.
      eng::Engine::CreationBatch batch(*w.engine);
      auto* ui =
          w.engine->createObject("Interface")->addComponent<Quorlin::Ovalon::OVL_InterfaceController>();
      ui->MainMenu = w.menuObject;
      ui->GamePlay = gameplay;
      ui->PlayerSelection = selection;
    }
    w.frames(1);
    w.click(c.button);
    eng::SceneObject* target = std::string(c.panel) == "GamePlay" ? gameplay : selection;
    // The fade is on by default, so the swap comes some frames after the click. The menu's state
    // is tested too, since the target showing alone would not prove that the menu went away.
    EXPECT_TRUE(w.runUntil([&] { return target->activeSelf() && !w.menuObject->activeSelf(); }, 300))
        << c.button;
  }
}

TEST(MainMenu, ResetLeavesASaveFileWithTheDefaults) {
  MenuWorld w;
  ASSERT_NE(w.open(), nullptr);
  ASSERT_TRUE(SaveData::Instance);
  // Holding the old record keeps its address in use, so a different pointer after the reset really
  // means a new record.
  const std::shared_ptr<SaveData> before = SaveData::Instance;
  before->Level = 4;
  before->LevelDisplay = 9;
  before->Coins = 250;
  // The file must hold non-default values first, or the defaults found later would prove nothing.
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());

  w.click("Reset");
  w.click("ResetConfirm");  // the reset asks first
  ASSERT_TRUE(SaveData::Instance);
  EXPECT_NE(SaveData::Instance, before) << "the old record is dropped, not edited";
  EXPECT_FALSE(w.shown("ResetScreen"));
  // Reads the file itself, apart from the record in memory, so a reset that changed only the
  // memory would fail.
  const auto file = OVL_SaveSystem::Inspect(eng::DataFolder::path() / OVL_SaveSystem::kSaveFileName);
  ASSERT_EQ(file.state, OVL_SaveSystem::FileState::Ok);
  ASSERT_TRUE(file.record);
  EXPECT_EQ(file.record->Level, 0);
  // The defaults differ: the level counts from 0 and the displayed level from 1.
  EXPECT_EQ(file.record->LevelDisplay, 1);
  EXPECT_EQ(file.record->Coins, 0);
  EXPECT_EQ(SaveData::Instance->Level, 0);
}

// Deleting a player's progress with one tap would be a fault: the reset button
// only asks, and every way of answering no (the cancel button, the back key)
// leaves the record and the file as they were; a confirm with no question open
// deletes nothing either.
TEST(MainMenu, TheResetButtonOnlyAsksAndNoAnswerButYesDeletesAnything) {
  // None leaves the question open and unanswered; StrayConfirm confirms without the question
  // having been asked.
  enum class Answer { None, Cancel, BackKey, StrayConfirm };
  for (Answer answer : {Answer::None, Answer::Cancel, Answer::BackKey, Answer::StrayConfirm}) {
    MenuWorld w;
    eng::Input& input = eng::Input::install(*w.engine);
    OVL_MainMenu* menu = w.open();
    ASSERT_NE(menu, nullptr);
    const std::shared_ptr<SaveData> before = SaveData::Instance;
    ASSERT_TRUE(before);
    // Values that differ from the defaults, so that a deletion would be visible both in memory and
    // in the file.
    before->Level = 3;
    before->Coins = 250;
    before->Gems = 7;
    ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
    const int kind = static_cast<int>(answer);

    EXPECT_FALSE(w.shown("ResetScreen")) << kind;
    if (answer == Answer::StrayConfirm) {
      // Calls the handler directly, as its button sits on a screen that is closed at this point.
      menu->ConfirmReset();
    } else {
      w.click("Reset");
      EXPECT_TRUE(w.shown("ResetScreen")) << kind;
    }
    if (answer == Answer::Cancel) w.click("ResetCancel");
    if (answer == Answer::BackKey) {
      input.feed(eng::InputEvent::keyDown(eng::KeyCode::Escape));
      w.frames(1);
      input.feed(eng::InputEvent::keyUp(eng::KeyCode::Escape));
      w.frames(1);
      EXPECT_FALSE(w.shown("ExitScreen")) << "the back key answers the question, it opens no other";
    }
    // With no answer given, the question is still on the screen, so that case is left out.
    if (answer != Answer::None) EXPECT_FALSE(w.shown("ResetScreen")) << kind;
    // The same pointer means the record was not replaced, while the file checks below cover the
    // copy on disk.
    EXPECT_EQ(SaveData::Instance, before) << kind;
    const auto file = OVL_SaveSystem::Inspect(eng::DataFolder::path() / OVL_SaveSystem::kSaveFileName);
    ASSERT_EQ(file.state, OVL_SaveSystem::FileState::Ok) << kind;
    ASSERT_TRUE(file.record);
    EXPECT_EQ(file.record->Level, 3) << kind;
    EXPECT_EQ(file.record->Coins, 250) << kind;
    EXPECT_EQ(file.record->Gems, 7) << kind;
  }
}

// The rectangles of the buttons that show under `root`, as the last layout pass left them.
std::vector<std::pair<std::string, eng::UiRect>> shownButtons(eng::SceneObject* root) {
  std::vector<std::pair<std::string, eng::UiRect>> out;
  // A lambda cannot name itself, so the recursion goes through a std::function captured by
  // reference.
  std::function<void(eng::SceneObject*)> walk = [&](eng::SceneObject* o) {
    // A hidden object ends the walk for its whole branch, so buttons on a closed screen are left
    // out even though their own flags are on.
    if (!o->activeSelf()) return;
    auto* layout = o->getComponent<eng::UiLayout>();
    if (layout && o->getComponent<eng::Button>()) out.emplace_back(o->name, layout->screenRect());
    for (eng::SceneObject* child : o->children()) walk(child);
  };
  walk(root);
  return out;
}

// The comparisons are strict, so rectangles that only touch do not overlap: one from x 0 to 10 and
// one starting at x 10 fail the test 10 < 10.
bool overlap(const eng::UiRect& a, const eng::UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every shape of phone screen, both ways up: the menu's buttons all show inside the
// screen, none covers another, and the links along the bottom sit at even gaps.
TEST(MainMenu, TheButtonsFitEveryScreenWithoutOverlapAndTheLinksAreEvenlySpaced) {
  const glm::vec2 screens[] = {{1280, 720}, {1560, 720}, {1024, 768}, {720, 1280}, {720, 1560}, {768, 1024}};
  // Two sets of links on six screens make twelve worlds, each with a panel of its own.
  for (bool allLinks : {false, true}) {
    for (glm::vec2 screen : screens) {
      MenuWorld w;
      if (!allLinks) w.settings().SocialMedia_Facebook = "Not set";  // a hidden link leaves no gap
      eng::UiSystem& ui = eng::UiSystem::install(*w.engine);
      // The size is set before the panel is built and laid out, so the rectangles belong to this
      // screen.
      ui.setScreenSize(screen);
      ASSERT_NE(w.open(), nullptr);
      eng::UiDrawList list;
      // Called for its layout pass, which fills in the rectangles read below; the list itself is
      // not looked at.
      ui.buildDrawList(list);
      const std::string at = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) +
                             (allLinks ? " all links" : " no Facebook");
      const auto buttons = shownButtons(w.menuObject);
      // Guards the loops below, which would pass without checking anything if no buttons were
      // found.
      ASSERT_GE(buttons.size(), 10u) << at;
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& [name, r] = buttons[i];
        EXPECT_GT(r.width, 0) << at << " " << name;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.x && r.y + r.height <= screen.y)
            << at << " " << name << " runs off the screen";
        // Starting after i compares each pair once and never a button with itself.
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
          EXPECT_FALSE(overlap(r, buttons[j].second)) << at << " " << name << " covers " << buttons[j].first;
      }
      // The links: rows of equal gaps, each row centred on the screen.
      std::map<int, std::vector<eng::UiRect>> rows;
      // Links whose top edges round to the same whole number form one row, so 640.2 and 640.4
      // belong together. A narrow screen may therefore have several rows, and each is judged by
      // itself.
      for (const char* link : {"SettingsButton", "RateUsButton", "ShareButton", "MoreGamesButton",
                               "FacebookButton", "YoutubeButton", "InstagramButton"})
        for (const auto& [name, r] : buttons)
          if (name == link) rows[static_cast<int>(std::lround(r.y))].push_back(r);
      ASSERT_FALSE(rows.empty()) << at;
      for (auto& [y, row] : rows) {
        // The names above are in no promised screen order, and the gaps make sense only from left
        // to right.
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        // Compares the gap on either side of each inner link. Links 100 wide at x 0, 150 and 300
        // leave 50 on both sides of the middle one. A row of one or two links has no inner link
        // and is judged by its centring alone.
        for (std::size_t i = 1; i + 1 < row.size(); ++i)
          EXPECT_NEAR(row[i].x - (row[i - 1].x + row[i - 1].width), row[i + 1].x - (row[i].x + row[i].width),
                      0.01)
              << at << " uneven gaps in the row at y " << y;
        // The margins on both sides must match: on a screen 1280 wide, a row from 490 to 790
        // leaves 490 on each side.
        const float left = row.front().x, right = screen.x - (row.back().x + row.back().width);
        EXPECT_NEAR(left, right, 1.0) << at << " row at y " << y << " is not centred";
      }
    }
  }
}

// A menu authored without the question keeps the progress: the button says why.
TEST(MainMenu, WithoutAConfirmationScreenTheResetButtonDeletesNothing) {
  MenuWorld w;
  OVL_MainMenu* menu = w.open();
  ASSERT_NE(menu, nullptr);
  // Cleared after the set-up, so the click meets a menu that has nothing to ask with.
  menu->ResetScreen = nullptr;
  SaveData::Instance->Coins = 40;
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  SharedUtils::EnableLogs = true;
  eng::LogCapture log;
  w.click("Reset");
  // Logs are on for the click alone, as the flag is shared by the whole program.
  SharedUtils::EnableLogs = false;
  EXPECT_TRUE(log.contains("no ResetScreen")) << "a line says why nothing happened";
  const auto file = OVL_SaveSystem::Inspect(eng::DataFolder::path() / OVL_SaveSystem::kSaveFileName);
  ASSERT_TRUE(file.record);
  // The 40 coins saved before the click must still be in the file.
  EXPECT_EQ(file.record->Coins, 40);
}

}  // namespace

// The Privacy button reopens the consent dialogue of the mediation controller (whose
// consent step the menu's own ad request started).
TEST(MainMenu, ThePrivacyButtonReopensTheConsentDialogue) {
  MenuWorld w;
  eng::LaunchOptions offline;
  offline.offline = true;  // region unknown: the dialogue is made, and stays hidden
  // The options are global to the process, so they are set before the controller can read them and
  // put back to their defaults at the end.
  eng::LaunchOptions::setCurrent(offline);
  // The controller must exist before the menu opens, because the menu's ad request is what starts
  // the consent step and creates the dialogue.
  auto* mediation = w.engine->createObject("Brisola")->addComponent<Quorlin::Brisola::Brisola>();
  ASSERT_NE(w.open(), nullptr);
  w.frames(1);
  auto* privacy = mediation->_Privacy.get();
  ASSERT_NE(privacy, nullptr);
  ASSERT_NE(privacy->ConsentDialogue.get(), nullptr);
  EXPECT_FALSE(privacy->ConsentDialogue->activeSelf());
  // Shows that the hidden dialogue leaves the game at normal speed, so the slower scale after the
  // click comes from opening it.
  EXPECT_DOUBLE_EQ(w.engine->time().timeScale, 1.0);
  w.click("PrivacyButton");
  EXPECT_TRUE(privacy->ConsentDialogue->activeSelf());
  EXPECT_DOUBLE_EQ(w.engine->time().timeScale, Quorlin::Brisola::BSL_PrivacyConsent::kDialogueTimeScale);
  eng::LaunchOptions::setCurrent({});
}
