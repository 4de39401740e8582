// The game binary's level commands: --validate-levels on the shipped scene, and
// the autoplay bot through the real input path to a win or a loss, from the
// level given with --level.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

// exitCode stays -1 when the pipe cannot be opened or the shell does not exit normally, so neither
// case can pass for an expected 0 or 2.
struct BinaryRun {
  int exitCode = -1;
  std::string output;
};

// Each call gets its own data folder, so no run sees a save left by another.
BinaryRun runBinary(const std::vector<std::string>& args) {
  testing_support::TempDir data;
  std::string command =
      "SDL_AUDIODRIVER=dummy '" + std::string(PS_BINARY_PATH) + "' --data-dir '" + data.path().string() + "'";
  // Single quotes stop the shell from splitting or expanding an argument, which must therefore
  // contain no single quote itself.
  for (const auto& a : args) command += " '" + a + "'";
  // popen reads only standard output, so standard error is merged in for the tests to find
  // messages from either.
  command += " 2>&1";
  BinaryRun r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) r.output.append(buffer, n);
  // The loop above reads to end of file first; closing earlier could end a still writing child
  // with SIGPIPE. pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives
  // as 512, which WEXITSTATUS turns back into 2.
  const int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Matches at position 0 only and keeps the output's order, so back() is the last such line
// printed.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

}  // namespace

TEST(LevelCommands, ValidateLevelsPassesOnTheShippedScene) {
  const BinaryRun r = runBinary({"--validate-levels"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("validate-levels: 5 levels of scene 'GamePlay' are sound"), std::string::npos)
      << r.output;
}

TEST(LevelCommands, AutoplayWinsTheChosenLevelAndEndsTheRun) {
  const BinaryRun r = runBinary({"--headless", "--scene", "GamePlay", "--level", "1", "--autoplay", "win",
                                 "--frames", "30000", "--strict"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const auto lines = linesStartingWith(r.output, "autoplay: ");
  // Stops the test here, since back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty()) << r.output;
  EXPECT_EQ(lines.back(), "autoplay: won level 1");
  // Refused attempts carry this prefix too, so a sixth try of either kind would fail the count.
  EXPECT_EQ(linesStartingWith(r.output, "autoplay: placement ").size(), 5u) << r.output;
  EXPECT_NE(r.output.find("progress 100 % !"), std::string::npos) << r.output;
  // The bot asked the run to end: well before the frame budget.
  EXPECT_EQ(r.output.find("ran 30000 frames"), std::string::npos) << r.output;
}

TEST(LevelCommands, AutoplayLosesWithThreeRefusedPlacements) {
  const BinaryRun r =
      runBinary({"--headless", "--scene", "GamePlay", "--autoplay", "lose", "--frames", "30000"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const auto lines = linesStartingWith(r.output, "autoplay: ");
  ASSERT_FALSE(lines.empty()) << r.output;
  EXPECT_EQ(lines.back(), "autoplay: lost level 0");
  const auto placements = linesStartingWith(r.output, "autoplay: placement ");
  ASSERT_EQ(placements.size(), 3u) << r.output;
  for (const auto& p : placements) EXPECT_NE(p.find("refused, a heart lost"), std::string::npos) << p;
}

// The scene has five levels, 0 to 4, so 5 and -1 are the nearest values outside the range.
TEST(LevelCommands, OutOfRangeLevelAndUnknownGoalAreUsageErrors) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--level", "5"}, std::vector<std::string>{"--level", "-1"},
        std::vector<std::string>{"--autoplay", "draw"}}) {
    const BinaryRun r = runBinary(args);
    EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1] << "\n" << r.output;
  }
}
