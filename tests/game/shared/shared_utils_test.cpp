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

TEST(JsonHelperTest, ARowThatIsNotAValidRecordFailsTheWholeReadNamingRowAndField) {
  using Quorlin::Shared::MediationData;
  eng::LogCapture log;
  for (const char* text :
       {R"({"Data":[{"MediationKey":"k1"},{"MediationKey":5}]})", R"({"Data":[{"MediationKey":"k1"},7]})"}) {
    log.clear();
    EXPECT_EQ(JsonHelper::ReadRows<MediationData>(text, "reply"), std::nullopt) << text;
    EXPECT_TRUE(JsonHelper::FromJson<MediationData>(text).empty()) << "half a table is no table: " << text;
    EXPECT_TRUE(log.contains("reply field \"Data[1]")) << text;
  }
  const auto empty = JsonHelper::ReadRows<MediationData>(R"({"Data":[]})", "reply");
  ASSERT_TRUE(empty.has_value()) << "an empty array is a successful read";
  EXPECT_TRUE(empty->empty());
}

}  // namespace

// A record with one field of each kind the old tolerant reader got wrong.
struct HelperRow {
  int Use = 7;
  bool On = false;
  float Volume = 0.5f;
  Quorlin::Shared::PlacementNames Placement = Quorlin::Shared::PlacementNames::MainMenu;
};
ENG_DESCRIBED_RECORD(HelperRow, "HelperRow");
void eng::RecordFields<HelperRow>::describe(eng::FieldsBuilder<HelperRow>& fields) {
  fields.field("Use", &HelperRow::Use)
      .field("On", &HelperRow::On)
      .field("Volume", &HelperRow::Volume)
      .field("Placement", &HelperRow::Placement);
}

namespace {

TEST(JsonHelperTest, IllTypedFieldsKeepTheirDefaultsAndAreReported) {
  using Quorlin::Shared::PlacementNames;
  struct Case {
    const char* json;
    bool ok;
    HelperRow expected;
  };
  const HelperRow fresh;
  const Case cases[] = {
      {R"({"Use":"many"})", false, fresh},
      {R"({"On":2})", false, fresh},  // only 0 and 1 stand for false and true
      {R"({"On":1})", true, {7, true, 0.5f, PlacementNames::MainMenu}},
      {R"({"Placement":"LevelFailed"})", true, {7, false, 0.5f, PlacementNames::LevelFailed}},
      {R"({"Placement":"levelfailed"})", false, fresh},  // names are exact
      {R"({"Placement":4})", true, {7, false, 0.5f, PlacementNames::PauseScreen}},
      {R"({"Placement":99})", false, fresh},  // no enumerator has that value
      {R"({"Use":1e300})", false, fresh},
      {R"({"Use":4294967296})", false, fresh},
      {R"({"Use":-3000000000})", false, fresh},
      {R"({"Use":18446744073709551615})", false, fresh},
      {R"({"Use":2147483647})", true, {2147483647, false, 0.5f, PlacementNames::MainMenu}},
      {R"({"Volume":1e300})", false, fresh},
      {R"({"Unknown":1,"Use":3})", true, {3, false, 0.5f, PlacementNames::MainMenu}},
  };
  eng::LogCapture log;
  for (const Case& c : cases) {
    HelperRow r;
    log.clear();
    EXPECT_EQ(JsonHelper::Read(nlohmann::json::parse(c.json), r, "row"), c.ok) << c.json;
    EXPECT_EQ(r.Use, c.expected.Use) << c.json;
    EXPECT_EQ(r.On, c.expected.On) << c.json;
    EXPECT_FLOAT_EQ(r.Volume, c.expected.Volume) << c.json;
    EXPECT_EQ(r.Placement, c.expected.Placement) << c.json;
    EXPECT_EQ(log.contains("row field"), !c.ok) << "a bad value is logged, a good one is not: " << c.json;
  }
}

}  // namespace
