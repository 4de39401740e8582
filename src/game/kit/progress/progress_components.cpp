// Registers the progress room's components and records with their authored fields.
#include "game/kit/progress/progress_components.hpp"

#include <typeindex>

#include "engine/audio/audio_components.hpp"
#include "engine/io/component_registry.hpp"
#include "game/kit/progress/ovl_game_settings.hpp"
#include "game/kit/progress/ovl_initializer.hpp"
#include "game/kit/progress/ovl_notification_manager.hpp"
#include "game/kit/progress/ovl_player_selection.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/ovl_store_manager.hpp"

namespace Quorlin::Ovalon {

// Binds the names used in scene files to C++ types and members, so that authored values reach the
// components. This function registers the sound, settings and notification types itself, then
// hands over to the two helpers for character selection and the store. Each helper first looks for
// its main component in the registry and returns if it is there, so it can be called alone as well
// as through this function. Each string is the name authored data uses, so renaming a member must
// leave its string alone unless that data changes too.
void registerProgressComponents(eng::ComponentRegistry& registry) {
  // Takes no name or field list here, unlike the components below. The store reads its pause and
  // default time scales from this type.
  registry.adopt<OVLSettings>();  // `--set OVLSettings.Field=VALUE`
  // Registered by name only, with no authored fields.
  registry.add<OVL_Initializer>("OVL_Initializer");
  // SoundMixer and Initialized are left out on purpose of their role: the controller takes the
  // mixer from the engine in onCreated, and Initialized is playback state that the music methods
  // set and clear. Members not authored in a scene have their defaults from the class, such as 0.5
  // for SoundFadeDuration.
  registry.add<OVL_SFXController>("OVL_SFXController")
      .field("SoundFadeDuration", &OVL_SFXController::SoundFadeDuration)
      .field("SplashScreen", &OVL_SFXController::SplashScreen)
      .field("MenusMusic", &OVL_SFXController::MenusMusic)
      .field("GamePlayMusic", &OVL_SFXController::GamePlayMusic)
      .field("MenusMusicVolume", &OVL_SFXController::MenusMusicVolume)
      .field("GamePlayVolume", &OVL_SFXController::GamePlayVolume)
      .field("LevelComplete", &OVL_SFXController::LevelComplete)
      .field("LevelFailed", &OVL_SFXController::LevelFailed)
      .field("CountDown", &OVL_SFXController::CountDown)
      .field("positionCorrect", &OVL_SFXController::positionCorrect)
      .field("positionFalse", &OVL_SFXController::positionFalse)
      .field("ButtonPress", &OVL_SFXController::ButtonPress)
      .field("VirtualItemPurchase", &OVL_SFXController::VirtualItemPurchase)
      .field("BGAudioSource", &OVL_SFXController::BGAudioSource)
      .field("SFXAudioSource", &OVL_SFXController::SFXAudioSource);
  registry.add<OVL_GameSettings>("OVL_GameSettings")
      .field("MusicSlider", &OVL_GameSettings::MusicSlider)
      .field("SFXSlider", &OVL_GameSettings::SFXSlider)
      .field("SaveButton", &OVL_GameSettings::SaveButton)
      .field("DiscardButton", &OVL_GameSettings::DiscardButton);
  registry.add<OVL_NotificationManager>("OVL_NotificationManager")
      .field("TimeValue", &OVL_NotificationManager::TimeValue)
      .field("Title", &OVL_NotificationManager::Title)
      .field("Messages", &OVL_NotificationManager::Messages);
  // The helpers check the registry themselves, so it does no harm if one of them has already run
  // on it.
  registerPlayerSelectionComponents(registry);
  registerStoreComponents(registry);
}

void registerPlayerSelectionComponents(eng::ComponentRegistry& registry) {
  // Finding the component stands for its record too, since both are registered together below.
  if (registry.find(std::type_index(typeid(OVL_PlayerSelection)))) return;
  using P = OVL_PlayerSelection::PlayerAttributes;
  // The dotted name carries the outer type. PlayerName here belongs to one entry of Players, while
  // the component below has a separate member of the same name.
  registry.record<P>("OVL_PlayerSelection.PlayerAttributes")
      .field("PlayerName", &P::PlayerName)
      .field("PlayerObject", &P::PlayerObject)
      .field("PlayerInfo", &P::PlayerInfo)
      .field("PurchaseType", &P::PurchaseType)
      .field("VirtualItemPrice", &P::VirtualItemPrice)
      .field("LevelRequired", &P::LevelRequired);
  registry.add<OVL_PlayerSelection>("OVL_PlayerSelection")
      .field("EnablePlayerInfo", &OVL_PlayerSelection::EnablePlayerInfo)
      .field("Players", &OVL_PlayerSelection::Players)
      .field("PlayerName", &OVL_PlayerSelection::PlayerName)
      .field("PlayerInfoObject", &OVL_PlayerSelection::PlayerInfoObject)
      .field("PlayerInfoText", &OVL_PlayerSelection::PlayerInfoText)
      .field("CoinsAmount", &OVL_PlayerSelection::CoinsAmount)
      .field("PurchaseButton_Virtual", &OVL_PlayerSelection::PurchaseButton_Virtual)
      .field("PurchaseAmount_Virtual", &OVL_PlayerSelection::PurchaseAmount_Virtual)
      .field("NextPlayer", &OVL_PlayerSelection::NextPlayer)
      .field("PreviousPlayer", &OVL_PlayerSelection::PreviousPlayer)
      .field("ChoosePlayer", &OVL_PlayerSelection::ChoosePlayer)
      .field("BackControl", &OVL_PlayerSelection::BackControl)
      .field("ChosenMark", &OVL_PlayerSelection::ChosenMark)
      .field("PreviewSway", &OVL_PlayerSelection::PreviewSway)
      .field("AdCounter", &OVL_PlayerSelection::AdCounter);
}

void registerStoreComponents(eng::ComponentRegistry& registry) {
  // The manager is registered last in this function, so finding it means the records and the
  // button component went in before it.
  if (registry.find(std::type_index(typeid(OVL_StoreManager)))) return;
  // Records go from the inside out: CurrencyData is the type of an item's price and reward, and
  // VirtualItem is in turn the element type of the manager's list.
  registry.record<CurrencyData>("CurrencyData")
      .field("Currency", &CurrencyData::Currency)
      .field("Amount", &CurrencyData::Amount);
  registry.record<VirtualItem>("VirtualItem")
      .field("Name", &VirtualItem::Name)
      .field("Description", &VirtualItem::Description)
      .field("Icon", &VirtualItem::Icon)
      .field("ItemToUse", &VirtualItem::ItemToUse)
      .field("ItemToGive", &VirtualItem::ItemToGive);
  // Name and Icon here are references to the widgets on the button; the fields of the same names
  // in VirtualItem hold the text and the image path shown in them.
  registry.record<OVL_StoreButton::ButtonUI>("OVL_StoreButton.ButtonUI")
      .field("Name", &OVL_StoreButton::ButtonUI::Name)
      .field("Icon", &OVL_StoreButton::ButtonUI::Icon)
      .field("Price", &OVL_StoreButton::ButtonUI::Price)
      .field("PriceCurrency", &OVL_StoreButton::ButtonUI::PriceCurrency)
      .field("Reward", &OVL_StoreButton::ButtonUI::Reward);
  // An authored Item is replaced on buttons the store creates, because Initialize copies the
  // store's own entry over it.
  registry.add<OVL_StoreButton>("OVL_StoreButton")
      .field("UIReferences", &OVL_StoreButton::UIReferences)
      .field("Item", &OVL_StoreButton::Item);
  // isInitialized, tempID and VirtualButtons have no entry because the store fills them while
  // running. The authored order of VirtualItems matters: the position in the list is the item's id
  // and also its place in the button row.
  registry.add<OVL_StoreManager>("OVL_StoreManager")
      .field("VirtualItems", &OVL_StoreManager::VirtualItems)
      .field("VirtualButtonTemplate", &OVL_StoreManager::VirtualButtonTemplate)
      .field("VirtualButtonContainer", &OVL_StoreManager::VirtualButtonContainer)
      .field("StorePanel", &OVL_StoreManager::StorePanel)
      .field("Coins", &OVL_StoreManager::Coins)
      .field("Gems", &OVL_StoreManager::Gems)
      .field("CloseButton", &OVL_StoreManager::CloseButton)
      .field("ButtonStep", &OVL_StoreManager::ButtonStep);
}

}  // namespace Quorlin::Ovalon
