// Persistent data folder resolution.
#include "engine/io/data_folder.hpp"

#include <unistd.h>

#include <cstdlib>

#include "engine/io/files.hpp"

namespace eng {
namespace {
// Picks the data folder from a process-wide override or, without one, from environment variables
// read again on each call. path() also creates the folder, while gives() repeats the choice by
// comparing text, so the order and joining in defaultPath() must match there. ScratchDataFolder
// holds the same override during its lifetime.
std::filesystem::path& overridePath() {
  static std::filesystem::path p;
  return p;
}
}  // namespace

std::filesystem::path DataFolder::defaultPath() {
  // A variable set to "" counts as unset; this one is used whole, without kProductFolder added.
  if (const char* env = std::getenv(kEnvVar); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / kProductFolder;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / kProductFolder;
}

bool DataFolder::gives(const std::filesystem::path& folder) {
  if (!overridePath().empty()) return overridePath().native() == folder.native();
  if (const char* env = std::getenv(kEnvVar); env && *env) return folder.native() == env;
  // "<base>/<rest>" as operator/ joins them (no second separator after a trailing one).
  const auto joined = [&folder](std::string_view base, std::string_view middle) {
    std::string_view f = folder.native();
    if (f.substr(0, base.size()) != base) return false;
    f.remove_prefix(base.size());
    // With base "/data", "/data/perfect-spot" leaves "/perfect-spot" and the slash is dropped;
    // "/database/perfect-spot" leaves "base/perfect-spot" and is refused.
    if (!base.empty() && base.back() != '/') {
      if (f.empty() || f.front() != '/') return false;
      f.remove_prefix(1);
    }
    if (f.substr(0, middle.size()) != middle) return false;
    f.remove_prefix(middle.size());
    return f == kProductFolder;
  };
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return joined(xdg, "");
  const char* home = std::getenv("HOME");
  return joined(home && *home ? home : "/tmp", ".local/share/");
}

std::filesystem::path DataFolder::path() {
  std::filesystem::path p = overridePath().empty() ? defaultPath() : overridePath();
  files::createFolders(p);
  return p;
}

void DataFolder::setOverride(const std::filesystem::path& folder) { overridePath() = folder; }

ScratchDataFolder::ScratchDataFolder(const std::string& purpose) {
  std::error_code ec;
  // The process id keeps simultaneous runs apart; within one process, equal purposes share a
  // folder.
  path_ = std::filesystem::temp_directory_path(ec) /
          ("perfect-spot-" + purpose + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(path_, ec);
  DataFolder::setOverride(path_);
}

ScratchDataFolder::~ScratchDataFolder() {
  // Returns to the default rules, not to an override set earlier.
  DataFolder::setOverride({});
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace eng
