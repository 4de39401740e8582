// Child-process runs of a binary of this build, under a time limit.
#include "support/run_binary.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include "support/temp_dir.hpp"

namespace testing_support {

namespace {
// What coreutils' timeout exits with when the limit ended the command.
constexpr int kTimeoutExitCode = 124;
}  // namespace

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

BinaryRun runBinary(const std::filesystem::path& binary, const std::vector<std::string>& args,
                    const std::vector<std::string>& environment,
                    const std::optional<std::filesystem::path>& dataDir, int timeoutSeconds) {
  std::optional<TempDir> freshData;
  if (!dataDir) freshData.emplace();
  const std::filesystem::path data = dataDir ? *dataDir : freshData->path();

  // env takes the quoted entries as words; a quoted prefix would not be an assignment.
  std::string command = "env";
  // A test never reaches past the machine: no request unless a test asks for one
  // (PERFECT_SPOT_OFFLINE=0, e.g. against the sample backend), and then loopback only.
  // The caller's entries come after these, so they win.
  for (const char* guard : {"PERFECT_SPOT_OFFLINE=1", "PERFECT_SPOT_LOOPBACK_ONLY=1"})
    command += " " + shellQuoted(guard);
  for (const auto& variable : environment) command += " " + shellQuoted(variable);
  // The kill after the grace period stops a binary that ignores the first signal.
  command += " timeout --kill-after=10 " + std::to_string(timeoutSeconds) + " " +
             shellQuoted(binary.string()) + " --data-dir " + shellQuoted(data.string());
  for (const auto& a : args) command += " " + shellQuoted(a);
  command += " 2>&1";

  BinaryRun r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
  const int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // timeout exits 124 on the limit, 128+9 when it had to kill.
  if (r.exitCode == kTimeoutExitCode || r.exitCode == 128 + 9) {
    r.timedOut = true;
    r.exitCode = -1;
  }
  return r;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

}  // namespace testing_support
