// The save-file commands of the game binary.
#include "game/kit/progress/save_cli.hpp"

#include <iostream>
#include <sstream>

#include "engine/io/data_folder.hpp"
#include "game/kit/progress/ovl_save_system.hpp"

namespace Quorlin::Ovalon {

namespace {

// Backs two save-file commands: one loads progress in a chosen folder and checks the resulting
// file, the other prints a file's state on one line. Both rest on OVL_SaveSystem::Inspect and
// return 0 only for an Ok file.
std::string describe(const SaveData& r) {
  std::ostringstream s;
  s << "MusicVolume=" << r.MusicVolume << " SFXVolume=" << r.SFXVolume << " Level=" << r.Level
    << " LevelDisplay=" << r.LevelDisplay << " SubLevel=" << r.SubLevel << " Coins=" << r.Coins
    << " Gems=" << r.Gems << " RateCounter=" << r.RateCounter << " PlayersData=[";
  // Two players print as [unlocked,locked], and an empty list as [].
  for (std::size_t i = 0; i < r.PlayersData.size(); ++i)
    s << (i ? "," : "") << (r.PlayersData[i].isUnlocked ? "unlocked" : "locked");
  s << "] VoskAdsCounter=" << r.VoskAdsCounter
    << " VoskAdsConditionalCounter=" << r.VoskAdsConditionalCounter;
  return s.str();
}

}  // namespace

int runNewSave(const std::filesystem::path& dataDir) {
  // Set before anything else, since the path inspected below comes from DataFolder.
  eng::DataFolder::setOverride(dataDir);
  SaveData::Instance = std::make_shared<SaveData>();
  OVL_SaveSystem::LoadProgress();
  // Success is judged by the file on disk, not by the record in memory.
  const auto after = OVL_SaveSystem::Inspect(eng::DataFolder::path() / OVL_SaveSystem::kSaveFileName);
  return after.state == OVL_SaveSystem::FileState::Ok ? 0 : 1;
}

// The record is read only for Ok and Tampered; the exit codes 1, 2 and 3 tell the failures apart.
int runInspectSave(const std::filesystem::path& file, std::ostream& out) {
  const auto result = OVL_SaveSystem::Inspect(file);
  switch (result.state) {
    case OVL_SaveSystem::FileState::Ok:
      out << "ok " << describe(*result.record) << "\n";
      return 0;
    case OVL_SaveSystem::FileState::Tampered:
      out << "tampered " << describe(*result.record) << "\n";
      return 1;
    case OVL_SaveSystem::FileState::Unreadable:
      out << "unreadable\n";
      return 2;
    case OVL_SaveSystem::FileState::Missing:
      break;
  }
  out << "missing\n";
  return 3;
}

int runInspectSave(const std::filesystem::path& file) { return runInspectSave(file, std::cout); }

}  // namespace Quorlin::Ovalon
