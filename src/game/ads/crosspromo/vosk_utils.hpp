// VoskUtils: the seeded shuffle of the rotation lists with a generator of our own
// (the same order for the same seed on every platform and standard library), and
// the check that turns a backend's creative link into a path inside the cache, and
// the decorative rating the house-ad views show beside a game's stars (drawn anew
// on every fill of a view).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quorlin::VoskAds {

// SplitMix64: state += 0x9E3779B97F4A7C15, then two xor-shift-multiply rounds. The
// seed is taken as a signed 64-bit value (two's complement), so -1 and 0 differ.
// Pure 64-bit integer arithmetic: no standard-library distribution is involved,
// whose results differ between implementations.
class VoskRandom {
 public:
  explicit VoskRandom(std::int64_t seed) : state_(static_cast<std::uint64_t>(seed)) {}
  std::uint64_t next();
  // Uniform in [0, bound) by rejection (no modulo bias); 0 when bound is 0.
  std::uint64_t below(std::uint64_t bound);

 private:
  std::uint64_t state_;
};

class VoskUtils {
 public:
  // Fisher-Yates from the front: for i = 0 .. count-1, j uniform in [i, count), Swap(i, j).
  template <typename T>
  static void Shuffle(std::vector<T>& list, std::int32_t seed) {
    VoskRandom random(seed);
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t j = i + static_cast<std::size_t>(random.below(count - i));
      Swap(list, i, j);
    }
  }

  template <typename T>
  static void Swap(std::vector<T>& list, std::size_t i, std::size_t j) {
    using std::swap;
    swap(list[i], list[j]);
  }

  // Characters a creative link may hold besides the '/' between its segments.
  static bool IsSafeLinkChar(char c);
  // Why `link` may not name a file of `project`'s cache folder, or empty when it
  // may: it must be "<project>/<name>[/<name>...]", each segment non-empty, of
  // letters, digits, '.', '_' and '-' only, and neither "." nor "..".
  static std::string LinkProblem(std::string_view link, std::int32_t project);
  // `root` joined with a link that passes LinkProblem; nullopt otherwise.
  static std::optional<std::filesystem::path> CachePath(const std::filesystem::path& root,
                                                        std::string_view link, std::int32_t project);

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
