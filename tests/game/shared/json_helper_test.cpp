// JsonHelper: the backend's {"Data":[...]} rows and whole records, read through
// their field descriptions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "game/shared/enums.hpp"
#include "game/shared/json_helper.hpp"
#include "game/shared/records.hpp"

namespace {

// Reads JSON at two levels: FromJson and ReadRows take text and want an array under the exact key
// Data, while Read fills one record from an already parsed object. ReadRows returns an empty
// optional on failure and so tells it apart from an empty table; FromJson returns an empty vector
// for both. Records are filled through their field descriptions, and a bad value is logged under
// the label the caller passes.
TEST(JsonHelperTest, ReadsRecordsUnderDataAndNothingElse) {
  using Quorlin::Shared::MediationData;
  auto records = JsonHelper::FromJson<MediationData>(
      R"({"Data":[{"MediationKey":"k1","Platform":"Google","Extra":5},{"Platform":"Apple"}]})");
  // Must stop the test on a wrong count, since the checks below index both rows.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].MediationKey, "k1");
  EXPECT_EQ(records[0].Platform, "Google");
  EXPECT_EQ(records[1].MediationKey, "") << "a missing key keeps its default";
  EXPECT_EQ(records[1].Platform, "Apple");

  // In turn: a bare array, a key in the wrong case, empty text, text that is not JSON, an object
  // where the array belongs, and a plain refusal message.
  for (const char* text : {R"([{"MediationKey":"k"}])", R"({"data":[{"MediationKey":"k"}]})", "", "not json",
                           R"({"Data":{"MediationKey":"k"}})", "Sorry, invalid signature"}) {
    EXPECT_TRUE(JsonHelper::FromJson<MediationData>(text).empty()) << text;
  }
}

TEST(JsonHelperTest, ARowThatIsNotAValidRecordFailsTheWholeReadNamingRowAndField) {
  using Quorlin::Shared::MediationData;
  eng::LogCapture log;
  // The first text has a number in a string field, the second a number where a whole row belongs.
  // Row 0 is good in both, yet it is not returned.
  for (const char* text :
       {R"({"Data":[{"MediationKey":"k1"},{"MediationKey":5}]})", R"({"Data":[{"MediationKey":"k1"},7]})"}) {
    // Without this, the line logged for the first text would satisfy the check for the second.
    log.clear();
    EXPECT_EQ(JsonHelper::ReadRows<MediationData>(text, "reply"), std::nullopt) << text;
    EXPECT_TRUE(JsonHelper::FromJson<MediationData>(text).empty()) << "half a table is no table: " << text;
    // Rows count from 0, so the second row is Data[1]. The quote is left open because a field name
    // may follow the index.
    EXPECT_TRUE(log.contains("reply field \"Data[1]")) << text;
  }
  const auto empty = JsonHelper::ReadRows<MediationData>(R"({"Data":[]})", "reply");
  ASSERT_TRUE(empty.has_value()) << "an empty array is a successful read";
  EXPECT_TRUE(empty->empty());
}

}  // namespace

// A record with one field of each kind the old tolerant reader got wrong.
struct HelperRow {
  // Since 7 and 0.5 are not zero, a failed read that zeroed these fields would be noticed.
  int Use = 7;
  bool On = false;
  float Volume = 0.5f;
  Quorlin::Shared::PlacementNames Placement = Quorlin::Shared::PlacementNames::MainMenu;
};
ENG_DESCRIBED_RECORD(HelperRow, "HelperRow");
void eng::RecordFields<HelperRow>::describe(eng::FieldsBuilder<HelperRow>& fields) {
  // Ties each JSON key to its member. A key without an entry, such as Unknown in the cases below,
  // is skipped without failing the read.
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
  // Expected rows list Use, On, Volume, Placement in declaration order, so reordering the fields
  // of HelperRow breaks them. The large numbers probe narrowing to int: 4294967296 is 2^32 and
  // would wrap to 0, 18446744073709551615 would wrap to -1, and 2147483647 is the largest value
  // that fits.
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
    // A new record for each case, because Read leaves fields it does not set as they were.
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
