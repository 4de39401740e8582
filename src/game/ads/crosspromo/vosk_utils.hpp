// VoskUtils: small helpers of the house-ad module. The rating shown beside a
// promoted game's stars is decorative: drawn at random on every fill of a view.
#pragma once

#include <cstdint>
#include <string>

namespace Quorlin::VoskAds {

struct VoskUtils {
  // The five-star image's fill amount: uniform in [0.85, 0.95].
  static float GetAppRatingFill();
  // A review count "(n.nK)": n drawn uniformly from [1000, 100000), in thousands,
  // cut (not rounded) to one decimal: "(1.0K)" to "(99.9K)".
  static std::string GetAppRatingValue();
  // The text for one draw, e.g. 1099 -> "(1.0K)".
  static std::string FormatRatingValue(std::int32_t draw);

  static constexpr float kRatingFillMin = 0.85f;
  static constexpr float kRatingFillMax = 0.95f;
  static constexpr std::int32_t kReviewsMin = 1000;
  static constexpr std::int32_t kReviewsEnd = 100000;  // not included
};

}  // namespace Quorlin::VoskAds
