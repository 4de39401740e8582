// What every fuzz target shares: a quiet log (FUZZ_ECHO=1 prints it, to read a
// crash), a scratch folder for readers that open their own file, and a loud stop
// when a property the target checks does not hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"

namespace fuzz {

// Once per process, before the first input.
inline void quietLog() {
  static const bool done = [] {
    eng::log::setEcho(std::getenv("FUZZ_ECHO") != nullptr);
    return true;
  }();
  (void)done;
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process under the temporary directory (fuzz/run.sh points
// TMPDIR at /dev/shm, where the readers' flushes cost nothing), removed at exit.
inline const std::filesystem::path& scratch() {
  static const eng::ScratchDataFolder folder("fuzz");
  return folder.path();
}

// A plain write: the input as the file's whole content (no atomic rename needed here).
inline void writeFile(const std::filesystem::path& file, std::string_view content) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A broken property: say which, and stop as a crash does so libFuzzer keeps the input.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
