// Hostile things to put where a reader expects a file: a folder, a FIFO, a link to
// a device, a file that cannot be opened, one whose read fails, one over the cap.
// Each reader's test runs the same table, so a new reader gets every case.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct HostileFile {
  const char* name;
  // Puts the hostile thing at `path`; `cap` is the reader's size cap.
  std::function<void(const std::filesystem::path& path, std::uint64_t cap)> make;
  // Opening it is refused by permissions: readers must run without root's bypass
  // (runWithoutRoot) for this case to mean anything.
  bool needsUnprivileged = false;
};

// folder, FIFO, link to /dev/zero, unreadable (mode 000), read error (a link to
// /proc/self/mem, whose read fails with EIO), oversized (a sparse file of cap + 1 bytes).
const std::vector<HostileFile>& hostileFiles();

// Runs `check` in a child process under an unprivileged user when the tests run as
// root (root opens a mode-000 file anyway), else in this process; the child's
// gtest failures are not seen, so `check` returns whether it held. True when it did.
bool runWithoutRoot(const std::function<bool()>& check);

}  // namespace testing_support
