// SharedUtils: the refusal test, module logs and the identity fields.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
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

}  // namespace
