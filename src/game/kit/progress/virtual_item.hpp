// VirtualItem: one good of the virtual store, an exchange of an amount of one
// currency (what the player pays) for an amount of another (what they receive).
#pragma once

#include <string>

#include "game/kit/progress/currency_data.hpp"

namespace Quorlin::Ovalon {

struct VirtualItem {
  std::string Name;         // on the button and in the prompts
  std::string Description;  // authored for the studio; the store does not show it
  std::string Icon;         // image resource path shown on the button; empty: none
  CurrencyData ItemToUse;   // the price
  CurrencyData ItemToGive;  // the reward
};

}  // namespace Quorlin::Ovalon
