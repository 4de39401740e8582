// The end-to-end runner itself, on a small shell script standing in for the game:
// environment entries and arguments reach the child unchanged, whatever shell
// characters they hold, and the time limit ends a run that hangs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/io/files.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

std::filesystem::path script(const testing_support::TempDir& dir, const std::string& body) {
  const auto path = dir / "child.sh";
  EXPECT_TRUE(eng::files::writeAtomic(path, "#!/bin/sh\n" + body + "\n"));
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

TEST(RunBinary, EnvironmentAndArgumentsWithShellCharactersArriveAsTheyWereGiven) {
  testing_support::TempDir dir;
  const auto child = script(dir, R"(printf '%s|' "$PS_PROBE" "$@"; echo; echo oops >&2; exit 4)");
  const auto r = testing_support::runBinary(child, {"it's", "a  b", "$HOME", "`x`;|&"},
                                            {"PS_PROBE=one 'two' $three"}, "/data dir", 30);
  EXPECT_EQ(r.exitCode, 4) << r.output;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.output, "one 'two' $three|--data-dir|/data dir|it's|a  b|$HOME|`x`;|&|\noops\n");
}

TEST(RunBinary, ARunPastItsTimeLimitIsReportedAsTimedOut) {
  testing_support::TempDir dir;
  const auto r =
      testing_support::runBinary(script(dir, "echo started; exec sleep 30"), {}, {}, dir.path(), 1);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(r.output, "started\n");
}

TEST(RunBinary, LinesStartingWithKeepsOrderAndSkipsTheRest) {
  EXPECT_EQ(testing_support::linesStartingWith("bench a\nx bench\nbench b\n", "bench"),
            (std::vector<std::string>{"bench a", "bench b"}));
}

}  // namespace
