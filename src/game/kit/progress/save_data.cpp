// SaveData: digest copy, currency operations and the JSON form of the record.
#include "game/kit/progress/save_data.hpp"

#include <algorithm>
#include <limits>

#include "game/kit/progress/ovl_save_system.hpp"
#include "game/shared/json_helper.hpp"

namespace Quorlin::Ovalon {

// Clamps in 64 bits and only then narrows, so the cast can't lose bits: 2147483647 + 1 arrives as
// 2147483648 and comes back as 2147483647.
std::int32_t saturated(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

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

// Only what is passed here reaches the digest copy. A new field stays uncovered until it goes
// through the constructor too, and covering it changes the digest input of existing saves.
SaveData SaveData::SaveObjectCreator() const {
  return SaveData(Level, LevelDisplay, SubLevel, Coins, Gems, PlayersData, VoskAdsCounter,
                  VoskAdsConditionalCounter);
}

// With a live record, a balance call made on any other SaveData changes the live one and leaves
// that object as it was.
SaveData& SaveData::target() { return Instance ? *Instance : *this; }

// The balance changes before the save, so the save finds the new value. A negative amount
// subtracts: AddCoins(-5) on 3 coins leaves -2.
void SaveData::AddCoins(std::int32_t C) {
  target().Coins = saturatingAdd(target().Coins, C);
  OVL_SaveSystem::SaveProgress();
}
// There is no floor at zero: removing 5 from 3 coins stores -2.
void SaveData::RemoveCoins(std::int32_t coinsAmount) {
  target().Coins = saturatingSubtract(target().Coins, coinsAmount);
  OVL_SaveSystem::SaveProgress();
}
void SaveData::AddGems(std::int32_t gemsAmount) {
  target().Gems = saturatingAdd(target().Gems, gemsAmount);
  OVL_SaveSystem::SaveProgress();
}
void SaveData::RemoveGems(std::int32_t gemsAmount) {
  target().Gems = saturatingSubtract(target().Gems, gemsAmount);
  OVL_SaveSystem::SaveProgress();
}

// ordered_json keeps insertion order, where plain nlohmann::json would sort the members by name.
nlohmann::ordered_json SaveData::ToJson() const { return JsonHelper::Write(*this); }

// The player's disk is outside input: problems are warnings.
void SaveData::ReadFrom(const nlohmann::json& j) {
  JsonHelper::Read(j, *this, "save file", eng::LogLevel::Warning);
}

}  // namespace Quorlin::Ovalon

using Quorlin::Ovalon::PlayerData;
using Quorlin::Ovalon::SaveData;

void eng::RecordFields<PlayerData>::describe(eng::FieldsBuilder<PlayerData>& fields) {
  fields.field("isUnlocked", &PlayerData::isUnlocked);
}

// The file's member order: existing saves and their digests depend on it.
void eng::RecordFields<SaveData>::describe(eng::FieldsBuilder<SaveData>& fields) {
  // Each string is the member name in the file. After renaming one, ReadFrom would treat the
  // stored value as an unknown member and leave the field unchanged.
  fields.field("MusicVolume", &SaveData::MusicVolume)
      .field("SFXVolume", &SaveData::SFXVolume)
      .field("Level", &SaveData::Level)
      .field("LevelDisplay", &SaveData::LevelDisplay)
      .field("SubLevel", &SaveData::SubLevel)
      .field("Coins", &SaveData::Coins)
      .field("Gems", &SaveData::Gems)
      .field("RateCounter", &SaveData::RateCounter)
      .field("PlayersData", &SaveData::PlayersData)
      .field("VoskAdsCounter", &SaveData::VoskAdsCounter)
      .field("VoskAdsConditionalCounter", &SaveData::VoskAdsConditionalCounter)
      .field("hashOfSaveData", &SaveData::hashOfSaveData);
}
