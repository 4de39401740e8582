// CurrencyData: an amount of one of the game's currencies (coins or gems), as the
// store's items name what they cost and what they give.
#pragma once

#include <cstdint>
#include <string>

#include "game/shared/enums.hpp"

namespace Quorlin::Ovalon {

struct CurrencyData {
  CurrencyData() = default;
  CurrencyData(Generic::CurrencyTypes currency, std::int32_t amount) : Currency(currency), Amount(amount) {}

  Generic::CurrencyTypes Currency = Generic::CurrencyTypes::Coins;
  std::int32_t Amount = 0;

  bool operator==(const CurrencyData&) const = default;
};

// The enumerator's name ("Coins", "Gems"): the word the store's prompts use.
std::string CurrencyName(Generic::CurrencyTypes currency);

}  // namespace Quorlin::Ovalon
