// The save written at a level's end: the same bytes a freshly built document
// prints (so older files and their digests still match), loaded back as saved,
// following the data folder when it changes or goes away, and allocating nothing
// once the record's shape is known; and the same save written on a helper thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/shared/shared_utils.hpp"
#include "support/counting_allocator.hpp"
#include "support/fresh_process.hpp"
#include "support/temp_dir.hpp"

namespace {

using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::PlayerData;
using Quorlin::Ovalon::SaveData;

struct SaveWrite : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    Quorlin::Shared::SharedUtils::ResetToDefaults();
    eng::DataFolder::setOverride(dir.path());
    SaveData::Instance = std::make_shared<SaveData>();
  }
  void TearDown() override {
    SaveData::Instance.reset();
    eng::DataFolder::setOverride({});
    Quorlin::Shared::SharedUtils::ResetToDefaults();
  }
  static std::string textAt(const std::filesystem::path& folder) {
    return eng::files::readText(folder / OVL_SaveSystem::kSaveFileName).value_or("<none>");
  }
  // What the save wrote before it kept its documents: the record's digest copy
  // and the record itself, each built and printed whole.
  static void expectWrittenAsAFreshDocument(const std::filesystem::path& folder) {
    const SaveData& live = *SaveData::Instance;
    EXPECT_EQ(live.hashOfSaveData,
              OVL_SaveSystem::HashGenerator(OVL_SaveSystem::Serialize(live.SaveObjectCreator())));
    EXPECT_EQ(textAt(folder), OVL_SaveSystem::Serialize(live));
  }
  // Heap allocations made by `work` (none counted under the sanitizers).
  template <class Work>
  static long allocationsDuring(Work&& work) {
#if PS_COUNT_ALLOCATIONS
    const long before = gAllocations.load();
    work();
    return gAllocations.load() - before;
#else
    work();
    return 0;
#endif
  }
  testing_support::TempDir dir;
};

SaveData record(float music, float sfx, std::int32_t level, std::int32_t coins, std::int32_t rate,
                std::vector<PlayerData> players) {
  // The shown level one on and the gems a third of the coins, without overflowing
  // at the bounds the table tries.
  const std::int32_t display = level < std::numeric_limits<std::int32_t>::max() ? level + 1 : level;
  SaveData r(level, display, 2, coins, -(coins / 3), std::move(players), 9, 11);
  r.MusicVolume = music;
  r.SFXVolume = sfx;
  r.RateCounter = rate;
  return r;
}

// In order: values overwritten in a kept document of the same shape, and shapes
// that change (players added and removed, none at all).
TEST_F(SaveWrite, EachSaveWritesTheBytesAFreshDocumentPrintsAndLoadsBack) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  const std::vector<SaveData> records = {
      SaveData(),
      record(0.25f, 0.5f, 3, 120, 5, {PlayerData(true), PlayerData(false)}),
      record(0.1f, 0.7f, 4, 121, 6, {PlayerData(false), PlayerData(true)}),
      record(0.0f, 1e-7f, kMax, kMin, kMax, {PlayerData(true), PlayerData(true)}),
      record(-0.0f, 3.4e38f, -1, kMax, kMin, {PlayerData(true), PlayerData(false), PlayerData(true)}),
      record(1.0f, 0.3333333f, 0, 0, 0, {}),
      record(0.9f, 0.8f, 12, 7, 1, {PlayerData(false)}),
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    *SaveData::Instance = records[i];
    ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
    expectWrittenAsAFreshDocument(dir.path());
    const SaveData saved = *SaveData::Instance;
    *SaveData::Instance = SaveData();
    OVL_SaveSystem::LoadProgress();
    const SaveData& loaded = *SaveData::Instance;
    EXPECT_EQ(loaded.Level, saved.Level);
    EXPECT_EQ(loaded.Coins, saved.Coins);
    EXPECT_EQ(loaded.Gems, saved.Gems);
    EXPECT_EQ(loaded.RateCounter, saved.RateCounter);
    EXPECT_EQ(loaded.MusicVolume, saved.MusicVolume);
    EXPECT_EQ(loaded.SFXVolume, saved.SFXVolume);
    EXPECT_EQ(loaded.PlayersData, saved.PlayersData);
    EXPECT_EQ(loaded.hashOfSaveData, saved.hashOfSaveData);  // accepted, not reset
    EXPECT_EQ(textAt(dir.path()), OVL_SaveSystem::Serialize(saved));
  }
}

TEST_F(SaveWrite, SavesFollowTheDataFolderWhenItChangesOrIsRemoved) {
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  testing_support::TempDir other;
  eng::DataFolder::setOverride(other.path());
  SaveData::Instance->Coins = 40;
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  expectWrittenAsAFreshDocument(other.path());
  EXPECT_NE(textAt(dir.path()), textAt(other.path()));
  std::filesystem::remove_all(other.path());
  SaveData::Instance->Coins = 41;
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  expectWrittenAsAFreshDocument(other.path());
  EXPECT_EQ(eng::files::listTemporaries(other.path() / OVL_SaveSystem::kSaveFileName).size(), 0u);
}

TEST_F(SaveWrite, ALevelEndSaveAllocatesNothingOnceTheRecordHasBeenSaved) {
  *SaveData::Instance = record(0.6f, 0.4f, 8, 300, 2, {PlayerData(true), PlayerData(false)});
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());  // the start-up save
  EXPECT_EQ(allocationsDuring([] {
              for (int level = 0; level < 4; ++level) {
                SaveData& r = *SaveData::Instance;
                ++r.Level;
                ++r.LevelDisplay;
                r.Coins += 25;
                r.PlayersData[1].isUnlocked = level % 2 == 0;
                EXPECT_TRUE(OVL_SaveSystem::SaveProgress());
              }
            }),
            0);
  expectWrittenAsAFreshDocument(dir.path());
  EXPECT_EQ(SaveData::Instance->Level, 12);
}

// ---- saves on a helper thread -------------------------------------------------

// Quick saves in a row, each read back at once by one of the ways the game reads
// or replaces the file: whichever comes, it sees the newest state, and no older
// write lands after a newer one.
TEST_F(SaveWrite, BackgroundSavesLandInOrderAndEveryReadSeesTheNewest) {
  *SaveData::Instance = record(0.6f, 0.4f, 1, 10, 2, {PlayerData(true), PlayerData(false)});
  enum class Then { Nothing, Inspect, Load, FrameSave, Finish };
  const Then thens[] = {Then::Nothing,   Then::Inspect, Then::Nothing, Then::Nothing, Then::Load,
                        Then::FrameSave, Then::Nothing, Then::Finish,  Then::Inspect};
  for (int round = 0; round < 40; ++round) {
    for (const Then then : thens) {
      SaveData& r = *SaveData::Instance;
      ++r.Level;
      r.Coins += 3;
      r.PlayersData[1].isUnlocked = !r.PlayersData[1].isUnlocked;
      ASSERT_TRUE(OVL_SaveSystem::SaveProgressInBackground());
      const SaveData newest = *SaveData::Instance;
      switch (then) {
        case Then::Nothing:
          continue;
        case Then::Inspect: {
          const auto seen = OVL_SaveSystem::Inspect(dir.path() / OVL_SaveSystem::kSaveFileName);
          ASSERT_EQ(seen.state, OVL_SaveSystem::FileState::Ok);
          EXPECT_EQ(seen.record->Level, newest.Level);
          EXPECT_EQ(seen.record->Coins, newest.Coins);
          break;
        }
        case Then::Load:
          *SaveData::Instance = SaveData();
          OVL_SaveSystem::LoadProgress();
          EXPECT_EQ(SaveData::Instance->Level, newest.Level);
          EXPECT_EQ(SaveData::Instance->PlayersData, newest.PlayersData);
          EXPECT_EQ(SaveData::Instance->hashOfSaveData, newest.hashOfSaveData) << "accepted, not reset";
          break;
        case Then::FrameSave:
          // A save on the frame right behind one on the helper: the helper's older
          // state never lands over it.
          SaveData::Instance->Coins += 1000;
          ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
          break;
        case Then::Finish:
          OVL_SaveSystem::FinishSaves();
          break;
      }
      EXPECT_EQ(textAt(dir.path()), OVL_SaveSystem::Serialize(*SaveData::Instance));
    }
  }
  OVL_SaveSystem::FinishSaves();
  expectWrittenAsAFreshDocument(dir.path());
  EXPECT_EQ(eng::files::listTemporaries(dir.path() / OVL_SaveSystem::kSaveFileName).size(), 0u);
}

TEST_F(SaveWrite, ADeleteAfterABackgroundSaveIsNotUndoneByIt) {
  for (int i = 0; i < 20; ++i) {
    SaveData::Instance->Coins = i;
    ASSERT_TRUE(OVL_SaveSystem::SaveProgressInBackground());
  }
  OVL_SaveSystem::DeleteProgress();
  OVL_SaveSystem::FinishSaves();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / OVL_SaveSystem::kSaveFileName));
}

// The write fails on the helper (the data folder is a file): the next file
// operation tells it once, on the calling thread; the record lives on in memory
// and the next save where it can be written lands.
TEST_F(SaveWrite, ABackgroundWriteThatFailsIsLoggedOnceByTheNextLook) {
  eng::LogCapture log;
  testing_support::TempDir other;
  const auto blocked = other.path() / "not-a-folder";
  ASSERT_TRUE(eng::files::writeAtomic(blocked, std::string_view("x")));
  eng::DataFolder::setOverride(blocked);
  SaveData::Instance->Coins = 7;
  ASSERT_TRUE(OVL_SaveSystem::SaveProgressInBackground());
  OVL_SaveSystem::FinishSaves();
  EXPECT_EQ(log.count("Could not write the save file"), 1);
  OVL_SaveSystem::FinishSaves();
  EXPECT_EQ(log.count("Could not write the save file"), 1) << "told once";
  eng::DataFolder::setOverride(dir.path());
  ASSERT_TRUE(OVL_SaveSystem::SaveProgressInBackground());
  OVL_SaveSystem::FinishSaves();
  EXPECT_EQ(log.count("Could not write the save file"), 1);
  expectWrittenAsAFreshDocument(dir.path());
  EXPECT_EQ(SaveData::Instance->Coins, 7);
}

TEST_F(SaveWrite, BackgroundSavesAllocateNothingOnceTheRecordHasBeenSaved) {
  *SaveData::Instance = record(0.6f, 0.4f, 8, 300, 2, {PlayerData(true), PlayerData(false)});
  // The helper starts and both of its buffers (the one waiting, the one writing) grow.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(OVL_SaveSystem::SaveProgressInBackground());
    OVL_SaveSystem::FinishSaves();
  }
  EXPECT_EQ(allocationsDuring([] {
              for (int level = 0; level < 4; ++level) {
                ++SaveData::Instance->Level;
                SaveData::Instance->Coins += 25;
                EXPECT_TRUE(OVL_SaveSystem::SaveProgressInBackground());
                OVL_SaveSystem::FinishSaves();
              }
            }),
            0);
  expectWrittenAsAFreshDocument(dir.path());
}

TEST_F(SaveWrite, TheFirstBackgroundSaveAfterALoadAllocatesNothing) {
  // As at start: the file is read (a missing one is created by a save on the frame).
  OVL_SaveSystem::LoadProgress();
  *SaveData::Instance = record(0.6f, 0.4f, 8, 300, 2, {PlayerData(true), PlayerData(false)});
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  // The first level's end: its save goes to the helper, which has not written yet.
  EXPECT_EQ(allocationsDuring([] {
              ++SaveData::Instance->Level;
              EXPECT_TRUE(OVL_SaveSystem::SaveProgressInBackground());
              OVL_SaveSystem::FinishSaves();
            }),
            0);
  expectWrittenAsAFreshDocument(dir.path());
}

constexpr const char* kShutdownFolderVariable = "PS_SAVE_SHUTDOWN_TEST_FOLDER";

// Run in a process of its own: saves in a row, then the program ends at once
// without waiting for them itself.
TEST(SaveShutdown, DISABLED_SavesInARowThenExit) {
  eng::log::setEcho(false);
  const char* folder = std::getenv(kShutdownFolderVariable);
  if (!folder) std::_Exit(3);
  eng::DataFolder::setOverride(folder);
  SaveData::Instance = std::make_shared<SaveData>();
  for (int i = 1; i <= 60; ++i) {
    SaveData::Instance->Coins = i;
    SaveData::Instance->Level = i % 5;
    if (!OVL_SaveSystem::SaveProgressInBackground()) std::_Exit(4);
  }
  std::exit(0);
}

TEST(SaveShutdown, TheNewestBackgroundSaveIsOnDiskWhenTheProgramHasEnded) {
  testing_support::TempDir dir;
  ::setenv(kShutdownFolderVariable, dir.path().c_str(), 1);
  const int status = testing_support::runAloneInFreshProcess("SaveShutdown.DISABLED_SavesInARowThenExit");
  ::unsetenv(kShutdownFolderVariable);
  ASSERT_EQ(status, 0);
  const auto saved = OVL_SaveSystem::Inspect(dir.path() / OVL_SaveSystem::kSaveFileName);
  ASSERT_EQ(saved.state, OVL_SaveSystem::FileState::Ok);
  EXPECT_EQ(saved.record->Coins, 60);
  EXPECT_EQ(saved.record->Level, 0);
  EXPECT_EQ(eng::files::listTemporaries(dir.path() / OVL_SaveSystem::kSaveFileName).size(), 0u);
}

}  // namespace
