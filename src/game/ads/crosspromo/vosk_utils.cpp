// The decorative rating of the house-ad views, drawn from the engine's seeded
// random generator so a run with --seed shows the same ratings.
#include "game/ads/crosspromo/vosk_utils.hpp"

#include <cstdio>

#include "engine/core/random.hpp"

namespace Quorlin::VoskAds {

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
