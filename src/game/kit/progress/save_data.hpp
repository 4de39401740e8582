// SaveData: the player's persistent progress record (one live record for the run)
// and PlayerData, one selectable character's unlock flag.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/record_fields.hpp"

namespace Quorlin::Ovalon {

// The record's counters (levels, balances, ad and review counters) saturate at the
// 32-bit bounds instead of wrapping: a valid file may hold any value, and one more
// level or coin must not turn a number negative.
std::int32_t saturated(std::int64_t value);
inline std::int32_t saturatingAdd(std::int32_t value, std::int32_t amount) {
  return saturated(static_cast<std::int64_t>(value) + amount);
}
inline std::int32_t saturatingSubtract(std::int32_t value, std::int32_t amount) {
  return saturated(static_cast<std::int64_t>(value) - amount);
}

struct PlayerData {
  PlayerData() = default;
  explicit PlayerData(bool isUnlocked) : isUnlocked(isUnlocked) {}
  bool isUnlocked = false;
  bool operator==(const PlayerData&) const = default;
};

class SaveData {
 public:
  // The live record; absent until the game manager creates it at start-up.
  static inline std::shared_ptr<SaveData> Instance;

  SaveData() = default;
  // Starts fresh, then sets these eight; volumes stay 1, RateCounter 0, no digest.
  SaveData(std::int32_t level, std::int32_t displayLevel, std::int32_t sublevel, std::int32_t coins,
           std::int32_t gems, std::vector<PlayerData> playersData, std::int32_t voskAdsCounter,
           std::int32_t voskAdsConditionalCounter);

  // Fields in file order ("SavedGame.json" members carry exactly these names).
  float MusicVolume = 1.0f;
  float SFXVolume = 1.0f;
  std::int32_t Level = 0;
  std::int32_t LevelDisplay = 1;
  std::int32_t SubLevel = 0;
  std::int32_t Coins = 0;
  std::int32_t Gems = 0;
  std::int32_t RateCounter = 0;
  std::vector<PlayerData> PlayersData;
  std::int32_t VoskAdsCounter = 0;
  std::int32_t VoskAdsConditionalCounter = 0;
  std::string hashOfSaveData;  // empty: absent

  // The copy the digest is computed over: volumes, RateCounter and the digest
  // itself are left at their fresh values, so they are not covered.
  SaveData SaveObjectCreator() const;

  // Change the live record's balance (this record when there is no live one)
  // and save at once. The sum saturates; no other bound is enforced: callers
  // check the balance first.
  void AddCoins(std::int32_t C);
  void RemoveCoins(std::int32_t coinsAmount);
  void AddGems(std::int32_t gemsAmount);
  void RemoveGems(std::int32_t gemsAmount);

  // Members in file order (the field list below the class).
  nlohmann::ordered_json ToJson() const;
  // Overwrites the fields whose member is present and of a fitting type; others keep
  // their current value (a wrong type is logged), unknown members are ignored.
  void ReadFrom(const nlohmann::json& j);

 private:
  SaveData& target();
};

}  // namespace Quorlin::Ovalon

ENG_DESCRIBED_RECORD(Quorlin::Ovalon::PlayerData, "PlayerData");
ENG_DESCRIBED_RECORD(Quorlin::Ovalon::SaveData, "SaveData");
