// OVL_PlayerSelection: the character selection panel of the main scene. Shows one
// character at a time, steps through the list, tells how a locked character is
// unlocked, sells characters for coins and makes the shown one the gameplay
// character. Keeps one PlayerData entry per character in the save record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/shared/enums.hpp"

namespace eng {
class ComponentRegistry;
class Engine;
}  // namespace eng

namespace Quorlin::Ovalon {

class SaveData;

class OVL_PlayerSelection : public eng::Component {
 public:
  static constexpr const char* kPurchaseFailedTitle = "Purchase Failed";
  static constexpr const char* kPlayerUnlockedTitle = "Player Unlocked";
  static constexpr const char* kOkButton = "Ok";

  struct PlayerAttributes {
    std::string PlayerName;
    eng::Ref<eng::SceneObject> PlayerObject;  // preview shown by the panel
    std::string PlayerInfo;                   // how to unlock it, shown while locked
    Generic::ItemPurchaseTypes PurchaseType = Generic::ItemPurchaseTypes::None;
    std::int32_t VirtualItemPrice = 0;  // coins
    std::int32_t LevelRequired = 0;     // LevelBased: save record Level >= this
  };

  bool EnablePlayerInfo = true;
  std::vector<PlayerAttributes> Players;  // display order; index = character id
  eng::Ref<eng::Text> PlayerName;
  eng::Ref<eng::SceneObject> PlayerInfoObject;
  eng::Ref<eng::Text> PlayerInfoText;
  eng::Ref<eng::Text> CoinsAmount;
  eng::Ref<eng::Button> PurchaseButton_Virtual;
  eng::Ref<eng::Text> PurchaseAmount_Virtual;
  eng::Ref<eng::Button> NextPlayer;
  eng::Ref<eng::Button> PreviousPlayer;
  eng::Ref<eng::SceneObject> ChoosePlayer;
  // The panel's back control (optional), bound to BackButton; the choose button's
  // click is bound to SelectPlayer through the first Button inside ChoosePlayer.
  eng::Ref<eng::Button> BackControl;
  // Optional mark shown in place of the choose button while the shown character is
  // the one in use.
  eng::Ref<eng::SceneObject> ChosenMark;
  // The shown preview turns gently to and fro by this many degrees (0: still), on
  // the real clock, so a paused game does not freeze it.
  float PreviewSway = 0.0f;
  std::int32_t AdCounter = 3;  // an ad every AdCounter openings, from the first
  std::int32_t currentPlayer = 0;
  std::int32_t currentCounter = 0;

  // Keeps a LevelBased character unlocked once `level` has reached its
  // LevelRequired: its PlayersData entry is set the way a purchase sets it, since
  // the saved Level turns random after the authored levels and would lock it again.
  // Missing entries are made as the panel's first opening makes them. Returns
  // whether an entry changed; the caller saves.
  static bool RecordLevelUnlocks(const std::vector<PlayerAttributes>& players, SaveData& save,
                                 std::int32_t level);
  // The same for the characters of every selection panel the engine holds, hidden
  // ones included, so a player who never opens the panel keeps the unlock too.
  static bool RecordLevelUnlocks(eng::Engine& engine, SaveData& save, std::int32_t level);

  // ---- bound to the panel's buttons ----------------------------------------
  void SelectPrevious();
  void SelectNext();
  void SelectPlayer();
  void PurchasePlayerVirtual();
  void BackButton();

 protected:
  void onCreated() override;
  void onEnabled() override;
  void onFrame() override;
  void onDestroyed() override;

 private:
  void InitializeController();
  void InitializePlayers();
  void GetPlayerInfo();
  bool IsPlayerUnlocked() const;
  void SetSelectionButtonsState();
  void UpdateCoinsText();
  void DecreaseCoins(std::int32_t amount);
  void ButtonPressed();
  void ShowAlert(const std::string& title, const std::string& message);
  // currentPlayer into 0 .. Players.size() - 1 (0 when there are none).
  void ClampCurrentPlayer();
  eng::Button* ChooseButton() const;

  std::vector<eng::Ref<eng::Button>> bound_;
  std::vector<glm::vec3> previewAngles_;  // each preview's authored rotation
};

}  // namespace Quorlin::Ovalon
