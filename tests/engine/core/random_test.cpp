// Random numbers: ranges stay in their bounds (the integer upper bound excluded)
// and a seed repeats the sequence.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.hpp"

namespace {

TEST(Random, RangesStayInBoundsAndRepeatWithASeed) {
  eng::Random r(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(0, 5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5) << "the upper bound is exclusive";
    seen.insert(v);
    const float f = r.range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(r.range(3, 3), 3) << "an empty range returns its minimum";
  eng::Random a(7), b(7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

}  // namespace
