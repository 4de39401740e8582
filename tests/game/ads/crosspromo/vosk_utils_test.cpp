// The rotation shuffle's generator and order, fixed for every platform: the
// generator against SplitMix64's published outputs, the shuffle against a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>
#include <vector>

#include "game/ads/crosspromo/vosk_utils.hpp"

namespace {

using Quorlin::VoskAds::VoskRandom;
using Quorlin::VoskAds::VoskUtils;

// Two neighbouring states can share a first output by luck; three outputs in a row also fix how
// the state advances.
TEST(VoskUtils, TheGeneratorIsSplitMix64) {
  // The reference implementation's first outputs from the state 0.
  VoskRandom random(0);
  EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(random.next(), 0x06C45D188009454Full);
}

TEST(VoskUtils, ShuffleGivesTheSameOrderForASeedOnEveryRun) {
  const struct {
    std::int32_t seed;
    std::vector<int> order;
  } table[] = {
      {0, {7, 2, 3, 0, 1, 5, 4, 6}},
      {1, {1, 0, 2, 3, 5, 7, 4, 6}},
      {6, {0, 5, 2, 6, 7, 4, 3, 1}},
      {-1, {0, 2, 3, 5, 6, 4, 7, 1}},
  };
  for (const auto& row : table) {
    // Shuffle works in place, so every row starts again from 0 to 7 in order.
    std::vector<int> list(8);
    std::iota(list.begin(), list.end(), 0);
    VoskUtils::Shuffle(list, row.seed);
    EXPECT_EQ(list, row.order) << "seed " << row.seed;
  }
}

TEST(VoskUtils, ShuffleKeepsEveryElementAndReachesEveryOrderOfThree) {
  std::set<std::vector<int>> orders;
  for (std::int32_t seed = 0; seed < 200; ++seed) {
    std::vector<int> list{0, 1, 2};
    VoskUtils::Shuffle(list, seed);
    // The check sorts a copy, because the set below needs the shuffled order itself.
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2})) << seed;
    orders.insert(list);
  }
  // Three elements have 3! = 6 orders, so 200 seeds give about 33 tries for each.
  EXPECT_EQ(orders.size(), 6u);
  std::vector<int> empty, one{7};
  VoskUtils::Shuffle(empty, 3);
  VoskUtils::Shuffle(one, 3);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<int>{7});
}

TEST(VoskUtils, BelowStaysInRangeAndCoversIt) {
  VoskRandom random(42);
  std::vector<int> seen(5, 0);
  for (int i = 0; i < 1000; ++i) {
    const auto r = random.below(5);
    // This stops the test before an out-of-range r could index past the five counters.
    ASSERT_LT(r, 5u);
    ++seen[r];
  }
  // An even spread gives 1000 / 5 = 200. The seed is fixed, so the counts repeat on every run.
  for (int count : seen) EXPECT_GT(count, 120) << "roughly 200 each";
  // An empty range has no valid result, so 0 is the agreed answer instead of a division by zero.
  EXPECT_EQ(random.below(0), 0u);
  EXPECT_EQ(random.below(1), 0u);
}

}  // namespace
