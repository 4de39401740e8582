// The game binary's save-file commands (--new-save, --inspect-save), run as a
// player or QA would run them. Skipped until the binary offers the options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/files.hpp"
#include "support/temp_dir.hpp"

namespace {

// Runs the game binary through a shell and checks the exit code and the one-line output of its two
// save-file commands. Each command is a separate process, so the steps are linked by nothing but
// the save file in the temporary folder. Their order matters: the path is inspected while absent,
// the file is created, its text is replaced by edited variants, and the last variant, cut short,
// is still in place when the closing start-up load runs.
struct CommandResult {
  int code = -1;
  std::string out;
};

CommandResult run(const std::string& args) {
  CommandResult r;
  // Single quotes keep a space in the binary's path from splitting it into two words. Standard
  // error is dropped so that log lines written there cannot mix with output that is compared
  // exactly.
  const std::string command = std::string("'") + PS_BINARY_PATH + "' " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int status = pclose(pipe);
  // A process ended by a signal has no exit status. It yields -1, as a failed popen does, which
  // matches none of the expected codes.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

TEST(SaveCommands, NewSaveThenInspectOverTamperedAndBrokenFiles) {
  if (run("--help").out.find("--inspect-save") == std::string::npos)
    GTEST_SKIP() << "the binary does not offer --inspect-save yet";
  testing_support::TempDir dir;
  const auto file = dir / "SavedGame.json";

  CommandResult missing = run("--inspect-save " + quoted(file));
  EXPECT_EQ(missing.code, 3);
  EXPECT_EQ(missing.out, "missing\n");

  ASSERT_EQ(run("--data-dir " + quoted(dir.path()) + " --new-save").code, 0);
  ASSERT_TRUE(eng::files::exists(file));
  CommandResult ok = run("--inspect-save " + quoted(file));
  EXPECT_EQ(ok.code, 0);
  EXPECT_TRUE(ok.out.starts_with("ok ")) << ok.out;
  EXPECT_NE(ok.out.find("LevelDisplay=1"), std::string::npos) << ok.out;
  EXPECT_EQ(ok.out.find('\n'), ok.out.size() - 1) << "exactly one line: " << ok.out;

  const std::string good = eng::files::readText(file).value_or("");
  struct Case {
    const char* name;
    std::function<std::string(nlohmann::ordered_json)> edit;
    int code;
    const char* word;
  };
  const Case cases[] = {
      {"Coins",
       [](nlohmann::ordered_json j) {
         j["Coins"] = 500;
         return j.dump(4);
       },
       1, "tampered"},
      {"SFXVolume",
       [](nlohmann::ordered_json j) {
         j["SFXVolume"] = 0.5;
         return j.dump(4);
       },
       0, "ok"},
      {"RateCounter",
       [](nlohmann::ordered_json j) {
         j["RateCounter"] = 3;
         return j.dump(4);
       },
       0, "ok"},
      {"no digest",
       [](nlohmann::ordered_json j) {
         j.erase("hashOfSaveData");
         return j.dump(4);
       },
       1, "tampered"},
      {"truncated", [](nlohmann::ordered_json j) { return j.dump(4).substr(0, 30); }, 2, "unreadable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each edit starts from the good text, so one case's change does not carry over into the next.
    const std::string edited = c.edit(nlohmann::ordered_json::parse(good));
    ASSERT_TRUE(eng::files::writeAtomic(file, edited));
    CommandResult inspected = run("--inspect-save " + quoted(file));
    EXPECT_EQ(inspected.code, c.code);
    // Cutting at the first space or newline gets the word from both forms, "ok MusicVolume=..."
    // and "tampered\n".
    EXPECT_EQ(inspected.out.substr(0, inspected.out.find_first_of(" \n")), c.word) << inspected.out;
    EXPECT_EQ(eng::files::readText(file).value_or(""), edited) << "inspecting never changes the file";
  }

  // The start-up load repairs the broken file and keeps the original beside it.
  ASSERT_EQ(run("--data-dir " + quoted(dir.path()) + " --new-save").code, 0);
  EXPECT_EQ(run("--inspect-save " + quoted(file)).code, 0);
  EXPECT_TRUE(eng::files::exists(dir / "SavedGame.json.corrupt"));
}

}  // namespace
