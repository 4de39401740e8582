// OVL_PlayerSelection: opening count and ads, save-record entries per character,
// the panel refresh, unlock rules, coin purchases and the chosen character.
#include "game/kit/progress/ovl_player_selection.hpp"

#include <cmath>
#include <typeindex>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"
#include "game/kit/progress/kit_session.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/save_data.hpp"
#include "platform/native_services.hpp"

namespace Quorlin::Ovalon {

using Generic::ItemPurchaseTypes;
using Generic::SoundType;

namespace {

// Drives the character selection panel from opening to purchase. Enabling it waits for the game
// session to be initialised, then InitializeController counts the opening, fits the save record to
// the character list and ends in GetPlayerInfo, which redraws everything from currentPlayer. The
// step and purchase handlers change state first and then call GetPlayerInfo again, so the visible
// controls follow from one place. The shown index (currentPlayer) is separate from the character
// in use, which lives in KitSession and changes only when the choose button is pressed.
void setActive(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (eng::SceneObject* p = o.get()) p->setActive(on);
}

// One entry per character: a fresh list starts with the first one unlocked; a list
// saved with more characters than there are now is kept whole.
void fillPlayersData(std::vector<PlayerData>& data, std::size_t characters) {
  // With four characters an empty list becomes true, false, false, false; a list of two keeps its
  // values and gains two locked entries.
  if (data.empty()) {
    for (std::size_t i = 0; i < characters; ++i) data.emplace_back(i == 0);
  } else {
    while (data.size() < characters) data.emplace_back(false);
  }
}

}  // namespace

// Binds the fixed buttons and remembers them in bound_ for onDestroyed. The purchase button is
// left out because GetPlayerInfo binds it per character.
void OVL_PlayerSelection::onCreated() {
  auto bind = [this](eng::Button* button, void (OVL_PlayerSelection::*operation)()) {
    // Controls the scene leaves unset are skipped, so a panel without a back control still works.
    if (!button) return;
    button->onClick.add(this, operation);
    bound_.emplace_back(button);
  };
  bind(PreviousPlayer.get(), &OVL_PlayerSelection::SelectPrevious);
  bind(NextPlayer.get(), &OVL_PlayerSelection::SelectNext);
  bind(ChooseButton(), &OVL_PlayerSelection::SelectPlayer);
  bind(BackControl.get(), &OVL_PlayerSelection::BackButton);
  // One angle is stored per character, a zero one where there is no preview, so the indices stay
  // equal to those of Players.
  for (const auto& p : Players)
    previewAngles_.push_back(p.PlayerObject ? p.PlayerObject->transform().localEulerAngles()
                                            : glm::vec3(0.0f));
}

void OVL_PlayerSelection::onFrame() {
  if (PreviewSway == 0.0f || currentPlayer < 0 || static_cast<std::size_t>(currentPlayer) >= Players.size())
    return;
  const auto index = static_cast<std::size_t>(currentPlayer);
  eng::SceneObject* preview = Players[index].PlayerObject.get();
  // Angles are taken once at creation, so a character added to Players later has none and stays
  // still.
  if (!preview || index >= previewAngles_.size()) return;
  constexpr double kPeriodSeconds = 4.0;
  const double phase = time().unscaledTime * 2.0 * 3.14159265358979 / kPeriodSeconds;
  // The sway is added to the authored angle, not the current one, so it cannot drift. With
  // PreviewSway 10, the preview stands 10 degrees to one side at 1 s, back at its authored angle
  // at 2 s and 10 degrees to the other side at 3 s.
  glm::vec3 angles = previewAngles_[index];
  angles.y += PreviewSway * static_cast<float>(std::sin(phase));
  preview->transform().setLocalEulerAngles(angles);
}

void OVL_PlayerSelection::onDestroyed() {
  for (auto& b : bound_)
    if (auto* button = b.get()) button->onClick.removeAll(this);
  if (auto* purchase = PurchaseButton_Virtual.get()) purchase->onClick.removeAll(this);
  // The session may already be gone at teardown, and then there is nothing to detach from.
  if (KitSession* gm = KitSession::Existing())
    gm->OnGameInitialized.remove(this, &OVL_PlayerSelection::InitializeController);
}

void OVL_PlayerSelection::onEnabled() {
  // Like every screen: set up once the game manager has the save record loaded.
  KitSession& gm = KitSession::Instance();
  // Registered before InitializeGame is called, so an event raised during that call reaches this
  // panel.
  gm.OnGameInitialized.addUnique(this, &OVL_PlayerSelection::InitializeController);
  gm.InitializeGame();
}

void OVL_PlayerSelection::InitializeController() {
  // Detached on its first run, so one enabling counts as one opening; onEnabled registers it again
  // next time.
  KitSession::Instance().OnGameInitialized.remove(this, &OVL_PlayerSelection::InitializeController);
  // An ad on the first opening, then every AdCounter openings. An interval of one
  // (or less) means every opening: counting on would never come back to zero.
  const std::int32_t c = currentCounter;
  // With AdCounter 3 the counter runs 0, 1, 2 and returns to 0, so ads come at openings 1, 4 and
  // 7.
  currentCounter = c + 1;
  if (c == 0) {
    KitSession::Instance().ShowAds(Shared::PlacementNames::PlayerSelection);
    if (AdCounter <= 1) currentCounter = 0;
  } else if (c + 1 >= AdCounter) {
    currentCounter = 0;
  }
  UpdateCoinsText();
  // Must come before GetPlayerInfo, which reads the unlock entries made here.
  InitializePlayers();
  GetPlayerInfo();
}

void OVL_PlayerSelection::InitializePlayers() {
  OVLSettings::SetTotalPlayers(static_cast<std::int32_t>(Players.size()));
  SaveData* save = SaveData::Instance.get();
  if (!save) {
    eng::log::error("OVL_PlayerSelection: no save record; the game manager must initialise the game first");
    return;
  }
  // Entries are added before the level check and saved with it, so later reads and purchases find
  // one for each character.
  fillPlayersData(save->PlayersData, Players.size());
  // A save from before unlocks were recorded still holds the level reached so far.
  RecordLevelUnlocks(Players, *save, save->Level);
  OVL_SaveSystem::SaveProgress();
}

// Compares each LevelBased character with the given level: LevelRequired 5 is met by level 5.
// Entries are only ever set, so a lower level later locks nothing again.
bool OVL_PlayerSelection::RecordLevelUnlocks(const std::vector<PlayerAttributes>& players, SaveData& save,
                                             std::int32_t level) {
  bool changed = false;
  for (std::size_t i = 0; i < players.size(); ++i) {
    if (players[i].PurchaseType != ItemPurchaseTypes::LevelBased || level < players[i].LevelRequired)
      continue;
    // Makes sure index i exists before it is read. Doing it here leaves the record alone when no
    // character qualifies.
    fillPlayersData(save.PlayersData, players.size());
    if (!save.PlayersData[i].isUnlocked) {
      save.PlayersData[i].isUnlocked = true;
      changed = true;
    }
  }
  return changed;
}

bool OVL_PlayerSelection::RecordLevelUnlocks(eng::Engine& engine, SaveData& save, std::int32_t level) {
  bool changed = false;
  // The call stands to the left of the ||, so a change found on one panel does not skip the panels
  // after it.
  for (const OVL_PlayerSelection* panel : engine.findAll<OVL_PlayerSelection>(true))
    changed = RecordLevelUnlocks(panel->Players, save, level) || changed;
  return changed;
}

// Redraws the panel for currentPlayer. It clamps the index first, which is why the step handlers
// may move past either end.
void OVL_PlayerSelection::GetPlayerInfo() {
  ClampCurrentPlayer();
  setActive(PlayerInfoObject, EnablePlayerInfo);
  for (std::size_t i = 0; i < Players.size(); ++i)
    setActive(Players[i].PlayerObject, static_cast<std::int32_t>(i) == currentPlayer);
  // Starts each refresh with the purchase button hidden and without listeners. Otherwise stepping
  // through locked characters would add PurchasePlayerVirtual again each time, and one click would
  // buy several times.
  if (auto* purchase = PurchaseButton_Virtual.get()) {
    purchase->object().setActive(false);
    purchase->onClick.clear();
  }
  // The clamp gives 0 for an empty list too, so this must return before Players is indexed.
  if (Players.empty()) {
    if (auto* name = PlayerName.get()) name->text.clear();
    setActive(ChoosePlayer, false);
    setActive(ChosenMark, false);
    SetSelectionButtonsState();
    return;
  }
  const PlayerAttributes& player = Players[static_cast<std::size_t>(currentPlayer)];
  if (auto* name = PlayerName.get()) name->text = player.PlayerName;

  // Without locking every character is playable: it can be chosen like an
  // unlocked one, and the steps still stop at the ends of the list.
  const bool unlocked = !OVLSettings::GetLockPlayers() || IsPlayerUnlocked();
  if (unlocked) {
    // The info panel tells how to unlock a character; an unlocked one has nothing
    // to tell, and would otherwise show the text of the last locked one.
    setActive(PlayerInfoObject, false);
    // The choose button and the chosen mark exclude each other: the character in use shows the
    // mark, another playable one the button.
    const bool inUse = currentPlayer == KitSession::Instance().CurrentPlayer;
    setActive(ChoosePlayer, !inUse);
    setActive(ChosenMark, inUse);
  } else {
    setActive(ChoosePlayer, false);
    setActive(ChosenMark, false);
    setActive(PlayerInfoObject, EnablePlayerInfo);
    if (auto* info = PlayerInfoText.get()) info->text = player.PlayerInfo;
    // Only these two types get the coin button; a locked LevelBased character shows just its info
    // text.
    if (player.PurchaseType == ItemPurchaseTypes::VirtualItem ||
        player.PurchaseType == ItemPurchaseTypes::VirtualOrCurrencyItem) {
      if (auto* purchase = PurchaseButton_Virtual.get()) {
        purchase->onClick.add(this, &OVL_PlayerSelection::PurchasePlayerVirtual);
        purchase->object().setActive(true);
      }
      if (auto* amount = PurchaseAmount_Virtual.get()) amount->text = std::to_string(player.VirtualItemPrice);
    }
  }
  SetSelectionButtonsState();
}

// Answers for the shown character from its purchase type and the save record, without regard to
// the lock setting, which GetPlayerInfo checks first.
bool OVL_PlayerSelection::IsPlayerUnlocked() const {
  if (currentPlayer < 0 || static_cast<std::size_t>(currentPlayer) >= Players.size()) return false;
  const PlayerAttributes& player = Players[static_cast<std::size_t>(currentPlayer)];
  const SaveData* save = SaveData::Instance.get();
  switch (player.PurchaseType) {
    case ItemPurchaseTypes::None:
    // No unlock is tracked for these two types here, so they count as unlocked even without a save
    // record.
    case ItemPurchaseTypes::CurrencyItem:
      return true;
    case ItemPurchaseTypes::LevelBased:
      // The level reached now, or a level advance that reached it before.
      if (save && save->Level >= player.LevelRequired) return true;
      // A level below the requirement is not final: the stored entry may still hold an earlier
      // unlock.
      [[fallthrough]];
    case ItemPurchaseTypes::VirtualItem:
    case ItemPurchaseTypes::VirtualOrCurrencyItem:
      // The size check covers a record whose list is shorter than Players; such a character counts
      // as locked.
      return save && static_cast<std::size_t>(currentPlayer) < save->PlayersData.size() &&
             save->PlayersData[static_cast<std::size_t>(currentPlayer)].isUnlocked;
  }
  return false;
}

void OVL_PlayerSelection::SetSelectionButtonsState() {
  // For four characters last is 3, so next is disabled at index 3. An empty list gives -1, and
  // both buttons are disabled at index 0.
  const auto last = static_cast<std::int32_t>(Players.size()) - 1;
  if (auto* previous = PreviousPlayer.get()) previous->interactable = currentPlayer > 0;
  if (auto* next = NextPlayer.get()) next->interactable = currentPlayer < last;
}

void OVL_PlayerSelection::UpdateCoinsText() {
  const SaveData* save = SaveData::Instance.get();
  if (auto* coins = CoinsAmount.get()) coins->text = std::to_string(save ? save->Coins : 0);
}

void OVL_PlayerSelection::DecreaseCoins(std::int32_t amount) {
  if (SaveData* save = SaveData::Instance.get()) save->Coins = saturatingSubtract(save->Coins, amount);
  UpdateCoinsText();
  OVL_SaveSystem::SaveProgress();
}

// Buys the shown character with coins. Both outcomes end with a save and a full refresh, so after
// a purchase the coin button disappears and the choose button is offered; buying does not choose
// the character.
void OVL_PlayerSelection::PurchasePlayerVirtual() {
  SaveData* save = SaveData::Instance.get();
  ClampCurrentPlayer();
  if (!save || Players.empty()) {
    eng::log::error("OVL_PlayerSelection: nothing to buy (no save record or no characters)");
    return;
  }
  const auto index = static_cast<std::size_t>(currentPlayer);
  const PlayerAttributes& player = Players[index];
  const std::int32_t price = player.VirtualItemPrice;
  // Having exactly the price is enough: 100 coins buy an item of 100 and leave 0.
  if (save->Coins < price) {
    ShowAlert(kPurchaseFailedTitle, "You need " + std::to_string(price) + " coins to buy this item.");
  } else {
    save->Coins = saturatingSubtract(save->Coins, price);
    if (index < save->PlayersData.size()) save->PlayersData[index].isUnlocked = true;
    if (auto* sfx = OVL_SFXController::Instance()) sfx->PlaySingleSFX(SoundType::VirtualItemPurchased);
    ShowAlert(kPlayerUnlockedTitle, "You have unlocked " + player.PlayerName + ".");
  }
  OVL_SaveSystem::SaveProgress();
  UpdateCoinsText();
  GetPlayerInfo();
}

void OVL_PlayerSelection::SelectNext() {
  ButtonPressed();
  // No bounds check is needed: from the last index 3 this gives 4, and GetPlayerInfo brings it
  // back to 3.
  ++currentPlayer;
  GetPlayerInfo();
}

void OVL_PlayerSelection::SelectPrevious() {
  ButtonPressed();
  --currentPlayer;
  GetPlayerInfo();
}

// Does not test the lock itself, but relies on GetPlayerInfo showing the choose button only for
// playable characters. The choice goes to the session and is not written to the save record here.
void OVL_PlayerSelection::SelectPlayer() {
  ButtonPressed();
  ClampCurrentPlayer();
  KitSession::Instance().CurrentPlayer = currentPlayer;
  setActive(ChoosePlayer, false);
  setActive(ChosenMark, true);
}

void OVL_PlayerSelection::BackButton() {
  ButtonPressed();
  KitSession::Instance().OpenMainMenu(Generic::Scenes::PlayerSelection);
}

void OVL_PlayerSelection::ButtonPressed() {
  if (auto* sfx = OVL_SFXController::Instance()) sfx->PlaySingleSFX(SoundType::ButtonPressed);
}

void OVL_PlayerSelection::ShowAlert(const std::string& title, const std::string& message) {
  platform::AlertDialog dialog;
  dialog.title = title;
  dialog.message = message;
  dialog.cancelButton = platform::AlertAction{kOkButton, {}};
  platform::NativeServices::of(engine()).showAlert(std::move(dialog));
}

void OVL_PlayerSelection::ClampCurrentPlayer() {
  const auto last = static_cast<std::int32_t>(Players.size()) - 1;
  // The upper bound goes first: an empty list has last -1, and the second test then lifts the
  // index to 0. In the other order it would end at -1.
  if (currentPlayer > last) currentPlayer = last;
  if (currentPlayer < 0) currentPlayer = 0;
}

// Returns null when ChoosePlayer is unset or holds no button, which the binding in onCreated
// accepts.
eng::Button* OVL_PlayerSelection::ChooseButton() const {
  eng::SceneObject* choose = ChoosePlayer.get();
  return choose ? choose->getComponentInChildren<eng::Button>(true) : nullptr;
}

}  // namespace Quorlin::Ovalon
