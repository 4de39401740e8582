// files::AtomicWriter, writeAtomic in pieces: the target changes only on commit,
// every other ending removes the temporary, and failures name the file.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/io/files.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace files = eng::files;

TEST(AtomicWriter, PiecesReachTheTargetOnlyOnCommit) {
  testing_support::TempDir dir;
  const auto file = dir / "cache/ads/clip.webm";
  // The folders cache/ads do not exist yet, so the write has to create them along with the file.
  // Its content is the old state that readers must see until the commit.
  ASSERT_TRUE(files::writeAtomic(file, std::string_view("old")));

  files::AtomicWriter writer;
  ASSERT_TRUE(writer.open(file)) << writer.problem();
  // The refused second open must leave the first one intact: the appends and the commit below
  // still go through the same writer.
  EXPECT_FALSE(writer.open(file)) << "a second open of an open writer";
  ASSERT_TRUE(writer.append("first piece, "));
  ASSERT_TRUE(writer.append(std::string(100000, 'x')));
  // An empty piece succeeds and adds nothing, so the size is 13 for the first text plus 100000.
  ASSERT_TRUE(writer.append(""));
  EXPECT_EQ(writer.size(), 13u + 100000u);
  // Meanwhile the pieces sit in the one temporary and readers see the old file.
  EXPECT_EQ(files::listTemporaries(file), std::vector<std::filesystem::path>{writer.temporaryPath()});
  EXPECT_EQ(files::readText(file), "old");

  ASSERT_TRUE(writer.commit()) << writer.problem();
  EXPECT_EQ(files::readText(file), "first piece, " + std::string(100000, 'x'));
  EXPECT_TRUE(files::listTemporaries(file).empty());
  EXPECT_FALSE(writer.isOpen());
  EXPECT_FALSE(writer.append("late")) << "appending after commit";
}

TEST(AtomicWriter, EveryEndingButCommitRemovesTheTemporaryAndKeepsTheTarget) {
  enum class End { Abort, Destroy, AbortAfterFlush };
  for (const End end : {End::Abort, End::Destroy, End::AbortAfterFlush}) {
    // Both starting points matter: an existing target keeps its content, and a target that was
    // absent must not appear, not even as an empty file.
    for (const bool targetExists : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "ending " << static_cast<int>(end) << ", target exists " << targetExists);
      testing_support::TempDir dir;
      const auto file = dir / "icon.png";
      if (targetExists) {
        ASSERT_TRUE(files::writeAtomic(file, std::string_view("kept")));
      }
      // Held by pointer so that the Destroy ending can run the destructor in the middle of the
      // test, while the temporary is still in place.
      auto writer = std::make_unique<files::AtomicWriter>();
      ASSERT_TRUE(writer->open(file));
      ASSERT_TRUE(writer->append("half a pict"));
      // Shows that a temporary exists at this point. Without this, finding none afterwards would
      // prove nothing.
      ASSERT_EQ(files::listTemporaries(file).size(), 1u);
      if (end == End::AbortAfterFlush) {
        ASSERT_TRUE(writer->flush());
      }
      if (end == End::Destroy) {
        writer.reset();
      } else {
        writer->abort();
      }
      EXPECT_TRUE(files::listTemporaries(file).empty());
      EXPECT_EQ(files::readText(file), targetExists ? std::optional<std::string>("kept") : std::nullopt);
      // After Destroy there is no writer left to ask. After an abort, a commit has nothing to put
      // in place and must fail.
      if (writer) {
        EXPECT_FALSE(writer->commit()) << "commit after abort";
      }
    }
  }
}

TEST(AtomicWriter, FailuresNameTheFileAndLeaveNothingBehind) {
  testing_support::TempDir dir;
  ASSERT_TRUE(files::writeAtomic(dir / "blocker", std::string_view("a file, not a folder")));
  files::AtomicWriter underAFile;
  // The parent of the target is a regular file, so no folder can be made there and the open itself
  // fails.
  EXPECT_FALSE(underAFile.open(dir / "blocker/icon.png"));
  EXPECT_NE(underAFile.problem().find("blocker/icon.png"), std::string::npos) << underAFile.problem();
  EXPECT_FALSE(underAFile.append("x"));

  // A target that cannot be replaced (a folder with a file in it) fails at commit.
  ASSERT_TRUE(files::writeAtomic(dir / "taken/inside", std::string_view("x")));
  files::AtomicWriter overAFolder;
  // Opening succeeds even though the target is a folder, because the target is not touched before
  // the commit. The failed commit must then remove its own temporary.
  ASSERT_TRUE(overAFolder.open(dir / "taken"));
  ASSERT_TRUE(overAFolder.append("content"));
  EXPECT_FALSE(overAFolder.commit());
  EXPECT_NE(overAFolder.problem().find("taken"), std::string::npos) << overAFolder.problem();
  EXPECT_TRUE(files::listTemporaries(dir / "taken").empty());
  EXPECT_EQ(files::readText(dir / "taken/inside"), "x");
}

}  // namespace
