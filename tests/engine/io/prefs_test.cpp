// Preferences and atomic writes: values survive a reload, a torn write leaves the
// old content, malformed files start empty with a warning.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "engine/io/prefs.hpp"
#include "support/temp_dir.hpp"

namespace {

using eng::Prefs;

// A process id above the kernel's limit: no process has it, as for a crashed run.
constexpr long kGonePid = 999999999;
namespace files = eng::files;

struct PrefsTest : ::testing::Test {
  void SetUp() override { eng::log::setEcho(false); }
  testing_support::TempDir dir;
};

TEST_F(PrefsTest, ValuesSurviveAReloadOverTheSameFolder) {
  {
    Prefs prefs(dir.path());
    prefs.setInt("ConsentGiven", 2);
    prefs.setInt("ConsentGiven", 1);  // overwrite
    prefs.setInt("Negative", -7);
    prefs.setString("Name", "Ada \"the\" player");
    prefs.setInt("Gone", 5);
    prefs.deleteKey("Gone");
  }
  Prefs reloaded(dir.path());
  EXPECT_EQ(reloaded.getInt("ConsentGiven", 0), 1);
  EXPECT_EQ(reloaded.getInt("Negative", 0), -7);
  EXPECT_EQ(reloaded.getString("Name"), "Ada \"the\" player");
  EXPECT_FALSE(reloaded.hasKey("Gone"));
  EXPECT_EQ(reloaded.getInt("Gone", 42), 42);
  EXPECT_EQ(reloaded.file(), dir.path() / "prefs.json");
  reloaded.deleteAll();
  EXPECT_FALSE(Prefs(dir.path()).hasKey("ConsentGiven"));
}

TEST_F(PrefsTest, AKeyOfTheOtherKindReadsAsTheDefault) {
  Prefs prefs(dir.path());
  prefs.setString("Level", "3");
  prefs.setInt("Coins", 10);
  EXPECT_TRUE(prefs.hasKey("Level"));
  EXPECT_EQ(prefs.getInt("Level", -1), -1);
  EXPECT_EQ(prefs.getString("Coins", "none"), "none");
  prefs.setInt("Level", 4);  // a set of the other kind replaces the value
  EXPECT_EQ(Prefs(dir.path()).getInt("Level", -1), 4);
}

TEST_F(PrefsTest, MalformedFileWarnsNamingItAndStartsEmpty) {
  const struct {
    const char* label;
    const char* content;
  } cases[] = {
      {"not JSON", "{\"ConsentGiven\": 1"},
      {"an array", "[1, 2, 3]"},
      {"a number", "12"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto file = dir.path() / "prefs.json";
    ASSERT_TRUE(files::writeAtomic(file, std::string_view(c.content)));
    eng::LogCapture log;
    Prefs prefs(dir.path());
    EXPECT_FALSE(prefs.hasKey("ConsentGiven"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find(file.string()), std::string::npos) << log.lines()[0].text;
    // The next change writes a sound file again.
    prefs.setInt("ConsentGiven", 1);
    EXPECT_EQ(Prefs(dir.path()).getInt("ConsentGiven"), 1);
  }
}

TEST_F(PrefsTest, AStringThatIsNotUtf8StillSavesTheFile) {
  {
    Prefs prefs(dir.path());
    prefs.setInt("ConsentGiven", 1);
    prefs.setString("Name", "bad \xff\xfe bytes");
  }
  Prefs reloaded(dir.path());
  EXPECT_EQ(reloaded.getInt("ConsentGiven"), 1);
  EXPECT_TRUE(reloaded.hasKey("Name"));
  EXPECT_EQ(reloaded.getString("Name").substr(0, 4), "bad ");
}

TEST_F(PrefsTest, OutOfRangeStoredNumberReadsAsTheDefault) {
  ASSERT_TRUE(files::writeAtomic(
      dir.path() / "prefs.json",
      std::string_view(
          R"({"Big": 5000000000, "Huge": 18446744073709551615, "Real": 1.5, "Ok": -2147483648})")));
  Prefs prefs(dir.path());
  EXPECT_EQ(prefs.getInt("Big", 9), 9);
  EXPECT_EQ(prefs.getInt("Huge", 9), 9);
  EXPECT_EQ(prefs.getInt("Real", 9), 9);
  EXPECT_EQ(prefs.getInt("Ok", 9), -2147483648);
}

TEST_F(PrefsTest, CrashBeforeTheRenameLeavesTheOldContentReadable) {
  {
    Prefs prefs(dir.path());
    prefs.setInt("Level", 3);
  }
  // A crash after the temporary file was (partly) written, before the rename.
  const auto file = dir.path() / "prefs.json";
  ASSERT_TRUE(
      files::writeAtomic(files::temporaryPathFor(file, kGonePid), std::string_view("{\"Level\": 9, \"Tr")));
  {
    eng::LogCapture log;
    Prefs prefs(dir.path());
    EXPECT_EQ(prefs.getInt("Level"), 3);
    EXPECT_TRUE(log.lines().empty());
    // The stale temporary file does not stop the next write.
    prefs.setInt("Level", 4);
  }
  EXPECT_EQ(Prefs(dir.path()).getInt("Level"), 4);
  EXPECT_TRUE(files::listTemporaries(file).empty());
}

TEST_F(PrefsTest, FailedWriteWarnsAndKeepsTheValueInMemory) {
  // The "folder" is a plain file, so nothing can be written under it.
  const auto notAFolder = dir.path() / "blocker";
  ASSERT_TRUE(files::writeAtomic(notAFolder, std::string_view("x")));
  Prefs prefs(notAFolder);
  eng::LogCapture log;
  prefs.setInt("ConsentGiven", 1);
  EXPECT_TRUE(log.contains("could not be written"));
  EXPECT_FALSE(prefs.save());
  EXPECT_EQ(prefs.getInt("ConsentGiven"), 1);
}

TEST_F(PrefsTest, SharedPrefsFollowTheDataFolder) {
  testing_support::TempDir other;
  eng::DataFolder::setOverride(dir.path());
  Prefs::shared().setInt("ConsentGiven", 1);
  eng::DataFolder::setOverride(other.path());
  EXPECT_FALSE(Prefs::shared().hasKey("ConsentGiven"));
  eng::DataFolder::setOverride(dir.path());
  EXPECT_EQ(Prefs::shared().getInt("ConsentGiven"), 1);
  eng::DataFolder::setOverride({});
}

TEST(AtomicWrite, ReplacesTheWholeFileAndCreatesParentFolders) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "a" / "b" / "save.json";
  ASSERT_TRUE(files::writeAtomic(file, std::string_view("first, and rather long content")));
  ASSERT_TRUE(files::writeAtomic(file, std::string_view("second")));
  EXPECT_EQ(files::readText(file), "second");
  EXPECT_TRUE(files::listTemporaries(file).empty());
  // A target that cannot be replaced (a folder) fails and keeps it.
  EXPECT_FALSE(files::writeAtomic(dir.path() / "a", std::string_view("x")));
  EXPECT_TRUE(files::isFolder(dir.path() / "a"));
}

}  // namespace
