// Engine log: the masked form of a secret keeps too little of it to be used.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"

namespace {

TEST(Log, MaskedSecretsShowAtMostFourCharactersAndTheLength) {
  const struct {
    const char* secret;
    const char* shown;
  } cases[] = {
      {"", "(empty)"},
      {"abc", "…(3 chars)"},
      {"12345678", "…(8 chars)"},  // short: nothing of it
      {"123456789", "1234…(9 chars)"},
      {"0123456789abcdef0123456789abcdef", "0123…(32 chars)"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::log::masked(c.secret), c.shown) << c.secret;
}

}  // namespace
