// CurrencyData: the currency names shown to the player.
#include "game/kit/progress/currency_data.hpp"

#include "engine/core/enum_names.hpp"

namespace Quorlin::Ovalon {

std::string CurrencyName(Generic::CurrencyTypes currency) { return std::string(eng::enumName(currency)); }

}  // namespace Quorlin::Ovalon
