// Small text helpers: white-space trimming and the shortened form of a secret
// that may appear in a log line.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/log.hpp"

namespace Quorlin::Shared {

inline std::string Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

// At most the first four characters, then the length: "abcd…(40 chars)". The same
// form the platform services use, so a key reads alike in every log line.
inline std::string MaskSecret(std::string_view secret) { return eng::log::masked(secret); }

}  // namespace Quorlin::Shared
