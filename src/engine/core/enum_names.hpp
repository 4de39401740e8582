// Name <-> value tables for enumerations whose names are stored in files or sent
// over the wire. A module specialises EnumNames<E> once:
//
//   template <> struct eng::EnumNames<Color> {
//     static constexpr std::pair<Color, std::string_view> entries[] = {
//         {Color::Red, "Red"}, {Color::Blue, "Blue"}};
//   };
//
// Parsing is exact (case-sensitive) and reports failure with nullopt.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace eng {

template <typename E>
struct EnumNames;  // specialise with `static constexpr std::pair<E, std::string_view> entries[]`

template <typename E>
concept NamedEnum = requires {
  EnumNames<E>::entries;
};

template <NamedEnum E>
constexpr std::optional<E> parseEnum(std::string_view name) {
  for (const auto& [value, text] : EnumNames<E>::entries)
    if (text == name) return value;
  return std::nullopt;
}

// The enumerator's name, or an empty view for a value without one.
template <NamedEnum E>
constexpr std::string_view enumName(E value) {
  for (const auto& [v, text] : EnumNames<E>::entries)
    if (v == value) return text;
  return {};
}

}  // namespace eng
