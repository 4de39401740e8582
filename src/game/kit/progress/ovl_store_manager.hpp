// OVL_StoreManager: the virtual store. A panel with one button per VirtualItem;
// tapping one checks the balance, asks for confirmation in a native alert, then
// moves the currencies in the save record. Exists once and survives scene loads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/kit/progress/ovl_store_button.hpp"
#include "game/kit/progress/virtual_item.hpp"

namespace eng {
class ComponentRegistry;
}

namespace Quorlin::Ovalon {

// What the main menu (flow room, above) needs of the virtual store: the store's
// component implements it, and the menu finds it among the loaded scenes.
class GameStoreAccess {
 public:
  virtual ~GameStoreAccess() = default;
  virtual void OpenStore(bool fromGamePlay) = 0;
};

class OVL_StoreManager : public eng::Component, public GameStoreAccess {
 public:
  static constexpr const char* kConfirmTitle = "Confirm your purchase";
  static constexpr const char* kPurchaseButton = "Purchase";
  static constexpr const char* kCancelButton = "Cancel";
  static constexpr const char* kOkButton = "Ok";
  static constexpr const char* kNotEnoughTitle = "Uhh Ohh !";
  static constexpr const char* kPurchasedTitle = "Item Purchased";

  // The live store, or null.
  static OVL_StoreManager* Instance() { return instance_.get(); }

  bool isInitialized = false;
  std::vector<VirtualItem> VirtualItems;      // index = item id
  eng::ObjectTemplate VirtualButtonTemplate;  // carries an OVL_StoreButton and a Button
  eng::Ref<eng::SceneObject> VirtualButtonContainer;
  eng::Ref<eng::SceneObject> StorePanel;
  eng::Ref<eng::Text> Coins;
  eng::Ref<eng::Text> Gems;
  std::vector<eng::Ref<OVL_StoreButton>> VirtualButtons;
  std::int32_t tempID = -1;  // item awaiting confirmation
  // The panel's close control (optional), bound to CloseStore.
  eng::Ref<eng::Button> CloseButton;
  // Offset between neighbouring created buttons, centred on the template's place
  // (the container has no layout of its own); zero leaves them where the template puts them.
  glm::vec2 ButtonStep{0.0f};

  // Builds the buttons once, refreshes the balances and shows the panel; with
  // StopTime the game behind is paused (OVLSettings pause time scale).
  void OpenStore(bool StopTime) override;
  // Hides the panel and always restores the default time scale.
  void CloseStore();
  void Initialize();
  void QueuePurchaseVirtualItem(std::int32_t id);
  // Pays and receives the item `tempID` (the confirmation's "Purchase" button).
  void PurchaseVirtualItem();
  void UpdateCurrency();

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  bool CurrencyCheck(std::int32_t amount, Generic::CurrencyTypes currency) const;
  void ShowItemPurchasePrompt(const std::string& itemName, const std::string& itemPrice,
                              Generic::CurrencyTypes currency);
  void ShowDismissPrompt(const std::string& title, const std::string& message);
  void ButtonPressed();
  void OnClose() { CloseStore(); }

  static inline eng::Ref<OVL_StoreManager> instance_;
};

}  // namespace Quorlin::Ovalon
