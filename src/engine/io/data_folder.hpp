// The app's persistent data folder (save file, preferences, cache, analytics log).
// Resolution order: an explicit override (--data-dir), the PERFECT_SPOT_DATA_DIR
// environment variable, then "$XDG_DATA_HOME/perfect-spot" (default
// "~/.local/share/perfect-spot").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

class DataFolder {
 public:
  static constexpr const char* kEnvVar = "PERFECT_SPOT_DATA_DIR";
  static constexpr const char* kProductFolder = "perfect-spot";

  // The folder in use; created on first call if missing.
  static std::filesystem::path path();
  // Whether path() would now give `folder` (no folder made, nothing allocated): a
  // caller may keep paths built from it while this holds.
  static bool gives(const std::filesystem::path& folder);
  // Overrides the folder for the rest of the run (empty: back to the default rules).
  static void setOverride(const std::filesystem::path& folder);
  // The folder the rules give without any override (for tests of the rules).
  static std::filesystem::path defaultPath();
};

// A fresh data folder under the temporary directory for the life of a check
// (the validate commands), so no player's save is read or written; removed after.
class ScratchDataFolder {
 public:
  explicit ScratchDataFolder(const std::string& purpose);
  ~ScratchDataFolder();
  ScratchDataFolder(const ScratchDataFolder&) = delete;
  ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace eng
