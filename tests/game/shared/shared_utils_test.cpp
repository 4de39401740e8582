// Refusal test, module logs, enumerator names and the "Data" array reader.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
#include "game/shared/enums.hpp"
#include "game/shared/json_helper.hpp"
#include "game/shared/records.hpp"
#include "game/shared/shared_utils.hpp"

namespace {

using Quorlin::Shared::SharedUtils;

struct SharedUtilsTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    SharedUtils::ResetToDefaults();
  }
  void TearDown() override { SharedUtils::ResetToDefaults(); }
};

TEST_F(SharedUtilsTest, RefusalWordsAreFoundInAnyCaseAndAnywhere) {
  struct Case {
    const char* reply;
    bool ovl;        // HasError_OVL(reply, false)
    bool ovlIgnore;  // HasError_OVL(reply, true)
    bool bsl;
  };
  const Case cases[] = {
      {"", false, false, false},
      {"{\"Data\":[]}", false, false, false},
      {"Request FAILED", true, false, true},
      {"{\"Placement\":\"LevelFailed\"}", true, false, true},
      {"Sorry, no project", true, true, true},
      {"SIGNATURE MISMATCH", true, true, true},
      {"invalid platform", true, true, true},
      {"xxINVALIDxx", true, true, true},
      {"fail", false, false, false},
      {"failed and sorry", true, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SharedUtils::HasError_OVL(c.reply, false), c.ovl) << c.reply;
    EXPECT_EQ(SharedUtils::HasError_OVL(c.reply, true), c.ovlIgnore) << c.reply;
    EXPECT_EQ(SharedUtils::HasError_BSL(c.reply), c.bsl) << c.reply;
  }
}

TEST_F(SharedUtilsTest, LogsWriteInfoLinesWithTheirPrefixOnlyWhileEnabled) {
  eng::LogCapture capture;
  SharedUtils::ShowMessage_OVL("m");
  SharedUtils::ShowWarning_OVL("w");
  SharedUtils::ShowError_OVL("e");
  SharedUtils::ShowMessage_BSL("m");
  SharedUtils::ShowWarning_BSL("w");
  SharedUtils::ShowError_BSL("e");
  EXPECT_TRUE(capture.lines().empty());

  SharedUtils::EnableLogs = true;
  SharedUtils::ShowMessage_OVL("one");
  SharedUtils::ShowWarning_OVL("two");
  SharedUtils::ShowError_OVL("three");
  SharedUtils::ShowMessage_BSL("four");
  SharedUtils::ShowWarning_BSL("five");
  SharedUtils::ShowError_BSL("six");
  const char* expected[] = {"Ovalon: one",    "Ovalon: two",    "Ovalon: three",
                            "Quillary: four", "Quillary: five", "Quillary: six"};
  ASSERT_EQ(capture.lines().size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(capture.lines()[i].text, expected[i]);
    EXPECT_EQ(capture.lines()[i].level, eng::LogLevel::Info);
  }
}

TEST_F(SharedUtilsTest, IdentityStartsUnregisteredOnGoogle) {
  EXPECT_EQ(SharedUtils::GetProjectId(), -1);
  EXPECT_EQ(SharedUtils::Platform, Quorlin::Shared::Platforms::Google);
  EXPECT_EQ(SharedUtils::Brand, Quorlin::Shared::Brands::Halvern);
  EXPECT_FALSE(SharedUtils::EnableLogs);
}

TEST_F(SharedUtilsTest, MetaPathSitsBesideTheResourceFolder) {
  const std::string path = SharedUtils::GetSavePath();
  EXPECT_TRUE(path.ends_with("/ProjectSettings/ProjectMeta.asset")) << path;
  EXPECT_EQ(path.find("/resources/"), std::string::npos) << path;
}

template <typename E>
void expectRoundTrip(std::initializer_list<std::pair<E, const char*>> table) {
  for (const auto& [value, name] : table) {
    EXPECT_EQ(eng::enumName(value), name);
    auto parsed = eng::parseEnum<E>(name);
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
  EXPECT_EQ(static_cast<int>(PlacementNames::LevelFailed), 6);
  EXPECT_EQ(static_cast<int>(Brands::Marrowind), 4);
}

TEST(SharedEnums, WronglyCasedOrUnknownNamesFailToParse) {
  using namespace Quorlin::Shared;
  EXPECT_FALSE(eng::parseEnum<PlacementNames>("levelfailed"));
  EXPECT_FALSE(eng::parseEnum<PlacementTypes>("network"));
  EXPECT_FALSE(eng::parseEnum<Platforms>("Udp"));
  EXPECT_FALSE(eng::parseEnum<Platforms>(""));
  EXPECT_FALSE(eng::parseEnum<Quorlin::Ovalon::Generic::SoundType>("PositionCorrect"));
  EXPECT_EQ(eng::enumName(static_cast<AdTypes>(0)), "") << "AdTypes has no value 0";
}

TEST(JsonHelperTest, ReadsRecordsUnderDataAndNothingElse) {
  using Quorlin::Shared::MediationData;
  auto records = JsonHelper::FromJson<MediationData>(
      R"({"Data":[{"MediationKey":"k1","Platform":"Google","Extra":5},{"Platform":"Apple"}]})");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].MediationKey, "k1");
  EXPECT_EQ(records[0].Platform, "Google");
  EXPECT_EQ(records[1].MediationKey, "") << "a missing key keeps its default";
  EXPECT_EQ(records[1].Platform, "Apple");

  for (const char* text : {R"([{"MediationKey":"k"}])", R"({"data":[{"MediationKey":"k"}]})", "", "not json",
                           R"({"Data":{"MediationKey":"k"}})", "Sorry, invalid signature"}) {
    EXPECT_TRUE(JsonHelper::FromJson<MediationData>(text).empty()) << text;
  }
}

TEST(JsonHelperTest, IllTypedFieldsKeepTheirDefaults) {
  struct Row {
    int Use = 7;
    bool On = false;
    Quorlin::Shared::PlacementNames Placement = Quorlin::Shared::PlacementNames::MainMenu;
  };
  nlohmann::json j = {{"Use", "many"}, {"On", 1}, {"Placement", "LevelFailed"}};
  Row r;
  EXPECT_FALSE(JsonHelper::Read(j, "Use", r.Use));
  EXPECT_EQ(r.Use, 7);
  EXPECT_TRUE(JsonHelper::Read(j, "On", r.On));
  EXPECT_TRUE(r.On);
  EXPECT_TRUE(JsonHelper::Read(j, "Placement", r.Placement)) << "named enumerations accept their name";
  EXPECT_EQ(r.Placement, Quorlin::Shared::PlacementNames::LevelFailed);
  j["Placement"] = "levelfailed";
  EXPECT_FALSE(JsonHelper::Read(j, "Placement", r.Placement));
  for (const char* text : {"1e300", "4294967296", "-3000000000", "18446744073709551615"}) {
    int value = 7;
    float volume = 0.5f;
    const auto number = nlohmann::json::parse(text);
    EXPECT_FALSE(JsonHelper::ReadValue(number, value)) << text << " does not fit a 32-bit integer";
    EXPECT_EQ(value, 7);
    if (number.is_number_float()) {
      EXPECT_FALSE(JsonHelper::ReadValue(number, volume)) << text << " does not fit a float";
      EXPECT_FLOAT_EQ(volume, 0.5f);
    }
  }
  int fits = 0;
  EXPECT_TRUE(JsonHelper::ReadValue(nlohmann::json(2147483647), fits));
  EXPECT_EQ(fits, 2147483647);
  j["Placement"] = 4;
  EXPECT_TRUE(JsonHelper::Read(j, "Placement", r.Placement));
  EXPECT_EQ(r.Placement, Quorlin::Shared::PlacementNames::PauseScreen);
}

}  // namespace
