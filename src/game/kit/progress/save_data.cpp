// SaveData: digest copy, currency operations and the JSON form of the record.
#include "game/kit/progress/save_data.hpp"

#include "game/kit/progress/ovl_save_system.hpp"
#include "game/shared/json_helper.hpp"

namespace Quorlin::Ovalon {

SaveData::SaveData(std::int32_t level, std::int32_t displayLevel, std::int32_t sublevel, std::int32_t coins,
                   std::int32_t gems, std::vector<PlayerData> playersData, std::int32_t voskAdsCounter,
                   std::int32_t voskAdsConditionalCounter)
    : Level(level),
      LevelDisplay(displayLevel),
      SubLevel(sublevel),
      Coins(coins),
      Gems(gems),
      PlayersData(std::move(playersData)),
      VoskAdsCounter(voskAdsCounter),
      VoskAdsConditionalCounter(voskAdsConditionalCounter) {}

SaveData SaveData::SaveObjectCreator() const {
  return SaveData(Level, LevelDisplay, SubLevel, Coins, Gems, PlayersData, VoskAdsCounter,
                  VoskAdsConditionalCounter);
}

SaveData& SaveData::target() { return Instance ? *Instance : *this; }

void SaveData::AddCoins(std::int32_t C) {
  target().Coins += C;
  OVL_SaveSystem::SaveProgress();
}
void SaveData::RemoveCoins(std::int32_t coinsAmount) {
  target().Coins -= coinsAmount;
  OVL_SaveSystem::SaveProgress();
}
void SaveData::AddGems(std::int32_t gemsAmount) {
  target().Gems += gemsAmount;
  OVL_SaveSystem::SaveProgress();
}
void SaveData::RemoveGems(std::int32_t gemsAmount) {
  target().Gems -= gemsAmount;
  OVL_SaveSystem::SaveProgress();
}

nlohmann::ordered_json SaveData::ToJson() const {
  nlohmann::ordered_json players = nlohmann::ordered_json::array();
  for (const auto& p : PlayersData) players.push_back(nlohmann::ordered_json{{"isUnlocked", p.isUnlocked}});
  nlohmann::ordered_json j;
  j["MusicVolume"] = MusicVolume;
  j["SFXVolume"] = SFXVolume;
  j["Level"] = Level;
  j["LevelDisplay"] = LevelDisplay;
  j["SubLevel"] = SubLevel;
  j["Coins"] = Coins;
  j["Gems"] = Gems;
  j["RateCounter"] = RateCounter;
  j["PlayersData"] = std::move(players);
  j["VoskAdsCounter"] = VoskAdsCounter;
  j["VoskAdsConditionalCounter"] = VoskAdsConditionalCounter;
  j["hashOfSaveData"] = hashOfSaveData;
  return j;
}

void SaveData::ReadFrom(const nlohmann::json& j) {
  JsonHelper::Read(j, "MusicVolume", MusicVolume);
  JsonHelper::Read(j, "SFXVolume", SFXVolume);
  JsonHelper::Read(j, "Level", Level);
  JsonHelper::Read(j, "LevelDisplay", LevelDisplay);
  JsonHelper::Read(j, "SubLevel", SubLevel);
  JsonHelper::Read(j, "Coins", Coins);
  JsonHelper::Read(j, "Gems", Gems);
  JsonHelper::Read(j, "RateCounter", RateCounter);
  if (auto it = j.find("PlayersData"); it != j.end() && it->is_array()) {
    std::vector<PlayerData> players;
    for (const auto& p : *it) {
      PlayerData player;
      JsonHelper::Read(p, "isUnlocked", player.isUnlocked);
      players.push_back(player);
    }
    PlayersData = std::move(players);
  }
  JsonHelper::Read(j, "VoskAdsCounter", VoskAdsCounter);
  JsonHelper::Read(j, "VoskAdsConditionalCounter", VoskAdsConditionalCounter);
  JsonHelper::Read(j, "hashOfSaveData", hashOfSaveData);
}

}  // namespace Quorlin::Ovalon
