// The shuffle generator, the creative link check and the decorative rating of
// VoskUtils (the rating from the engine's seeded generator, so --seed repeats it).
#include "game/ads/crosspromo/vosk_utils.hpp"

#include <cstdio>
#include <limits>

#include "engine/core/random.hpp"

namespace Quorlin::VoskAds {

std::uint64_t VoskRandom::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t VoskRandom::below(std::uint64_t bound) {
  if (bound <= 1) return 0;
  // The largest multiple of bound that fits: draws at or above it would favour
  // the small results, so they are drawn again.
  const std::uint64_t limit =
      std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % bound;
  std::uint64_t r = next();
  while (r >= limit) r = next();
  return r % bound;
}

bool VoskUtils::IsSafeLinkChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

std::string VoskUtils::LinkProblem(std::string_view link, std::int32_t project) {
  if (link.empty()) return "it is empty";
  if (link.front() == '/') return "it is an absolute path";
  if (link.find('\\') != std::string_view::npos) return "it contains a backslash";
  const std::string own = std::to_string(project);
  std::size_t start = 0;
  int index = 0;
  while (true) {
    const std::size_t slash = link.find('/', start);
    const std::string_view segment =
        link.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty()) return "it has an empty segment";
    if (segment == "..") return "it contains \"..\"";
    if (segment == ".") return "it contains a \".\" segment";
    for (char c : segment)
      if (!IsSafeLinkChar(c)) return "it contains a character outside letters, digits, '.', '_' and '-'";
    if (index == 0 && segment != own) return "its first folder is not the campaign's project id " + own;
    ++index;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (index < 2) return "it names no file inside the project's folder";
  return {};
}

std::optional<std::filesystem::path> VoskUtils::CachePath(const std::filesystem::path& root,
                                                          std::string_view link, std::int32_t project) {
  if (!LinkProblem(link, project).empty()) return std::nullopt;
  return root / std::filesystem::path(std::string(link));
}

float VoskUtils::GetAppRatingFill() { return eng::rng().range(kRatingFillMin, kRatingFillMax); }

std::string VoskUtils::GetAppRatingValue() {
  return FormatRatingValue(eng::rng().range(kReviewsMin, kReviewsEnd));
}

std::string VoskUtils::FormatRatingValue(std::int32_t draw) {
  // Whole tenths of a thousand, so 1099 reads (1.0K), never (1.1K).
  const std::int32_t tenths = draw / 100;
  char text[32];
  std::snprintf(text, sizeof text, "(%d.%dK)", tenths / 10, tenths % 10);
  return text;
}

}  // namespace Quorlin::VoskAds
