// ProgramCache: linked GL programs kept on disk as the driver's own program
// binaries, so a later start skips compiling and linking. A cache file belongs to
// one driver and one pair of shader sources; a file of another driver or source,
// or one that is cut short or damaged, is ignored and written anew.
//
//   ProgramCache::setFolder(DataFolder::path() / "shader-cache");  // once, at start
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class ProgramCache {
 public:
  // Where the files go; empty (the default): no cache, every program is compiled.
  static void setFolder(const std::filesystem::path& folder);
  static const std::filesystem::path& folder();

  // The driver a file must come from: GL_VENDOR, GL_RENDERER and GL_VERSION of the
  // current context unless set (tests stand in for another driver this way).
  static void setDriverOverride(std::optional<std::string> driver);
  static std::string driver();

  // Key of a program: its driver and both sources (FNV-1a, 64 bits).
  static std::uint64_t keyOf(std::string_view driver, std::string_view vertexSource,
                             std::string_view fragmentSource);
  static std::filesystem::path fileFor(std::string_view programName);

  // How programs were made since the last reset (what tests and the log read).
  struct Counts {
    int loaded = 0;    // from a cache file
    int compiled = 0;  // from the sources
    int written = 0;   // cache files written
  };
  static Counts& counts();

  // The cached binary of `name` linked into `program` (a fresh program object);
  // false when there is no usable file for this key or the driver refuses it.
  static bool load(unsigned program, std::string_view name, std::uint64_t key);
  // Writes the linked program's binary for `name` and `key` (false, with a log
  // line, when the driver gives none or the file cannot be written).
  static bool store(unsigned program, std::string_view name, std::uint64_t key);
};

}  // namespace eng
