// OVL_StoreManager: button building, balance checks, confirmation prompts and the
// currency exchange; and the scene-file registration of the store's types.
#include "game/kit/progress/ovl_store_manager.hpp"

#include <typeindex>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/ui/ui_layout.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/save_data.hpp"
#include "platform/native_services.hpp"

namespace Quorlin::Ovalon {

using Generic::CurrencyTypes;
using Generic::SoundType;

// Runs the store from opening the panel to exchanging currencies, with the save record as the
// source of every balance. Opening builds the buttons on first use; a tap passes the item's index
// to QueuePurchaseVirtualItem, which checks the balance, stores the index in tempID and shows the
// native alert. Only the alert's purchase button leads on to PurchaseVirtualItem, which reads
// tempID back, so tempID must be set before the prompt appears. A duplicate store leaves onCreated
// before it binds or hides anything.
void OVL_StoreManager::onCreated() {
  if (OVL_StoreManager* living = instance_.get(); living && living != this && !living->isDestroyed()) {
    // The first store lives on across scene loads; the copy in a reloaded scene goes.
    engine().destroy(&object());
    return;
  }
  instance_ = eng::Ref<OVL_StoreManager>(this);
  if (auto* panel = StorePanel.get()) panel->setActive(false);
  if (auto* close = CloseButton.get()) close->onClick.add(this, &OVL_StoreManager::OnClose);
  engine().keepAcrossLoads(&object());
}

void OVL_StoreManager::onDestroyed() {
  if (auto* close = CloseButton.get()) close->onClick.removeAll(this);
  // A discarded duplicate also passes through here, and it must not clear the reference to the
  // store that lives on.
  if (instance_.get() == this) instance_.reset();
}

// Buttons and balances are brought up to date before the panel becomes visible. With StopTime
// false the time scale is left as it is.
void OVL_StoreManager::OpenStore(bool StopTime) {
  Initialize();
  UpdateCurrency();
  if (auto* panel = StorePanel.get()) panel->setActive(true);
  ButtonPressed();
  if (StopTime) engine().time().timeScale = OVLSettings::GetPauseTimeScale();
}

void OVL_StoreManager::CloseStore() {
  UpdateCurrency();
  if (auto* panel = StorePanel.get()) panel->setActive(false);
  engine().time().timeScale = OVLSettings::GetDefaultTimeScale();
  ButtonPressed();
}

// Later calls return at once, so items added to VirtualItems after the first opening get no
// button. The flag is set even when some buttons could not be made, so those are not retried.
void OVL_StoreManager::Initialize() {
  if (isInitialized) return;
  tempID = -1;
  UpdateCurrency();
  for (std::size_t i = 0; i < VirtualItems.size(); ++i) {
    eng::SceneObject* made = nullptr;
    if (!VirtualButtonTemplate.empty())
      made = eng::instantiateTemplate(engine(), VirtualButtonTemplate, VirtualButtonContainer.get());
    OVL_StoreButton* storeButton = made ? made->getComponentInChildren<OVL_StoreButton>(true) : nullptr;
    // Covers an empty template, a failed instantiation and an object without the component. The
    // loop goes on with the next item, so VirtualButtons can be shorter than VirtualItems and its
    // index is not an item id.
    if (!storeButton) {
      eng::log::error("OVL_StoreManager: the VirtualButtonTemplate \"" + VirtualButtonTemplate.path +
                      "\" gave no object with an OVL_StoreButton; set it to a store button template");
      if (made) engine().destroy(made);
      continue;
    }
    // Centres the row on the template's place: three items get -1, 0 and 1 times ButtonStep, four
    // get -1.5, -0.5, 0.5 and 1.5. A skipped item leaves its gap, because i still counts it.
    if (auto* layout = made->getComponent<eng::UiLayout>())
      layout->position +=
          ButtonStep * (static_cast<float>(i) - 0.5f * static_cast<float>(VirtualItems.size() - 1));
    storeButton->Initialize(VirtualItems[i]);
    VirtualButtons.emplace_back(storeButton);
    if (auto* button = made->getComponentInChildren<eng::Button>(true)) {
      button->onClick.clear();
      const auto id = static_cast<std::int32_t>(i);
      // The id is copied per button, and the store is held through a Ref that is checked at the
      // tap, not as a bare pointer.
      button->onClick.add([self = eng::Ref<OVL_StoreManager>(this), id] {
        if (auto* store = self.get()) store->QueuePurchaseVirtualItem(id);
      });
    }
  }
  isInitialized = true;
}

// A balance equal to the price is enough: 50 coins buy an item that costs 50. When the balance is
// too low, only the notice appears and tempID keeps its earlier value.
void OVL_StoreManager::QueuePurchaseVirtualItem(std::int32_t id) {
  if (id < 0 || static_cast<std::size_t>(id) >= VirtualItems.size()) {
    eng::log::error("OVL_StoreManager: no store item " + std::to_string(id) + " (the store has " +
                    std::to_string(VirtualItems.size()) + ")");
    return;
  }
  const VirtualItem& item = VirtualItems[static_cast<std::size_t>(id)];
  const CurrencyData& price = item.ItemToUse;
  if (CurrencyCheck(price.Amount, price.Currency)) {
    tempID = id;
    ShowItemPurchasePrompt(item.Name, std::to_string(price.Amount), price.Currency);
  } else {
    ShowDismissPrompt(kNotEnoughTitle, "You don't have enough " + CurrencyName(price.Currency) + ".");
  }
}

void OVL_StoreManager::PurchaseVirtualItem() {
  SaveData* save = SaveData::Instance.get();
  if (!save || tempID < 0 || static_cast<std::size_t>(tempID) >= VirtualItems.size()) {
    // With item 2 pending and no save, the message ends in "(item 2, no save record)"; with a save
    // and nothing queued it ends in "(item -1)".
    eng::log::error("OVL_StoreManager: no confirmed store item to buy (item " + std::to_string(tempID) +
                    (save ? ")" : ", no save record)"));
    return;
  }
  const VirtualItem& item = VirtualItems[static_cast<std::size_t>(tempID)];
  // The price is taken before the reward is given. An item costing 50 coins for 5 gems calls
  // RemoveCoins(50), then AddGems(5).
  if (item.ItemToUse.Currency == CurrencyTypes::Gems)
    save->RemoveGems(item.ItemToUse.Amount);
  else if (item.ItemToUse.Currency == CurrencyTypes::Coins)
    save->RemoveCoins(item.ItemToUse.Amount);
  if (item.ItemToGive.Currency == CurrencyTypes::Gems)
    save->AddGems(item.ItemToGive.Amount);
  else if (item.ItemToGive.Currency == CurrencyTypes::Coins)
    save->AddCoins(item.ItemToGive.Amount);
  if (auto* sfx = OVL_SFXController::Instance()) sfx->PlaySingleSFX(SoundType::VirtualItemPurchased);
  ShowDismissPrompt(kPurchasedTitle,
                    item.Name + " has been purchased and " + std::to_string(item.ItemToGive.Amount) + " " +
                        CurrencyName(item.ItemToGive.Currency) + " have been added to your inventory.");
  // Runs after both changes, so the labels show the new balances.
  UpdateCurrency();
}

// Without a save record both labels read 0.
void OVL_StoreManager::UpdateCurrency() {
  const SaveData* save = SaveData::Instance.get();
  if (auto* coins = Coins.get()) coins->text = std::to_string(save ? save->Coins : 0);
  if (auto* gems = Gems.get()) gems->text = std::to_string(save ? save->Gems : 0);
}

bool OVL_StoreManager::CurrencyCheck(std::int32_t amount, CurrencyTypes currency) const {
  const SaveData* save = SaveData::Instance.get();
  // With no save record nothing is affordable, so a tap ends in the "not enough" notice.
  if (!save) return false;
  switch (currency) {
    case CurrencyTypes::Coins:
      return save->Coins >= amount;
    case CurrencyTypes::Gems:
      return save->Gems >= amount;
  }
  return false;
}

void OVL_StoreManager::ShowItemPurchasePrompt(const std::string& itemName, const std::string& itemPrice,
                                              CurrencyTypes currency) {
  platform::AlertDialog dialog;
  dialog.title = kConfirmTitle;
  dialog.message =
      "Do you want to buy " + itemName + " for " + itemPrice + " " + CurrencyName(currency) + "?";
  // The action carries no item or price; the purchase takes both from tempID when the player
  // confirms.
  dialog.buttons.push_back({kPurchaseButton, [self = eng::Ref<OVL_StoreManager>(this)] {
                              if (auto* store = self.get()) store->PurchaseVirtualItem();
                            }});
  // Cancelling has an empty action, so no currency moves.
  dialog.cancelButton = platform::AlertAction{kCancelButton, {}};
  platform::NativeServices::of(engine()).showAlert(std::move(dialog));
}

void OVL_StoreManager::ShowDismissPrompt(const std::string& title, const std::string& message) {
  platform::AlertDialog dialog;
  dialog.title = title;
  dialog.message = message;
  dialog.cancelButton = platform::AlertAction{kOkButton, {}};
  platform::NativeServices::of(engine()).showAlert(std::move(dialog));
}

void OVL_StoreManager::ButtonPressed() {
  if (auto* sfx = OVL_SFXController::Instance()) sfx->PlaySingleSFX(SoundType::ButtonPressed);
}

}  // namespace Quorlin::Ovalon
