// Save file: layout, digest, write-through, tamper reset, unreadable-file recovery,
// interrupted saves and the two save-file commands.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/save_cli.hpp"
#include "game/shared/shared_utils.hpp"
#include "support/temp_dir.hpp"

namespace {

using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::PlayerData;
using Quorlin::Ovalon::SaveData;
using Quorlin::Shared::SharedUtils;
using FileState = OVL_SaveSystem::FileState;

// A process id above the kernel's limit: no process has it, as for a crashed run.
constexpr long kGonePid = 999999999;

// For its lifetime, file rights apply to this process as to a player's: as root (the
// usual test user here) the effective user and group become "nobody", since root
// passes every permission check; any other user already has its own rights.
class WithoutRootRights {
 public:
  WithoutRootRights() {
    if (::geteuid() != 0) return;
    const passwd* nobody = ::getpwnam("nobody");
    // The group changes first, because after the user change the process would no longer have the
    // right to change its group. These calls set the effective ids and leave the real ones at
    // root, which is what lets the destructor go back.
    if (!nobody || ::setegid(nobody->pw_gid) != 0 || ::seteuid(nobody->pw_uid) != 0) return;
    dropped_ = true;
  }
  // The user comes back first, so the group change runs with root's rights again. A failure aborts
  // the whole run: carrying on would leave the later tests with the wrong rights and give
  // misleading results.
  ~WithoutRootRights() {
    if (dropped_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  }
  WithoutRootRights(const WithoutRootRights&) = delete;
  WithoutRootRights& operator=(const WithoutRootRights&) = delete;
  // False when root could not become another user: permission cases cannot be shown.
  static bool possible() { return ::geteuid() != 0 || ::getpwnam("nobody") != nullptr; }

 private:
  // Set once both changes have gone through, so the destructor has nothing to undo for a process
  // that was not root to begin with.
  bool dropped_ = false;
};

// Replaces the whole mode instead of adding bits, so perms::none really closes a file. This
// overload of permissions throws on failure, so a case cannot run on with the wrong rights.
void setMode(const std::filesystem::path& p, std::filesystem::perms mode) {
  std::filesystem::permissions(p, mode, std::filesystem::perm_options::replace);
}

// Gives each test its own data folder and a default live record. The save system's static
// functions work on SaveData::Instance and the overridden folder, so a test imitates a restart of
// the game by putting a new record in Instance and calling LoadProgress.
struct SaveSystemTest : ::testing::Test {
  // The logs are switched on after the reset to defaults, so the reset cannot undo the setting.
  // Tests that look for the "successfully loaded" and "successfully created" lines rely on it.
  void SetUp() override {
    eng::log::setEcho(false);
    SharedUtils::ResetToDefaults();
    SharedUtils::EnableLogs = true;
    eng::DataFolder::setOverride(dir.path());
    SaveData::Instance = std::make_shared<SaveData>();
  }
  // The live record, the folder override and the shared settings are process-wide and would leak
  // into the next test. The override is cleared while the folder still exists, since the dir
  // member is destroyed after TearDown.
  void TearDown() override {
    SaveData::Instance.reset();
    eng::DataFolder::setOverride({});
    SharedUtils::ResetToDefaults();
  }
  std::filesystem::path savePath() const { return dir / OVL_SaveSystem::kSaveFileName; }
  std::string fileText() const { return eng::files::readText(savePath()).value_or("<none>"); }
  nlohmann::ordered_json fileJson() const { return nlohmann::ordered_json::parse(fileText()); }
  // Writes past the save system, so the digest inside the text is not brought up to date; this is
  // how the tests make an edited file. A failed ASSERT here leaves this helper but not the test
  // that called it.
  void writeFile(const std::string& text) { ASSERT_TRUE(eng::files::writeAtomic(savePath(), text)); }
  // Names of the numbered copies of the save file now in the folder, sorted.
  std::vector<std::string> keptCopies() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      // The dot after the suffix is part of the match, so a name that ends at the suffix, without
      // a number, is not counted.
      const std::string name = e.path().filename().string();
      for (const char* suffix : {OVL_SaveSystem::kCorruptSuffix, OVL_SaveSystem::kUnreadableSuffix,
                                 OVL_SaveSystem::kTamperedSuffix})
        if (name.starts_with(std::string(OVL_SaveSystem::kSaveFileName) + suffix + "."))
          names.push_back(name);
    }
    // A directory iterator gives names in no set order. The sort compares text, so lists compared
    // with this one have to be sorted the same way.
    std::sort(names.begin(), names.end());
    return names;
  }
  // A kept copy may be a folder with content, which plain remove would refuse. For a copy that is
  // a link, remove_all deletes the link and leaves its target. The names are collected before the
  // first removal, so the folder does not change while it is being listed.
  void removeKeptCopies() {
    for (const auto& name : keptCopies()) std::filesystem::remove_all(dir / name);
  }

  // A progressed record, saved.
  void saveProgressedRecord() {
    // Each value differs from the default of a new record, so a field that is lost on saving or
    // loading shows up. The volumes 0.25 and 0.5 are exact in binary and survive the trip through
    // text without rounding.
    auto& r = *SaveData::Instance;
    r.MusicVolume = 0.25f;
    r.SFXVolume = 0.5f;
    r.Level = 3;
    r.LevelDisplay = 7;
    r.SubLevel = 2;
    r.Coins = 120;
    r.Gems = 4;
    r.RateCounter = 5;
    r.PlayersData = {PlayerData(true), PlayerData(false)};
    r.VoskAdsCounter = 9;
    r.VoskAdsConditionalCounter = 11;
    ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  }
  testing_support::TempDir dir;
};

TEST_F(SaveSystemTest, FirstStartCreatesAFreshFileWithMembersInOrder) {
  eng::LogCapture capture;
  OVL_SaveSystem::LoadProgress();
  ASSERT_TRUE(eng::files::exists(savePath()));
  auto j = fileJson();
  std::vector<std::string> keys;
  // ordered_json iterates in the order of the file. The plain json type sorts its keys and would
  // hide a change of member order.
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"MusicVolume", "SFXVolume", "Level", "LevelDisplay", "SubLevel",
                                            "Coins", "Gems", "RateCounter", "PlayersData", "VoskAdsCounter",
                                            "VoskAdsConditionalCounter", "hashOfSaveData"}));
  EXPECT_EQ(j["MusicVolume"], 1.0);
  EXPECT_EQ(j["SFXVolume"], 1.0);
  EXPECT_EQ(j["LevelDisplay"], 1);
  EXPECT_EQ(j["Coins"], 0);
  EXPECT_TRUE(j["PlayersData"].is_array() && j["PlayersData"].empty());
  const std::string digest = j["hashOfSaveData"];
  // A SHA-256 digest has 32 bytes, written as two hex digits each, which makes 64 characters.
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
  EXPECT_TRUE(capture.contains("Ovalon: Game save file successfully created at: " + savePath().string()));
  // A missing file is a first start, not an edit, so the player must not be warned.
  EXPECT_FALSE(capture.contains(OVL_SaveSystem::kTamperWarning));
}

TEST_F(SaveSystemTest, HashIsLowercaseHexSha256) {
  // Pins both the algorithm and the lowercase hex form. A change in either would make the digests
  // stored in existing saves stop matching, and those saves would be reset as edited.
  EXPECT_EQ(OVL_SaveSystem::HashGenerator(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(OVL_SaveSystem::HashGenerator("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The left-out fields stay in the copy but carry their default values: 1 for both volumes, 0 for
// RateCounter and no digest text. That fits the tamper cases below, where an edited volume or
// RateCounter keeps the progress while an edited Coins value loses it. The digest has to be left
// out because it cannot cover itself.
TEST_F(SaveSystemTest, DigestCopyLeavesVolumesRateCounterAndDigestOut) {
  auto& r = *SaveData::Instance;
  r.MusicVolume = 0.1f;
  r.SFXVolume = 0.2f;
  r.RateCounter = 8;
  r.hashOfSaveData = "x";
  r.Coins = 33;
  r.PlayersData = {PlayerData(true)};
  SaveData copy = r.SaveObjectCreator();
  EXPECT_EQ(copy.MusicVolume, 1.0f);
  EXPECT_EQ(copy.SFXVolume, 1.0f);
  EXPECT_EQ(copy.RateCounter, 0);
  EXPECT_EQ(copy.hashOfSaveData, "");
  EXPECT_EQ(copy.Coins, 33);
  EXPECT_EQ(copy.PlayersData, r.PlayersData);
}

TEST_F(SaveSystemTest, TwoSavesInARowProduceIdenticalFilesAndLeaveNoTemporary) {
  saveProgressedRecord();
  const std::string first = fileText();
  // The live record may by now hold the digest of the first save. If that fed into the second
  // digest, the two files would differ.
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  EXPECT_EQ(fileText(), first);
  EXPECT_TRUE(eng::files::listTemporaries(savePath()).empty());
}

TEST_F(SaveSystemTest, ReloadingAValidFileRestoresEveryField) {
  saveProgressedRecord();
  // The new record holds defaults, so the values checked below can have come from nowhere but the
  // file.
  SaveData::Instance = std::make_shared<SaveData>();
  eng::LogCapture capture;
  OVL_SaveSystem::LoadProgress();
  const auto& r = *SaveData::Instance;
  EXPECT_FLOAT_EQ(r.MusicVolume, 0.25f);
  EXPECT_FLOAT_EQ(r.SFXVolume, 0.5f);
  EXPECT_EQ(r.Level, 3);
  EXPECT_EQ(r.LevelDisplay, 7);
  EXPECT_EQ(r.SubLevel, 2);
  EXPECT_EQ(r.Coins, 120);
  EXPECT_EQ(r.Gems, 4);
  EXPECT_EQ(r.RateCounter, 5);
  EXPECT_EQ(r.PlayersData, (std::vector<PlayerData>{PlayerData(true), PlayerData(false)}));
  EXPECT_EQ(r.VoskAdsCounter, 9);
  EXPECT_EQ(r.VoskAdsConditionalCounter, 11);
  EXPECT_FALSE(capture.contains(OVL_SaveSystem::kTamperWarning));
  EXPECT_TRUE(capture.contains("Game save file successfully loaded from: " + savePath().string()));
}

// A save written by version 0.1.0 (before records were read through their field
// descriptions): it still loads as untouched progress, and saving it again gives
// the same bytes, so every player's existing save and digest keep working.
TEST_F(SaveSystemTest, ASaveFromVersion010LoadsAndSavesBackByteForByte) {
  const auto fixture =
      eng::files::readText(std::filesystem::path(PS_TEST_DIR) / "fixtures/SavedGame-0.1.0.json");
  // Stops here when the fixture cannot be read, because the next line dereferences the optional.
  ASSERT_TRUE(fixture);
  writeFile(*fixture);
  eng::LogCapture capture;
  OVL_SaveSystem::LoadProgress();
  EXPECT_FALSE(capture.contains(OVL_SaveSystem::kTamperWarning));
  EXPECT_EQ(OVL_SaveSystem::Inspect(savePath()).state, FileState::Ok);
  const auto& r = *SaveData::Instance;
  EXPECT_EQ(r.Level, 7);
  EXPECT_EQ(r.LevelDisplay, 12);
  EXPECT_EQ(r.Coins, 1234);
  // 0.7 has no exact binary form, so the byte comparison at the end also requires that a volume is
  // written with the same digits it was read from.
  EXPECT_FLOAT_EQ(r.MusicVolume, 0.7f);
  EXPECT_EQ(r.PlayersData, (std::vector<PlayerData>{PlayerData(true), PlayerData(false), PlayerData(true)}));
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  EXPECT_EQ(fileText(), *fixture);
}

// Each case edits a saved progressed file; loading either keeps the progress
// (with the edited value) or resets it, and the inspect command agrees.
struct TamperCase {
  const char* name;
  std::function<std::string(nlohmann::ordered_json)> edit;  // the edited file text
  // True when LoadProgress must log the tamper warning and replace the progress with a fresh
  // record.
  bool resets;
  // What inspection must report. Its numeric value is also the expected exit code of the inspect
  // command.
  FileState inspected;
  const char* keptAs;  // the suffix of the numbered copy kept before the reset, if any
  // Called when resets is false, and left empty in the other cases, where calling it would throw.
  // A new accepted case must therefore supply one.
  std::function<void(const SaveData&)> checkAccepted;
};

TEST_F(SaveSystemTest, EditedFilesResetOrAreAcceptedByWhatTheDigestCovers) {
  // Builds an edit that sets one member and leaves the stored digest as it was. The JSON arrives
  // by value, so the edit works on its own copy, and dump(4) writes it with an indent of four.
  auto editMember = [](const char* key, nlohmann::ordered_json value) {
    return [key, value](nlohmann::ordered_json j) {
      j[key] = value;
      return j.dump(4);
    };
  };
  const char* kTampered = OVL_SaveSystem::kTamperedSuffix;
  const char* kCorrupt = OVL_SaveSystem::kCorruptSuffix;
  const TamperCase cases[] = {
      {"Coins", editMember("Coins", 99999), true, FileState::Tampered, kTampered, {}},
      {"Gems", editMember("Gems", 5), true, FileState::Tampered, kTampered, {}},
      {"Level", editMember("Level", 4), true, FileState::Tampered, kTampered, {}},
      {"PlayersData",
       editMember("PlayersData",
                  nlohmann::ordered_json::array({{{"isUnlocked", true}}, {{"isUnlocked", true}}})),
       true,
       FileState::Tampered,
       kTampered,
       {}},
      {"altered digest",
       editMember("hashOfSaveData", std::string(64, 'a')),
       true,
       FileState::Tampered,
       kTampered,
       {}},
      {"missing digest",
       [](nlohmann::ordered_json j) {
         // A record without a digest counts as edited, not as an older format. Otherwise deleting
         // this one member would let any other change through.
         j.erase("hashOfSaveData");
         return j.dump(4);
       },
       true,
       FileState::Tampered,
       kTampered,
       {}},
      {"MusicVolume", editMember("MusicVolume", 0.75), false, FileState::Ok, nullptr,
       [](const SaveData& r) { EXPECT_FLOAT_EQ(r.MusicVolume, 0.75f); }},
      {"SFXVolume", editMember("SFXVolume", 0.0), false, FileState::Ok, nullptr,
       [](const SaveData& r) { EXPECT_FLOAT_EQ(r.SFXVolume, 0.0f); }},
      {"RateCounter", editMember("RateCounter", 42), false, FileState::Ok, nullptr,
       [](const SaveData& r) { EXPECT_EQ(r.RateCounter, 42); }},
      {"unknown member", editMember("Extra", "hello"), false, FileState::Ok, nullptr,
       [](const SaveData& r) { EXPECT_EQ(r.Coins, 120); }},
      {"truncated JSON",
       [](nlohmann::ordered_json j) { return j.dump(4).substr(0, 40); },
       true,
       FileState::Unreadable,
       kCorrupt,
       {}},
      {"empty file",
       [](nlohmann::ordered_json) { return std::string(); },
       true,
       FileState::Unreadable,
       kCorrupt,
       {}},
      {"not an object",
       [](nlohmann::ordered_json) { return std::string("[1,2,3]"); },
       true,
       FileState::Unreadable,
       kCorrupt,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With the earlier copies gone, this case's copy gets number 1, the number expected below. A
    // new progressed record is saved as well, because the case before may have reset the progress.
    removeKeptCopies();
    SaveData::Instance = std::make_shared<SaveData>();
    saveProgressedRecord();
    const std::string edited = c.edit(fileJson());
    writeFile(edited);

    std::ostringstream line;
    const int code = Quorlin::Ovalon::runInspectSave(savePath(), line);
    EXPECT_EQ(code, static_cast<int>(c.inspected));
    EXPECT_EQ(fileText(), edited) << "inspecting must not change the file";
    // The list is in the order of the exit codes, so the code serves as the index: 0 is ok, 1
    // tampered, 2 unreadable and 3 missing. Reordering the FileState values would change what the
    // command returns to its callers.
    const char* words[] = {"ok", "tampered", "unreadable", "missing"};
    EXPECT_EQ(line.str().substr(0, line.str().find_first_of(" \n")), words[code]);

    SaveData::Instance = std::make_shared<SaveData>();
    eng::LogCapture capture;
    OVL_SaveSystem::LoadProgress();
    const auto& r = *SaveData::Instance;
    // The warning is expected for broken JSON too, not just for a digest that does not match: the
    // truncated, empty and non-object cases inspect as Unreadable yet have resets set to true.
    EXPECT_EQ(capture.contains(OVL_SaveSystem::kTamperWarning), c.resets);
    // This line is logged even when the progress was reset, so its presence does not show that the
    // old record was accepted.
    EXPECT_TRUE(capture.contains("Ovalon: Game save file successfully loaded from: " + savePath().string()));
    EXPECT_EQ(keptCopies(), c.keptAs ? std::vector<std::string>{std::string(OVL_SaveSystem::kSaveFileName) +
                                                                c.keptAs + ".1"}
                                     : std::vector<std::string>{});
    if (c.keptAs) {
      // The copy must hold the edited text byte for byte, taken before the fresh record replaced
      // the file.
      EXPECT_EQ(
          eng::files::readText(OVL_SaveSystem::KeptCopyPath(savePath(), c.keptAs, 1)).value_or("<none>"),
          edited);
    }
    if (c.resets) {
      EXPECT_EQ(r.Coins, 0);
      EXPECT_EQ(r.Level, 0);
      EXPECT_EQ(r.LevelDisplay, 1);
      EXPECT_FLOAT_EQ(r.MusicVolume, 1.0f);
      EXPECT_TRUE(r.PlayersData.empty());
      // Comparing the file with the serialized live record shows that the reset reached the disk
      // as well as memory, so the next start will not find the edited file again.
      EXPECT_EQ(fileText(), OVL_SaveSystem::Serialize(r)) << "the fresh record is written";
      EXPECT_EQ(OVL_SaveSystem::Inspect(savePath()).state, FileState::Ok);
    } else {
      EXPECT_EQ(r.Coins, 120);
      EXPECT_EQ(r.Level, 3);
      c.checkAccepted(r);
    }
  }
}

TEST_F(SaveSystemTest, TamperWarningIsWrittenEvenWithKitLogsOff) {
  saveProgressedRecord();
  auto j = fileJson();
  j["Coins"] = 1;
  writeFile(j.dump(4));
  // With the kit's logs off, the "successfully loaded" line disappears, which is why exactly one
  // captured line is expected: the warning, which does not depend on this switch.
  SharedUtils::EnableLogs = false;
  eng::LogCapture capture;
  OVL_SaveSystem::LoadProgress();
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].text, OVL_SaveSystem::kTamperWarning);
  EXPECT_EQ(capture.lines()[0].level, eng::LogLevel::Warning);
}

// A save that cannot be read is not an edited one: the log says what failed, the
// file is moved aside whole (a rename keeps bytes it cannot read) and play goes on
// with a fresh record written in its place.
struct UnreadableCase {
  const char* name;
  // Leaves something unreadable at `save` (its folder holds a progressed save there).
  std::function<void(const std::filesystem::path& save, const std::filesystem::path& elsewhere)> make;
  // The expected type of the moved item itself. It is compared through symlink_status, so a link
  // counts as a link and not as the file it points to.
  std::filesystem::file_type keptType;
  // Needed for the permission case, because root can read a file whose mode is none and the load
  // would simply succeed.
  bool asAPlayer = false;  // loaded without root's rights
};

TEST_F(SaveSystemTest, ASaveThatCannotBeReadIsMovedAsideWholeAndNotTakenForAnEdit) {
  namespace fs = std::filesystem;
  // Added to a record of n bytes, this gives the cap plus n, which is over the limit for any
  // non-empty record. Spaces after the value are still valid JSON, so size is the one reason left
  // to refuse the file.
  const std::string padding(static_cast<std::size_t>(eng::files::caps::kRecord), ' ');
  const UnreadableCase cases[] = {
      {"no read permission", [](const fs::path& save, const fs::path&) { setMode(save, fs::perms::none); },
       fs::file_type::regular, true},
      {"larger than a record",
       [&padding](const fs::path& save, const fs::path&) {
         ASSERT_TRUE(eng::files::writeAtomic(save, eng::files::readText(save).value_or("") + padding));
       },
       fs::file_type::regular},
      {"a folder",
       [](const fs::path& save, const fs::path&) {
         fs::remove(save);
         // The folder holds a file so that the test can tell a move of the whole folder from an
         // empty one created under the new name.
         ASSERT_TRUE(eng::files::writeAtomic(save / "inside.txt", "kept"));
       },
       fs::file_type::directory},
      {"a FIFO",
       [](const fs::path& save, const fs::path&) {
         fs::remove(save);
         // Opening a FIFO for reading normally waits until a writer appears, so a load that opened
         // it in the plain way would hang here instead of failing.
         ASSERT_EQ(::mkfifo(save.c_str(), 0644), 0);
       },
       fs::file_type::fifo},
      {"a socket (cannot be opened)",
       [](const fs::path& save, const fs::path&) {
         fs::remove(save);
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // sun_path is a small fixed array and strcpy checks no length. The strict comparison
         // leaves room for the closing null byte, so a long temporary path fails the test instead
         // of overrunning the array.
         ASSERT_LT(save.string().size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, save.c_str());
         // bind creates the socket's entry in the folder, and closing the descriptor does not
         // remove it, so the save path goes on holding a socket.
         ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(s);
       },
       fs::file_type::socket},
      {"a link to a save elsewhere",
       [](const fs::path& save, const fs::path& elsewhere) {
         // The target is the valid progressed save itself, so it is the link that gets refused and
         // not the content behind it.
         fs::rename(save, elsewhere / "other.json");
         fs::create_symlink(elsewhere / "other.json", save);
       },
       fs::file_type::symlink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asAPlayer && !WithoutRootRights::possible()) continue;
    testing_support::TempDir elsewhere;
    removeKeptCopies();
    SaveData::Instance = std::make_shared<SaveData>();
    saveProgressedRecord();
    c.make(savePath(), elsewhere.path());
    const fs::path kept = OVL_SaveSystem::KeptCopyPath(savePath(), OVL_SaveSystem::kUnreadableSuffix, 1);
    const auto before = fs::symlink_status(savePath()).type();
    // The bytes are taken before the load for comparison with the kept copy. The file is opened to
    // its owner for the read and closed again where the case needs that, and the limit is twice
    // the record cap because the padded file would not fit within one. Other types have no bytes
    // to compare and give an empty string.
    const std::string bytesBefore = before == fs::file_type::regular ? [&] {
      setMode(savePath(), fs::perms::owner_read);
      std::string b = eng::files::readText(savePath(), 2 * eng::files::caps::kRecord).value_or("<none>");
      if (c.asAPlayer) setMode(savePath(), fs::perms::none);
      return b;
    }()
                                                                     : std::string();

    SaveData::Instance = std::make_shared<SaveData>();
    eng::LogCapture capture;
    {
      // The player's folder is theirs to write; only the file is closed to them.
      if (c.asAPlayer) setMode(dir.path(), fs::perms::all);
      // The optional ends with this block, so root's rights are back before the checks below read
      // the files and change their modes.
      std::optional<WithoutRootRights> player;
      if (c.asAPlayer) player.emplace();
      // A rename needs write permission on the folder and none on the file, so even a file with
      // mode none can be moved aside here.
      OVL_SaveSystem::LoadProgress();
    }
    EXPECT_FALSE(capture.contains(OVL_SaveSystem::kTamperWarning)) << "not logged as a modification";
    EXPECT_EQ(capture.count("Could not read the save file: \"" + savePath().string() + "\""), 1);
    EXPECT_TRUE(
        capture.contains("It is kept as " + kept.string() + ", and the game plays on a fresh record"));
    EXPECT_EQ(SaveData::Instance->Coins, 0);
    EXPECT_EQ(SaveData::Instance->LevelDisplay, 1);
    EXPECT_EQ(OVL_SaveSystem::Inspect(savePath()).state, FileState::Ok) << "a fresh file in its place";
    EXPECT_EQ(OVL_SaveSystem::Inspect(savePath()).record->Coins, 0);
    EXPECT_EQ(keptCopies(), std::vector<std::string>{kept.filename().string()});
    EXPECT_EQ(fs::symlink_status(kept).type(), c.keptType);
    if (c.keptType == fs::file_type::regular) {
      // The rename carried the closed mode along with the file, so the copy must be opened before
      // its bytes can be compared.
      setMode(kept, fs::perms::owner_read);
      EXPECT_EQ(eng::files::readText(kept, 2 * eng::files::caps::kRecord).value_or("<none>"), bytesBefore);
    }
    if (c.keptType == fs::file_type::directory) {
      EXPECT_EQ(eng::files::readText(kept / "inside.txt").value_or("<none>"), "kept");
    }
    if (c.keptType == fs::file_type::symlink) {
      // The link was moved as a link: it still names the same target, and the save behind it was
      // neither copied nor moved.
      EXPECT_EQ(fs::read_symlink(kept), elsewhere / "other.json");
    }
  }
}

// Each kind of unusable file gets its own numbered copies: the next free number each
// time, none replaced by a newer one, and only the last five of a kind kept.
TEST_F(SaveSystemTest, UnusableSavesAreNumberedAndOnlyTheLastFiveOfEachKindAreKept) {
  namespace fs = std::filesystem;
  struct KindCase {
    const char* suffix;
    // Leaves the unusable file of event `n` at the save path.
    std::function<void(int n)> make;
    // Whether `copy` is what event `n` left.
    std::function<bool(const fs::path& copy, int n)> isFrom;
  };
  const auto text = [](const fs::path& p) { return eng::files::readText(p).value_or("<none>"); };
  const KindCase kinds[] = {
      {OVL_SaveSystem::kCorruptSuffix, [&](int n) { writeFile("not a record " + std::to_string(n)); },
       [&](const fs::path& copy, int n) { return text(copy) == "not a record " + std::to_string(n); }},
      {OVL_SaveSystem::kTamperedSuffix,
       [&](int n) {
         auto j = fileJson();
         // The number of the event goes into the value, so each copy can be traced to the event
         // that left it: event 3 leaves 1003 coins. The digest is not updated, which makes the
         // file count as tampered.
         j["Coins"] = 1000 + n;
         writeFile(j.dump(4));
       },
       [&](const fs::path& copy, int n) {
         return nlohmann::json::parse(text(copy), nullptr, false).value("Coins", -1) == 1000 + n;
       }},
      {OVL_SaveSystem::kUnreadableSuffix,
       [&](int n) {
         // The load before this event left a regular file at the path, and it has to go before a
         // folder can take the same name.
         fs::remove(savePath());
         ASSERT_TRUE(eng::files::writeAtomic(savePath() / ("event-" + std::to_string(n)), ""));
       },
       [](const fs::path& copy, int n) { return eng::files::exists(copy / ("event-" + std::to_string(n))); }},
  };
  // Two events more than are kept, so the oldest copies have to be dropped. With five kept there
  // are seven events, and copies 3 to 7 remain.
  constexpr int kEvents = OVL_SaveSystem::kKeptCopies + 2;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.suffix);
    removeKeptCopies();
    OVL_SaveSystem::LoadProgress();  // a valid file to start from
    for (int n = 1; n <= kEvents; ++n) {
      kind.make(n);
      OVL_SaveSystem::LoadProgress();
      // Looks for the copy under the event's own number right after the load. Numbers keep rising
      // once old copies are dropped: the seventh event leaves copy 7 and does not reuse the freed
      // number 1.
      EXPECT_TRUE(kind.isFrom(OVL_SaveSystem::KeptCopyPath(savePath(), kind.suffix, n), n)) << "event " << n;
      EXPECT_EQ(OVL_SaveSystem::Inspect(savePath()).state, FileState::Ok);
    }
    std::vector<std::string> expected;
    // The first number still kept: 7 - 5 + 1 = 3.
    for (int n = kEvents - OVL_SaveSystem::kKeptCopies + 1; n <= kEvents; ++n) {
      const fs::path copy = OVL_SaveSystem::KeptCopyPath(savePath(), kind.suffix, n);
      EXPECT_TRUE(kind.isFrom(copy, n)) << copy << " was replaced";
      expected.push_back(copy.filename().string());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keptCopies(), expected);
  }
}

// When even the move aside fails (a folder the player cannot write), the file is
// the player's only copy: the run plays on a fresh record in memory and nothing
// writes over or deletes that file, even once writing would work again.
TEST_F(SaveSystemTest, AnUnusableSaveThatCannotBeMovedAsideIsNeverWrittenOverInThatRun) {
  namespace fs = std::filesystem;
  if (!WithoutRootRights::possible()) GTEST_SKIP() << "no user without root's rights";
  struct StuckCase {
    const char* name;
    std::function<void()> make;
    // Set after the content is in place. The edited case stays readable for others, so its load
    // gets as far as the digest check and fails later, at the move.
    fs::perms fileMode;
    const char* logged;
    // 120 for the closed file, whose content was good all along, and 0 for the edited one, which
    // is reset as soon as it can be moved aside.
    std::int32_t coinsAfterRepair;  // loaded at the next start once the rights are back
  };
  const StuckCase cases[] = {
      {"cannot be read", [] {}, fs::perms::none, "Could not read the save file: \"", 120},
      {"edited",
       [&] {
         auto j = fileJson();
         j["Coins"] = 777;
         writeFile(j.dump(4));
       },
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
       "failed its check", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SaveData::Instance = std::make_shared<SaveData>();
    saveProgressedRecord();
    c.make();
    // Read before the mode is changed, while the content can still be opened.
    const std::string bytes = fileText();
    setMode(savePath(), c.fileMode);
    // Readable, not writable, for anyone (the owner included).
    setMode(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    SaveData::Instance = std::make_shared<SaveData>();
    eng::LogCapture capture;
    {
      WithoutRootRights player;
      OVL_SaveSystem::LoadProgress();
    }
    EXPECT_TRUE(capture.contains(c.logged));
    EXPECT_TRUE(capture.contains("is left untouched: this run plays on a fresh record without saving over " +
                                 savePath().string()));
    EXPECT_EQ(SaveData::Instance->Coins, 0) << "a fresh record in memory";

    // Writing works again (the folder is writable), yet the file stays as it was.
    setMode(dir.path(), fs::perms::owner_all);
    // Drops the messages of the load, so the skipped save found below must come from the calls
    // that follow.
    capture.clear();
    // AddCoins changes the record in memory and also tries to save it. The explicit SaveProgress
    // then shows that the refusal is reported to the caller as false.
    SaveData::Instance->AddCoins(5);
    EXPECT_FALSE(OVL_SaveSystem::SaveProgress());
    EXPECT_TRUE(capture.contains("Save skipped: " + savePath().string()));
    // Deleting is held back in the same way as saving, because this file is still the player's
    // only copy.
    OVL_SaveSystem::DeleteProgress();
    // The mode is opened after the save and the delete were tried, just so that the test can read
    // the bytes back.
    setMode(savePath(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fileText(), bytes);
    EXPECT_TRUE(keptCopies().empty());
    // A refused save must stop before it creates its temporary file, now that the folder would
    // accept one.
    EXPECT_TRUE(eng::files::listTemporaries(savePath()).empty());

    // The next start decides afresh, with the rights back: the readable progress
    // loads again, the edited file is now moved aside; either way play saves again.
    SaveData::Instance = std::make_shared<SaveData>();
    // A new load is what ends the refusal to save; giving the rights back was not enough.
    OVL_SaveSystem::LoadProgress();
    EXPECT_EQ(SaveData::Instance->Coins, c.coinsAfterRepair);
    // Progress that loads stays where it is and leaves no copy, while an edited file is moved
    // aside and leaves one.
    EXPECT_EQ(keptCopies().size(), c.coinsAfterRepair == 0 ? 1u : 0u);
    EXPECT_TRUE(OVL_SaveSystem::SaveProgress());
    removeKeptCopies();
  }
}

TEST_F(SaveSystemTest, ASaveInterruptedBeforeTheRenameLeavesThePreviousSaveLoadable) {
  saveProgressedRecord();
  const std::string previous = fileText();
  // The crash: a newer save reached its temporary file (half written) but never
  // the rename over the real file.
  SaveData::Instance->Coins = 500;
  const std::string newer = OVL_SaveSystem::Serialize(*SaveData::Instance);
  ASSERT_TRUE(eng::files::createFolders(dir.path()));
  {
    // The process id is part of the temporary's name. An id that no process has marks the file as
    // left over, so the load may clear it. Half of the text is written, which would be broken JSON
    // if it were ever taken for the save.
    std::FILE* f = std::fopen(eng::files::temporaryPathFor(savePath(), kGonePid).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(newer.data(), 1, newer.size() / 2, f);
    std::fclose(f);
  }
  EXPECT_EQ(fileText(), previous);

  SaveData::Instance = std::make_shared<SaveData>();
  eng::LogCapture capture;
  OVL_SaveSystem::LoadProgress();
  EXPECT_FALSE(capture.contains(OVL_SaveSystem::kTamperWarning));
  // 120 and not 500: the unfinished newer save is thrown away and is not promoted to be the real
  // one.
  EXPECT_EQ(SaveData::Instance->Coins, 120);
  EXPECT_EQ(fileText(), previous);
  EXPECT_TRUE(eng::files::listTemporaries(savePath()).empty()) << "stale temporary removed";
}

// A temporary left by an earlier run, whatever it is (here a folder with content,
// which the fixed name of older versions made a permanent block on saving), is
// cleared at load; one that cannot be cleared is logged and saving goes on.
TEST_F(SaveSystemTest, StaleTemporaryFoldersAreClearedAndNeverStopSaving) {
  namespace fs = std::filesystem;
  struct StaleCase {
    const char* name;
    fs::path temporary;
    bool asAPlayer;  // the folder is root's: a player cannot clear it
  };
  const StaleCase cases[] = {
      {"fixed name of older versions", dir / (std::string(OVL_SaveSystem::kSaveFileName) + ".tmp"), false},
      {"of a process that is gone", eng::files::temporaryPathFor(savePath(), kGonePid), false},
      {"that cannot be removed", eng::files::temporaryPathFor(savePath(), kGonePid), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This case needs a temporary that belongs to root and a load by someone else. In a run that
    // is not root's, both would belong to the same user, and the removal would succeed.
    if (c.asAPlayer && (::geteuid() != 0 || !WithoutRootRights::possible())) continue;
    SaveData::Instance = std::make_shared<SaveData>();
    saveProgressedRecord();
    // The content matters, since a plain remove fails on a folder that is not empty. In the last
    // case the inner entries also lie in folders that root owns, which the player may not change.
    ASSERT_TRUE(eng::files::writeAtomic(c.temporary / "nested" / "half-written", "x"));
    setMode(dir.path(), fs::perms::all);  // a player's own folder

    SaveData::Instance = std::make_shared<SaveData>();
    eng::LogCapture capture;
    {
      std::optional<WithoutRootRights> player;
      if (c.asAPlayer) player.emplace();
      OVL_SaveSystem::LoadProgress();
      // This saves with the same rights as the load, so it shows that a temporary that could not
      // be cleared does not block the next save: 120 + 1 gives the 121 expected below.
      SaveData::Instance->AddCoins(1);
    }
    EXPECT_EQ(capture.contains("Could not remove the stale temporary file " + c.temporary.string()),
              c.asAPlayer);
    EXPECT_EQ(fs::exists(c.temporary), c.asAPlayer);
    EXPECT_FALSE(capture.contains("Could not write the save file"));
    const auto saved = OVL_SaveSystem::Inspect(savePath());
    ASSERT_EQ(saved.state, FileState::Ok);
    EXPECT_EQ(saved.record->Coins, 121) << "the progress loaded and the next save went through";
    // The player's rights ended with the block above, so this also clears the folder that the load
    // had to leave behind.
    fs::remove_all(c.temporary);
  }
}

// Copies of the game on one data folder (separate processes) save at the same
// moments: every save of every copy goes through, and a reader only ever finds a
// whole, valid record (an older version shared one temporary name between them).
TEST_F(SaveSystemTest, CopiesOfTheGameSavingIntoOneFolderNeverFailOrMixTheirFiles) {
  constexpr int kCopies = 4;
  constexpr int kSaves = 300;
  OVL_SaveSystem::LoadProgress();
  std::vector<pid_t> copies;
  for (int copy = 0; copy < kCopies; ++copy) {
    // Each child gets its own copy of the live record and the folder override, so the copies share
    // the files on disk and no memory, as separate runs of the game would.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Failures travel back as the exit status, which keeps eight bits. The cap of 100 stops a
      // count of 256 from arriving as 0 and looking like success.
      int failures = 0;
      for (int n = 0; n < kSaves; ++n) {
        // The value names the copy and the save: copy 2 at its save 17 writes 2017. With 300 saves
        // per copy, the ranges of two copies do not overlap.
        SaveData::Instance->Coins = copy * 1000 + n;
        if (!OVL_SaveSystem::SaveProgress()) ++failures;
        // The record found may be another copy's newer one, so its coins are not compared; it must
        // merely be whole and match its digest.
        if (OVL_SaveSystem::Inspect(savePath()).state != FileState::Ok) ++failures;
      }
      ::_exit(std::min(failures, 100));  // no test teardown in the copy
    }
    copies.push_back(pid);
  }
  for (const pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed saves or unreadable files in copy " << pid;
  }
  const auto last = OVL_SaveSystem::Inspect(savePath());
  ASSERT_EQ(last.state, FileState::Ok);
  // Whichever copy wrote last, it did so with n at 299, so the coins are 299, 1299, 2299 or 3299,
  // and the remainder is 299 for each.
  EXPECT_EQ(last.record->Coins % 1000, kSaves - 1) << "the file is one copy's last save";
  EXPECT_TRUE(eng::files::listTemporaries(savePath()).empty());
}

// The game writes this file itself: a link there is never followed, neither to read
// the progress behind it nor to write over the file it points to.
TEST_F(SaveSystemTest, ALinkAtTheSavePathIsNeverLoadedOrWrittenThrough) {
  testing_support::TempDir elsewhere;
  // The folder is switched for a moment so that the save system itself writes the target. It is
  // then a fully valid save, and nothing but the link can be the reason to refuse it.
  eng::DataFolder::setOverride(elsewhere.path());
  saveProgressedRecord();
  const auto target = elsewhere / OVL_SaveSystem::kSaveFileName;
  const std::string targetText = eng::files::readText(target).value_or("<none>");
  eng::DataFolder::setOverride(dir.path());
  std::filesystem::create_symlink(target, savePath());

  SaveData::Instance = std::make_shared<SaveData>();
  OVL_SaveSystem::LoadProgress();
  EXPECT_EQ(SaveData::Instance->Coins, 0) << "the progress behind the link is not taken";
  EXPECT_EQ(eng::files::readText(target).value_or("<none>"), targetText);
  // The link was replaced by a regular file at the save path. Together with the unchanged target
  // text, this shows that the fresh record was not written through the link.
  EXPECT_EQ(std::filesystem::symlink_status(savePath()).type(), std::filesystem::file_type::regular);
  EXPECT_EQ(OVL_SaveSystem::Inspect(savePath()).state, FileState::Ok);
}

TEST_F(SaveSystemTest, CurrencyOperationsChangeTheLiveRecordAndSaveAtOnce) {
  OVL_SaveSystem::LoadProgress();
  SaveData other;  // any record: the operations act on the live one
  // Called on `other`, yet the 50 coins go to the live record, which then loses 80 and ends at
  // -30, while `other` stays at 0.
  other.AddCoins(50);
  SaveData::Instance->RemoveCoins(80);
  SaveData::Instance->AddGems(3);
  SaveData::Instance->RemoveGems(1);
  EXPECT_EQ(other.Coins, 0);
  EXPECT_EQ(SaveData::Instance->Coins, -30) << "no bound here; callers check the balance";
  EXPECT_EQ(SaveData::Instance->Gems, 2);
  // Nothing here called SaveProgress, so finding these values in the file shows that the
  // operations save on their own.
  auto inspected = OVL_SaveSystem::Inspect(savePath());
  ASSERT_EQ(inspected.state, FileState::Ok);
  EXPECT_EQ(inspected.record->Coins, -30);
  EXPECT_EQ(inspected.record->Gems, 2);
}

TEST_F(SaveSystemTest, CurrencyOperationsSaturateAtTheBoundsInsteadOfWrapping) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    std::int32_t start;
    void (SaveData::*operation)(std::int32_t);
    std::int32_t amount;
    // Both currencies start from the same value, so the one that the operation does not touch must
    // still equal start.
    std::int32_t coins, gems;  // after the operation
  };
  // Removing the lowest amount is the awkward case: 0 - kMin is one more than kMax, so the result
  // stops at kMax, and negating the amount in 32 bits would already overflow. Negative amounts are
  // accepted and there is no floor at zero: 3 + (-5) gives -2.
  const Case cases[] = {
      {"coins past the top", kMax - 5, &SaveData::AddCoins, 10, kMax, kMax - 5},
      {"coins below the bottom", kMin + 5, &SaveData::RemoveCoins, 10, kMin, kMin + 5},
      {"removing the lowest amount", 0, &SaveData::RemoveCoins, kMin, kMax, 0},
      {"gems past the top", kMax, &SaveData::AddGems, kMax, kMax, kMax},
      {"gems below the bottom", kMin, &SaveData::RemoveGems, 1, kMin, kMin},
      {"adding a negative amount", 3, &SaveData::AddGems, -5, 3, -2},
  };
  OVL_SaveSystem::LoadProgress();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SaveData::Instance->Coins = c.start;
    SaveData::Instance->Gems = c.start;
    (SaveData::Instance.get()->*c.operation)(c.amount);
    EXPECT_EQ(SaveData::Instance->Coins, c.coins);
    EXPECT_EQ(SaveData::Instance->Gems, c.gems);
    const auto saved = OVL_SaveSystem::Inspect(savePath());
    // Stops before the record is dereferenced if the save was not accepted.
    ASSERT_EQ(saved.state, FileState::Ok);
    EXPECT_EQ(saved.record->Coins, c.coins);
  }
}

TEST_F(SaveSystemTest, DeleteProgressRemovesOnlyTheFile) {
  saveProgressedRecord();
  OVL_SaveSystem::DeleteProgress();
  EXPECT_FALSE(eng::files::exists(savePath()));
  // Deleting touches the disk and not the live record, so a later save would bring the old
  // progress back unless the record is replaced too.
  EXPECT_EQ(SaveData::Instance->Coins, 120);
  OVL_SaveSystem::DeleteProgress();  // absent: nothing to do
  EXPECT_FALSE(eng::files::exists(savePath()));
}

TEST_F(SaveSystemTest, MainMenuResetFlowWritesAFreshFile) {
  saveProgressedRecord();
  // The record is dropped before the file is deleted, and a new one is in place before the load.
  // The load then finds no file and writes the defaults, as on a first start.
  SaveData::Instance.reset();
  OVL_SaveSystem::DeleteProgress();
  SaveData::Instance = std::make_shared<SaveData>();
  OVL_SaveSystem::LoadProgress();
  auto inspected = OVL_SaveSystem::Inspect(savePath());
  ASSERT_EQ(inspected.state, FileState::Ok);
  EXPECT_EQ(inspected.record->Coins, 0);
  EXPECT_EQ(inspected.record->LevelDisplay, 1);
}

TEST_F(SaveSystemTest, SaveWithoutALiveRecordFailsLoudly) {
  SaveData::Instance.reset();
  eng::LogCapture capture;
  // Without a live record the save returns false and logs one line. It does not fall back to
  // writing a default record, which could replace real progress.
  EXPECT_FALSE(OVL_SaveSystem::SaveProgress());
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_FALSE(eng::files::exists(savePath()));
}

TEST_F(SaveSystemTest, NewSaveCommandCreatesThenKeepsTheFile) {
  // A folder other than the fixture's, so the command has to use the path it is given and not the
  // override already set.
  testing_support::TempDir other;
  const auto file = other / OVL_SaveSystem::kSaveFileName;
  std::ostringstream missing;
  EXPECT_EQ(Quorlin::Ovalon::runInspectSave(file, missing), 3);
  EXPECT_EQ(missing.str(), "missing\n");

  EXPECT_EQ(Quorlin::Ovalon::runNewSave(other.path()), 0);
  std::ostringstream line;
  EXPECT_EQ(Quorlin::Ovalon::runInspectSave(file, line), 0);
  // The fields come in the order of the file, with the digest left out. The whole line is
  // compared, so a new, renamed or reordered field has to be changed here too.
  EXPECT_EQ(line.str(),
            "ok MusicVolume=1 SFXVolume=1 Level=0 LevelDisplay=1 SubLevel=0 Coins=0 Gems=0 RateCounter=0 "
            "PlayersData=[] VoskAdsCounter=0 VoskAdsConditionalCounter=0\n");

  // An existing progressed file is loaded, not replaced.
  SaveData::Instance->Coins = 7;
  ASSERT_TRUE(OVL_SaveSystem::SaveProgress());
  const std::string before = eng::files::readText(file).value_or("");
  // The exit code is 0 whether the file was created or already there, so comparing the text is
  // what shows that the progress was kept.
  EXPECT_EQ(Quorlin::Ovalon::runNewSave(other.path()), 0);
  EXPECT_EQ(eng::files::readText(file).value_or(""), before);
}

}  // namespace
