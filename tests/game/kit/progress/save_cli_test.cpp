// The game binary's save-file commands (--new-save, --inspect-save), run as a
// player or QA would run them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/files.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

// --inspect-save prints one line and nothing else: the merged output is that line.
testing_support::BinaryRun inspect(const std::filesystem::path& file) {
  return testing_support::runBinary({"--inspect-save", file.string()});
}

int newSave(const std::filesystem::path& dataDir) {
  return testing_support::runBinary({"--new-save"}, {}, dataDir).exitCode;
}

// A short limit: a command that waits on a FIFO or reads a device without end
// shows as a timeout here instead of holding the suite.
constexpr int kQuickSeconds = 20;

testing_support::BinaryRun quickly(const std::vector<std::string>& args,
                                   const std::optional<std::filesystem::path>& dataDir = std::nullopt) {
  return testing_support::runBinary(PS_BINARY_PATH, args, {}, dataDir, kQuickSeconds);
}

// Things a hostile or broken disk can leave at the save path, each made by `make`.
struct HostileCase {
  const char* name;
  std::function<void(const std::filesystem::path& save, const std::filesystem::path& elsewhere)> make;
};

std::vector<HostileCase> hostileCases() {
  return {
      {"folder",
       [](const std::filesystem::path& save, const std::filesystem::path&) {
         ASSERT_TRUE(eng::files::createFolders(save));
         ASSERT_TRUE(eng::files::writeAtomic(save / "inside.txt", "kept"));
       }},
      {"FIFO", [](const std::filesystem::path& save,
                  const std::filesystem::path&) { ASSERT_EQ(::mkfifo(save.c_str(), 0644), 0); }},
      {"link to /dev/zero",
       [](const std::filesystem::path& save, const std::filesystem::path&) {
         std::filesystem::create_symlink("/dev/zero", save);
       }},
      // The game writes this file itself, so it never has a reason to be a link.
      {"link to a valid save",
       [](const std::filesystem::path& save, const std::filesystem::path& elsewhere) {
         ASSERT_EQ(newSave(elsewhere), 0);
         std::filesystem::create_symlink(elsewhere / "SavedGame.json", save);
       }},
      // A valid record padded past the record cap with trailing spaces (still JSON).
      {"larger than a record",
       [](const std::filesystem::path& save, const std::filesystem::path& elsewhere) {
         ASSERT_EQ(newSave(elsewhere), 0);
         const std::string valid = eng::files::readText(elsewhere / "SavedGame.json").value_or("");
         ASSERT_FALSE(valid.empty());
         ASSERT_TRUE(eng::files::writeAtomic(
             save, valid + std::string(static_cast<std::size_t>(eng::files::caps::kRecord), ' ')));
       }},
  };
}

TEST(SaveCommands, NewSaveThenInspectOverTamperedAndBrokenFiles) {
  testing_support::TempDir dir;
  const auto file = dir / "SavedGame.json";

  const auto missing = inspect(file);
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_EQ(missing.output, "missing\n");

  ASSERT_EQ(newSave(dir.path()), 0);
  ASSERT_TRUE(eng::files::exists(file));
  const auto ok = inspect(file);
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_TRUE(ok.output.starts_with("ok ")) << ok.output;
  EXPECT_NE(ok.output.find("LevelDisplay=1"), std::string::npos) << ok.output;
  EXPECT_EQ(ok.output.find('\n'), ok.output.size() - 1) << "exactly one line: " << ok.output;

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
    const std::string edited = c.edit(nlohmann::ordered_json::parse(good));
    ASSERT_TRUE(eng::files::writeAtomic(file, edited));
    const auto inspected = inspect(file);
    EXPECT_EQ(inspected.exitCode, c.code);
    EXPECT_EQ(inspected.output.substr(0, inspected.output.find_first_of(" \n")), c.word) << inspected.output;
    EXPECT_EQ(eng::files::readText(file).value_or(""), edited) << "inspecting never changes the file";
  }

  // The start-up load repairs the broken file and keeps the original beside it.
  ASSERT_EQ(newSave(dir.path()), 0);
  EXPECT_EQ(inspect(file).exitCode, 0);
  EXPECT_TRUE(eng::files::exists(dir / "SavedGame.json.corrupt.1"));
}

// Inspecting answers "unreadable" at once and changes nothing; the start-up load then
// moves the thing aside whole, says what failed (not an edit) and plays on a fresh save.
TEST(SaveCommands, AnythingButASmallRegularFileIsUnreadableAndMovedAsideAtStart) {
  for (const auto& c : hostileCases()) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir, elsewhere;
    const auto file = dir / "SavedGame.json";
    c.make(file, elsewhere.path());
    const auto type = std::filesystem::symlink_status(file).type();
    const auto inspected = quickly({"--inspect-save", file.string()});
    EXPECT_FALSE(inspected.timedOut) << inspected.output;
    EXPECT_EQ(inspected.exitCode, 2) << inspected.output;
    EXPECT_EQ(inspected.output, "unreadable\n");
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), type) << "inspecting never changes the path";

    const auto started = quickly({"--new-save"}, dir.path());
    EXPECT_FALSE(started.timedOut) << started.output;
    EXPECT_EQ(started.exitCode, 0) << started.output;
    EXPECT_NE(started.output.find("[warning] Could not read the save file: \"" + file.string() + "\""),
              std::string::npos)
        << started.output;
    EXPECT_EQ(started.output.find("modification detected"), std::string::npos) << started.output;
    EXPECT_EQ(std::filesystem::symlink_status(dir / "SavedGame.json.unreadable.1").type(), type);
    EXPECT_EQ(quickly({"--inspect-save", file.string()}).exitCode, 0) << "a fresh save in its place";
  }
}

}  // namespace
