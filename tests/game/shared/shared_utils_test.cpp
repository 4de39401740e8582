// SharedUtils: the refusal test, module logs, the identity fields and the metadata path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/resources.hpp"
#include "game/shared/shared_utils.hpp"
#include "support/temp_dir.hpp"

namespace {

using Quorlin::Shared::SharedUtils;

// Checks the static helpers of SharedUtils: refusal words in reply text, prefixed logs behind a
// switch, the default identity, and a metadata path derived from the resource folder. The log
// switch and the resource root outlive a single test, so the fixture restores the defaults before
// and after each test and takes the root back at the end. GetMeta reads the file at the place
// GetSavePath names, which is why the last test checks the path before it writes there.
struct SharedUtilsTest : ::testing::Test {
  void SetUp() override {
    // Lines still reach a LogCapture with the echo off, as the log test relies on.
    eng::log::setEcho(false);
    SharedUtils::ResetToDefaults();
  }
  void TearDown() override {
    SharedUtils::ResetToDefaults();
    // Otherwise later tests would derive their path from a temporary folder that belonged to an
    // earlier one.
    eng::Resources::setRoot({});
  }
};

TEST_F(SharedUtilsTest, RefusalWordsAreFoundInAnyCaseAndAnywhere) {
  struct Case {
    const char* reply;
    bool ovl;        // HasError_OVL(reply, false)
    bool ovlIgnore;  // HasError_OVL(reply, true)
    // HasError_BSL(reply), which agrees with the ovl column in every row below.
    bool bsl;
  };
  // The flag mutes just the word "failed". A reply naming the placement LevelFailed contains it
  // once case is ignored, so it counts as a refusal with false and passes with true. "failed and
  // sorry" is refused either way because "sorry" still matches, and "fail" is too short to match
  // at all.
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
  // Also means that the indexes further down start at the first line written while enabled.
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
    // The warning and error calls write at Info too, so the level does not tell the three kinds
    // apart.
    EXPECT_EQ(capture.lines()[i].level, eng::LogLevel::Info);
  }
}

TEST_F(SharedUtilsTest, IdentityStartsUnregisteredOnGoogle) {
  // The project id is -1 until one is set.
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

// The metadata path follows the resource folder the running game reads, wherever
// it lies: given as it is, with a trailing separator, or through a link (the build
// tree's), which counts as the folder it points at.
TEST_F(SharedUtilsTest, MetaPathFollowsTheRunningResourceFolder) {
  testing_support::TempDir dir;
  // The result is compared as text, so links in the temporary path itself must be resolved first.
  // The weak form accepts a tail that does not exist yet.
  const auto project = std::filesystem::weakly_canonical(dir.path()) / "project";
  std::filesystem::create_directories(project / "resources");
  std::filesystem::create_directories(dir.path() / "build");
  // The parent of the link by name is build, so a path made without resolving it would end in
  // build/ProjectSettings.
  std::filesystem::create_symlink(project / "resources", dir.path() / "build" / "resources");
  const auto expected = (project / "ProjectSettings" / "ProjectMeta.asset").string();
  // With the trailing separator, parent_path() only strips the separator and stays in resources,
  // one level too deep.
  for (const auto& root :
       {project / "resources", std::filesystem::path((project / "resources").string() + "/"),
        dir.path() / "build" / "resources"}) {
    SCOPED_TRACE(root.string());
    eng::Resources::setRoot(root);
    EXPECT_EQ(SharedUtils::GetSavePath(), expected);
  }
  // The root is still the link from the last pass, so both metadata checks go through it.
  EXPECT_FALSE(SharedUtils::GetMeta()) << "no metadata file yet";
  std::filesystem::create_directories(project / "ProjectSettings");
  ASSERT_TRUE(eng::files::writeAtomic(expected, std::string_view("{}")));
  EXPECT_TRUE(SharedUtils::GetMeta()) << "read from beside the running folder";
}

}  // namespace
