// The shared enumerations: fixed names and values, exact parsing.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "engine/core/enum_names.hpp"

#include "game/shared/enums.hpp"

namespace {

// Pins enumerator names and numbers by sending listed enumerators to their names and back, then
// feeding the parser near misses that must yield nothing. The tables need not be complete:
// AdTypes::ICON is absent from its table and checked by number alone. The helper's type has to be
// spelled out at each call, because the nested braces give the compiler nothing to deduce E from.
template <typename E>
void expectRoundTrip(std::initializer_list<std::pair<E, const char*>> table) {
  for (const auto& [value, name] : table) {
    EXPECT_EQ(eng::enumName(value), name);
    auto parsed = eng::parseEnum<E>(name);
    // Stops before the dereference below, which would be undefined on an empty optional. It
    // returns from this helper only, so the tables after it are still checked.
    ASSERT_TRUE(parsed.has_value()) << name;
    EXPECT_EQ(*parsed, value) << name;
  }
}

TEST(SharedEnums, NamesAndValuesAreFixedAndRoundTripExactly) {
  using namespace Quorlin::Shared;
  using namespace Quorlin::Ovalon::Generic;
  expectRoundTrip<Platforms>({{Platforms::Google, "Google"},
                              {Platforms::Apple, "Apple"},
                              {Platforms::Amazon, "Amazon"},
                              {Platforms::UDP, "UDP"}});
  expectRoundTrip<ProjectCategory>({{ProjectCategory::Puzzle, "Puzzle"},
                                    {ProjectCategory::RolePlaying, "RolePlaying"},
                                    {ProjectCategory::Word, "Word"}});
  expectRoundTrip<PlacementNames>(
      {{PlacementNames::LevelFailed, "LevelFailed"}, {PlacementNames::PauseScreen, "PauseScreen"}});
  expectRoundTrip<PlacementTypes>(
      {{PlacementTypes::CrossPromo, "CrossPromo"}, {PlacementTypes::Both, "Both"}});
  expectRoundTrip<SoundType>({{SoundType::positionCorrect, "positionCorrect"},
                              {SoundType::VirtualItemPurchased, "VirtualItemPurchased"}});
  expectRoundTrip<Scenes>({{Scenes::SplashScreen, "SplashScreen"}, {Scenes::GamePlay, "GamePlay"}});
  expectRoundTrip<AdTypes>(
      {{AdTypes::INTERSTITIALVIDEO, "INTERSTITIALVIDEO"}, {AdTypes::NATIVEVIDEO, "NATIVEVIDEO"}});
  expectRoundTrip<Brands>({{Brands::Marrowind, "Marrowind"}, {Brands::Halvern, "Halvern"}});
  expectRoundTrip<ItemPurchaseTypes>({{ItemPurchaseTypes::None, "None"},
                                      {ItemPurchaseTypes::VirtualOrCurrencyItem, "VirtualOrCurrencyItem"}});

  // Stored numbers.
  EXPECT_EQ(static_cast<int>(ProjectCategory::Word), 16);
  EXPECT_EQ(static_cast<int>(AdTypes::ICON), 1);
  EXPECT_EQ(static_cast<int>(SoundType::VirtualItemPurchased), 9);
  // A changed number would make stored values read back as a different placement, even with the
  // names untouched.
  EXPECT_EQ(static_cast<int>(PlacementNames::LevelFailed), 6);
  EXPECT_EQ(static_cast<int>(Brands::Marrowind), 4);
}

TEST(SharedEnums, WronglyCasedOrUnknownNamesFailToParse) {
  using namespace Quorlin::Shared;
  // Differs from LevelFailed in case only, so a parser that ignored case would fail here.
  EXPECT_FALSE(eng::parseEnum<PlacementNames>("levelfailed"));
  EXPECT_FALSE(eng::parseEnum<PlacementTypes>("network"));
  EXPECT_FALSE(eng::parseEnum<Platforms>("Udp"));
  EXPECT_FALSE(eng::parseEnum<Platforms>(""));
  // The enumerator itself starts with a small p, so the capitalised spelling is the wrong one.
  EXPECT_FALSE(eng::parseEnum<Quorlin::Ovalon::Generic::SoundType>("PositionCorrect"));
  // A cast can produce a number that no enumerator has; the name is then empty.
  EXPECT_EQ(eng::enumName(static_cast<AdTypes>(0)), "") << "AdTypes has no value 0";
}

}  // namespace
