// Small text helpers: white-space trimming and the shortened form of a secret
// that may appear in a log line.
#pragma once

#include <string>
#include <string_view>

namespace Quorlin::Shared {

inline std::string Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return std::string(text.substr(first, last - first + 1));
}

// At most the first four characters, then the length: "abcd…(40 chars)".
inline std::string MaskSecret(std::string_view secret) {
  if (secret.empty()) return "(empty)";
  const std::size_t shown = secret.size() > 8 ? 4 : 0;
  return std::string(secret.substr(0, shown)) + "…(" + std::to_string(secret.size()) + " chars)";
}

}  // namespace Quorlin::Shared
