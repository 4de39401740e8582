// Virtual store: buying at the exact balance and one short in either currency, a
// cancelled confirmation, the time scale on open and close, buttons built once, one
// store across scene loads, and the authored store panel with its items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/resources.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/kit/flow/ovl_main_menu.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/ovl_store_manager.hpp"
#include "game/kit/progress/progress_components.hpp"
#include "game/puzzle/puzzle_world.hpp"
#include "platform/recording_native_services.hpp"

namespace {

using flow_testing::FlowWorld;
using Quorlin::Ovalon::CurrencyData;
using Quorlin::Ovalon::GameStoreAccess;
using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::OVL_StoreButton;
using Quorlin::Ovalon::OVL_StoreManager;
using Quorlin::Ovalon::SaveData;
using Quorlin::Ovalon::VirtualItem;
using Quorlin::Ovalon::Generic::CurrencyTypes;

// Each value under UIReferences is the id of a child further down, so an id and its reference must
// change together. The Button sits on the same object as OVL_StoreButton because itemButton()
// looks for it there.
constexpr const char* kButtonTemplate = R"({
  "name": "ItemButton",
  "components": [{"type": "Image"}, {"type": "Button"},
                 {"type": "OVL_StoreButton", "fields": {"UIReferences": {"Name": "name", "Icon": "icon", "Price": "price"}}}],
  "children": [{"id": "name", "components": [{"type": "Text"}]},
               {"id": "icon", "components": [{"type": "Image"}]},
               {"id": "price", "components": [{"type": "Text"}]}]})";

// The first currency amount is the price taken from the player, the second is what the purchase
// adds; swapping them still compiles, as both have the same type.
VirtualItem item(std::string name, CurrencyData pay, CurrencyData give) {
  VirtualItem v;
  v.Name = std::move(name);
  v.ItemToUse = pay;
  v.ItemToGive = give;
  return v;
}

// A store made in code in `scene` (the active one by default).
OVL_StoreManager* makeStore(eng::Engine& e, eng::Scene* scene = nullptr) {
  auto* root = e.createObject("Store", scene);
  auto* panel = e.createObject("StorePanel", scene);
  panel->setParent(root, false);
  auto* container = e.createObject("Items", scene);
  container->setParent(panel, false);
  auto* coins = e.createObject("Coins", scene);
  coins->setParent(panel, false);
  auto* gems = e.createObject("Gems", scene);
  gems->setParent(panel, false);
  // The batch lives until the function returns, so it spans adding the component and every field
  // assignment below it. Keep it declared before addComponent.
  eng::Engine::CreationBatch batch(e);
  auto* store = root->addComponent<OVL_StoreManager>();
  // The two items mirror each other, one paid in coins and one in gems, and the tests pick them by
  // index: 0 is Gem Pouch, 1 is Coin Pile. Reordering them or changing an amount breaks the
  // expected balances and messages.
  store->VirtualItems = {item("Gem Pouch", {CurrencyTypes::Coins, 50}, {CurrencyTypes::Gems, 5}),
                         item("Coin Pile", {CurrencyTypes::Gems, 5}, {CurrencyTypes::Coins, 60})};
  store->VirtualButtonTemplate = {"test/ItemButton", nlohmann::json::parse(kButtonTemplate)};
  store->VirtualButtonContainer = container;
  store->StorePanel = panel;
  store->Coins = coins->addComponent<eng::Text>();
  store->Gems = gems->addComponent<eng::Text>();
  return store;
}

// Gives each test its own engine, recorded alerts and save record. The two raw pointers own
// nothing: the services were handed over to install() and the store is a component of an object in
// the engine, so neither may be used after w is gone.
struct StoreWorld {
  FlowWorld w;
  platform::RecordingNativeServices* native = nullptr;
  OVL_StoreManager* store = nullptr;

  StoreWorld() {
    // The button template names OVL_StoreButton by its type string, so the type is registered
    // before the first opening builds any button.
    Quorlin::Ovalon::registerStoreComponents(w.registry);
    // The downcast relies on install() handing back the very object passed to it, which is the
    // recording one made on the next line.
    native = static_cast<platform::RecordingNativeServices*>(
        &platform::NativeServices::install(*w.engine, std::make_unique<platform::RecordingNativeServices>()));
    // The record is reached through a static, so a new one is put in place to keep balances of an
    // earlier test out. The tests count on it starting with no coins and no gems.
    SaveData::Instance = std::make_shared<SaveData>();
    store = makeStore(*w.engine);
  }
  SaveData& save() { return *SaveData::Instance; }
  // Reads the save file again on each call instead of the record in memory, so a test can tell a
  // balance that was written from one that only changed in memory. Empty when the file yields no
  // record.
  std::optional<SaveData> saved() const {
    return OVL_SaveSystem::Inspect(w.data.path() / OVL_SaveSystem::kSaveFileName).record;
  }
  // Valid only after OpenStore, which fills VirtualButtons on the first opening; before that, at()
  // throws.
  eng::Button& itemButton(std::size_t i) {
    return *store->VirtualButtons.at(i)->object().getComponent<eng::Button>();
  }
  // Counts the objects under the container, not the entries of VirtualButtons, so a second set of
  // cards would show even if the list itself had been replaced.
  std::size_t builtButtons() const { return store->VirtualButtonContainer->children().size(); }
};

TEST(Store, BuyingAtTheExactBalanceAndOneShortInEitherCurrency) {
  // On refused rows the balances after equal those before, and purchased is null because only the
  // branch for a sufficient balance reads it.
  const struct {
    const char* row;
    std::size_t itemIndex;
    int coins, gems;
    bool enough;
    const char* prompt;  // confirmation message, or the shortage message
    const char* purchased;
    int coinsAfter, gemsAfter;
  } cases[] = {
      {"50 coins for gems, exactly 50", 0, 50, 3, true, "Do you want to buy Gem Pouch for 50 Coins?",
       "Gem Pouch has been purchased and 5 Gems have been added to your inventory.", 0, 8},
      {"50 coins for gems, 49", 0, 49, 3, false, "You don't have enough Coins.", nullptr, 49, 3},
      {"5 gems for coins, exactly 5", 1, 7, 5, true, "Do you want to buy Coin Pile for 5 Gems?",
       "Coin Pile has been purchased and 60 Coins have been added to your inventory.", 67, 0},
      {"5 gems for coins, 4", 1, 900, 4, false, "You don't have enough Gems.", nullptr, 900, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // A new world for each row means the alert list starts empty and no save file is left from the
    // row before, which the exact alert counts and the check for nothing written depend on.
    StoreWorld s;
    // Balances go in before opening, since the labels are compared with them straight after it.
    s.save().Coins = c.coins;
    s.save().Gems = c.gems;
    s.store->OpenStore(false);
    EXPECT_EQ(s.store->Coins->text, std::to_string(c.coins));
    EXPECT_EQ(s.store->Gems->text, std::to_string(c.gems));

    s.itemButton(c.itemIndex).click();
    ASSERT_EQ(s.native->alerts.size(), 1u);
    const auto& prompt = s.native->alerts[0];
    EXPECT_EQ(prompt.message, c.prompt);
    // Both kinds of alert carry a cancel button; this stops the test before the label checks below
    // dereference an empty one.
    ASSERT_TRUE(prompt.cancelButton);
    if (c.enough) {
      EXPECT_EQ(prompt.title, "Confirm your purchase");
      ASSERT_EQ(prompt.buttons.size(), 1u);
      EXPECT_EQ(prompt.buttons[0].label, "Purchase");
      EXPECT_EQ(prompt.cancelButton->label, "Cancel");
      EXPECT_EQ(SaveData::Instance->Coins, c.coins) << "nothing moves before the confirmation";
      // Index 0 is "Purchase". The exchange, the save and the second alert all happen within this
      // call, as no frame is run before they are checked.
      ASSERT_TRUE(s.native->pressAlertButton(0));
      ASSERT_EQ(s.native->alerts.size(), 2u);
      EXPECT_EQ(s.native->alerts[1].title, "Item Purchased");
      EXPECT_EQ(s.native->alerts[1].message, c.purchased);
      EXPECT_EQ(s.native->alerts[1].cancelButton->label, "Ok");
      // The file must hold the result as well as the record. In the first row 50 - 50 leaves 0
      // coins and 3 + 5 gives 8 gems.
      ASSERT_TRUE(s.saved());
      EXPECT_EQ(s.saved()->Coins, c.coinsAfter);
      EXPECT_EQ(s.saved()->Gems, c.gemsAfter);
    } else {
      EXPECT_EQ(prompt.title, "Uhh Ohh !");
      EXPECT_TRUE(prompt.buttons.empty());
      EXPECT_EQ(prompt.cancelButton->label, "Ok");
      EXPECT_FALSE(s.saved()) << "nothing is written";
    }
    // Checked for both outcomes. The labels have to follow the record without the store being
    // opened again.
    EXPECT_EQ(SaveData::Instance->Coins, c.coinsAfter);
    EXPECT_EQ(SaveData::Instance->Gems, c.gemsAfter);
    EXPECT_EQ(s.store->Coins->text, std::to_string(c.coinsAfter));
    EXPECT_EQ(s.store->Gems->text, std::to_string(c.gemsAfter));
  }
}

TEST(Store, CancellingTheConfirmationChangesNothing) {
  StoreWorld s;
  s.save().Coins = 120;
  s.store->OpenStore(false);
  s.itemButton(0).click();
  ASSERT_EQ(s.native->alerts.size(), 1u);
  // The cancel button is pressed by the index just past the ordinary ones: with "Purchase" alone
  // at 0, that is 1.
  ASSERT_TRUE(s.native->pressAlertButton(s.native->alerts[0].buttons.size()));  // "Cancel"
  EXPECT_EQ(s.native->alerts.size(), 1u) << "no further alert";
  EXPECT_EQ(SaveData::Instance->Coins, 120);
  EXPECT_EQ(SaveData::Instance->Gems, 0);
  EXPECT_FALSE(s.saved());
  // A later confirmation buys the item then tapped, once.
  s.itemButton(0).click();
  // One purchase takes 120 to 70 coins and gives 5 gems. Had the cancelled prompt left its
  // purchase pending, both would go through and leave 20 coins and 10 gems.
  ASSERT_TRUE(s.native->pressAlertButton(0));
  EXPECT_EQ(SaveData::Instance->Coins, 70);
  EXPECT_EQ(SaveData::Instance->Gems, 5);
}

TEST(Store, ButtonsShowTheirItemsAndAreBuiltOnce) {
  StoreWorld s;
  EXPECT_FALSE(s.store->StorePanel->activeSelf()) << "hidden when created";
  EXPECT_EQ(s.builtButtons(), 0u) << "built on the first opening";
  s.store->OpenStore(false);
  EXPECT_TRUE(s.store->StorePanel->activeSelf());
  ASSERT_EQ(s.store->VirtualButtons.size(), 2u);
  const OVL_StoreButton& second = *s.store->VirtualButtons[1];
  EXPECT_EQ(second.UIReferences.Name->text, "Coin Pile");
  // The price label holds the bare amount, without the name of the currency.
  EXPECT_EQ(second.UIReferences.Price->text, "5");
  // Opening the store selects no item; -1 is the value before any card is tapped.
  EXPECT_EQ(s.store->tempID, -1);
  s.store->CloseStore();
  s.store->OpenStore(false);
  // Closing and reopening must reuse the cards, so both the objects and the list stay at two, not
  // four.
  EXPECT_EQ(s.builtButtons(), 2u);
  EXPECT_EQ(s.store->VirtualButtons.size(), 2u);
  // One click, one prompt: the handlers were not doubled by the second opening.
  s.itemButton(1).click();
  EXPECT_EQ(s.native->alerts.size(), 1u);
}

TEST(Store, OpeningFromTheMenuKeepsTheTimeScaleAndClosingRestoresTheDefault) {
  StoreWorld s;
  // Both scales are set here so that the expected values don't hang on the defaults of the
  // settings.
  s.w.settings().DefaultTimeScale = 1.0f;
  s.w.settings().PauseTimeScale = 0.01f;
  // A reference to the engine's own value: assigning to it changes the running time scale, and
  // later reads see what the store did.
  auto& scale = s.w.engine->time().timeScale;

  // 0.5 is neither the default nor the pause scale, so an opening that wrote either of them would
  // be noticed.
  scale = 0.5f;
  GameStoreAccess* menuDoor = s.w.engine->findFirst<GameStoreAccess>();
  ASSERT_EQ(menuDoor, s.store) << "the main menu finds the store";
  menuDoor->OpenStore(false);
  EXPECT_FLOAT_EQ(scale, 0.5f);
  // Closing sets the configured default and does not bring back the 0.5 that was in force before
  // the opening.
  s.store->CloseStore();
  EXPECT_FLOAT_EQ(scale, 1.0f);
  EXPECT_FALSE(s.store->StorePanel->activeSelf());

  // With true the opening applies PauseTimeScale, with false it leaves the scale alone; closing
  // ends at the default in both cases.
  s.store->OpenStore(true);
  EXPECT_FLOAT_EQ(scale, 0.01f);
  s.store->CloseStore();
  EXPECT_FLOAT_EQ(scale, 1.0f);
}

TEST(Store, TheFirstStoreSurvivesSceneLoadsAndLaterCopiesGo) {
  StoreWorld s;
  s.w.addScene("WithStore", [](eng::Engine& e, eng::Scene& scene) { makeStore(e, &scene); });
  OVL_StoreManager* first = s.store;
  // Opening once before the load means the kept store already has its cards built, so the sale at
  // the end runs on cards that went through the scene change.
  s.store->OpenStore(false);
  s.store->CloseStore();
  s.w.engine->loadScene("WithStore");
  s.w.frames(2);
  ASSERT_EQ(OVL_StoreManager::Instance(), first);
  // The loaded scene brings its own "Store" object, so a count of one shows that the whole copy
  // went, not just its component.
  EXPECT_EQ(s.w.countObjects("Store"), 1);
  EXPECT_EQ(s.w.engine->findAll<OVL_StoreManager>(true).size(), 1u);
  // Exactly the price of Coin Pile, which pays out 60 coins into a record that had none.
  s.save().Gems = 5;
  s.store->OpenStore(false);
  s.itemButton(1).click();
  ASSERT_TRUE(s.native->pressAlertButton(0));
  EXPECT_EQ(SaveData::Instance->Coins, 60) << "the kept store still sells";
}

TEST(Store, TheAuthoredStoreSellsGemsForCoinsAndCoinsForGems) {
  FlowWorld w;
  Quorlin::Ovalon::registerStoreComponents(w.registry);
  // The resource root is shared by the whole process, so it is set before the template is looked
  // up by its path and cleared again at the end.
  eng::Resources::setRoot(std::filesystem::path(PS_SOURCE_DIR) / "resources");
  auto* native = static_cast<platform::RecordingNativeServices*>(
      &platform::NativeServices::install(*w.engine, std::make_unique<platform::RecordingNativeServices>()));
  SaveData::Instance = std::make_shared<SaveData>();
  // Capturing starts before the template is instantiated, so anything logged while building the
  // panel or opening it fails the test.
  eng::LogCapture log;
  eng::SceneObject* root = eng::instantiateTemplate(*w.engine, w.registry, "Quorlin/Panels/Store");
  ASSERT_NE(root, nullptr);
  auto* store = root->getComponent<OVL_StoreManager>();
  ASSERT_NE(store, nullptr);
  store->OpenStore(false);
  for (const auto& line : log.lines()) ADD_FAILURE() << "logged: " << line.text;

  ASSERT_GE(store->VirtualItems.size(), 3u);
  // Cards and items are matched by index in the loop below, so the two lists must have the same
  // length.
  ASSERT_EQ(store->VirtualButtons.size(), store->VirtualItems.size());
  bool gemsForCoins = false, coinsForGems = false;
  for (std::size_t i = 0; i < store->VirtualItems.size(); ++i) {
    const VirtualItem& v = store->VirtualItems[i];
    SCOPED_TRACE(v.Name);
    gemsForCoins |=
        v.ItemToUse.Currency == CurrencyTypes::Coins && v.ItemToGive.Currency == CurrencyTypes::Gems;
    coinsForGems |=
        v.ItemToUse.Currency == CurrencyTypes::Gems && v.ItemToGive.Currency == CurrencyTypes::Coins;
    EXPECT_GT(v.ItemToUse.Amount, 0);
    EXPECT_GT(v.ItemToGive.Amount, 0);
    const OVL_StoreButton& b = *store->VirtualButtons[i];
    ASSERT_TRUE(b.UIReferences.Name && b.UIReferences.Price && b.UIReferences.Icon);
    EXPECT_EQ(b.UIReferences.Name->text, v.Name);
    EXPECT_EQ(b.UIReferences.Price->text, std::to_string(v.ItemToUse.Amount));
    EXPECT_TRUE(b.UIReferences.Icon->texture) << "icon " << v.Icon;
  }
  EXPECT_TRUE(gemsForCoins);
  EXPECT_TRUE(coinsForGems);
  // Cards side by side, not stacked on one another.
  const auto* first = store->VirtualButtons[0]->object().getComponent<eng::UiLayout>();
  const auto* second = store->VirtualButtons[1]->object().getComponent<eng::UiLayout>();
  ASSERT_TRUE(first && second);
  // The gap between the left positions must be at least one card's width; a smaller one would mean
  // overlapping cards.
  EXPECT_GE(second->position.x - first->position.x, first->size.x);

  // The close control is wired.
  ASSERT_TRUE(store->CloseButton);
  store->CloseButton->click();
  EXPECT_FALSE(store->StorePanel->activeSelf());
  // Opening, reading the cards and closing must raise no alert, as no card was tapped.
  EXPECT_TRUE(native->alerts.empty());
  eng::Resources::setRoot({});
}

// Through the real gameplay scene: the main menu's store control opens the store,
// a card asks for confirmation, and the confirmed exchange is saved with its sound.
TEST(Store, TheMenuOpensTheStoreOfTheGameplaySceneAndAConfirmedItemIsSaved) {
  puzzle_testing::PuzzleWorld w([](SaveData& save) { save.Gems = 5; });
  auto* native = static_cast<platform::RecordingNativeServices*>(
      &platform::NativeServices::install(*w.engine, std::make_unique<platform::RecordingNativeServices>()));
  // The frame run first lets the layout settle before the rectangle is read, and the tap lands in
  // its centre. A failed assertion in here leaves only the lambda, not the test.
  auto tap = [&](eng::SceneObject* o) {
    ASSERT_NE(o, nullptr);
    w.frames(1);
    const auto& r = o->getComponent<eng::UiLayout>()->screenRect();
    w.tapAt({r.x + r.width / 2, r.y + r.height / 2});
  };
  OVL_StoreManager* store = OVL_StoreManager::Instance();
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->StorePanel->activeSelf());
  tap(w.engine->findObject("GameStoreButton"));
  ASSERT_TRUE(store->StorePanel->activeSelf()) << "the menu's store control opens it";
  EXPECT_FLOAT_EQ(w.engine->time().timeScale, 1.0f);

  // The first card paid in gems.
  OVL_StoreButton* card = nullptr;
  // The limit of 5 matches the gems the record starts with, so the chosen card can be paid for.
  for (const auto& b : store->VirtualButtons)
    if (b->Item.ItemToUse.Currency == CurrencyTypes::Gems && b->Item.ItemToUse.Amount <= 5) card = b.get();
  ASSERT_NE(card, nullptr);
  tap(&card->object());
  ASSERT_EQ(native->alerts.size(), 1u);
  EXPECT_EQ(native->alerts[0].title, "Confirm your purchase");
  ASSERT_TRUE(native->pressAlertButton(0));
  // Amounts are read from the card, so the test follows the authored prices; it only assumes that
  // the record starts without coins.
  const std::int32_t gained = card->Item.ItemToGive.Amount;
  EXPECT_EQ(SaveData::Instance->Gems, 5 - card->Item.ItemToUse.Amount);
  EXPECT_EQ(SaveData::Instance->Coins, gained);
  auto* sfx = Quorlin::Ovalon::OVL_SFXController::Instance();
  ASSERT_NE(sfx, nullptr);
  // Compares the clip now playing on the effects source, so another sound started on it after the
  // purchase would fail this.
  EXPECT_EQ(sfx->SFXAudioSource->playingClip(), sfx->VirtualItemPurchase);
  const auto file = OVL_SaveSystem::Inspect(w.data.path() / OVL_SaveSystem::kSaveFileName);
  ASSERT_TRUE(file.record);
  EXPECT_EQ(file.record->Coins, gained);
  EXPECT_EQ(store->Coins->text, std::to_string(gained));

  tap(&store->CloseButton->object());
  EXPECT_FALSE(store->StorePanel->activeSelf());
}

}  // namespace
