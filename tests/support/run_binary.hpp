// Runs a binary of this build as a child process: arguments, environment, its own
// data folder, merged output, exit code and a time limit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct BinaryRun {
  int exitCode = -1;      // -1 when the process could not start or did not exit normally
  bool timedOut = false;  // the time limit ended the run
  std::string output;     // standard output and standard error together, in order
};

// Under the test runner's own limit per test, so a hang still reports its output.
constexpr int kBinaryTimeoutSeconds = 280;

// Runs `binary` with `args`, every word quoted for the shell, and the "NAME=value"
// entries of `environment` added. `dataDir` is passed as --data-dir; a fresh
// temporary folder when absent, so no run sees another's files.
BinaryRun runBinary(const std::filesystem::path& binary, const std::vector<std::string>& args,
                    const std::vector<std::string>& environment,
                    const std::optional<std::filesystem::path>& dataDir, int timeoutSeconds);

#ifdef PS_BINARY_PATH
// The binary of this build that these tests run (tests/CMakeLists.txt defines its
// path): the game binary for game and end-to-end tests, ps-engine-binary (the
// engine's scenes, no game code) for engine tests.
inline BinaryRun runBinary(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment = {},
                           const std::optional<std::filesystem::path>& dataDir = std::nullopt) {
  return runBinary(PS_BINARY_PATH, args, environment, dataDir, kBinaryTimeoutSeconds);
}
#endif

// One shell word, whatever `s` holds.
std::string shellQuoted(const std::string& s);

// The lines of `text` that begin with `prefix`, in order.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix);

}  // namespace testing_support
