// OVL_SaveSystem: digest, atomic write, verified load with reset, and the numbered
// copies an unusable save file is moved to.
#include "game/kit/progress/ovl_save_system.hpp"

#include <fcntl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::Ovalon {

using Shared::SharedUtils;
namespace fs = std::filesystem;

namespace {

// Parses a save file's text into a record, starting from `into`'s values.
// nullopt when the text is not a JSON object (empty, truncated, garbage).
std::optional<SaveData> parseRecord(const std::string& text, SaveData into) {
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  into.ReadFrom(doc);
  return into;
}

// The save file as the game reads it: a regular file only (never a link, a FIFO or a
// device), no larger than a record may be.
eng::files::FileRead readSaveFile(const fs::path& file) {
  return eng::files::readFile(file, eng::files::caps::kRecord, eng::files::Links::Refuse);
}

bool accepted(const SaveData& record) {
  return !record.hashOfSaveData.empty() && record.hashOfSaveData == OVL_SaveSystem::DigestOf(record);
}

// Save paths whose unusable file could not be moved aside at load: nothing writes
// over (or deletes) them for the rest of the run, so that file is never lost.
std::set<fs::path>& untouchedFiles() {
  static std::set<fs::path> paths;
  return paths;
}

// The numbered copies of `save` of one kind now in its folder, oldest (lowest) first.
std::vector<std::pair<long, fs::path>> keptCopies(const fs::path& save, const char* suffix) {
  const std::string prefix = save.filename().string() + suffix + ".";
  std::vector<std::pair<long, fs::path>> out;
  std::error_code ec;
  const fs::path folder = save.has_parent_path() ? save.parent_path() : fs::path(".");
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    out.emplace_back(std::stol(digits), it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Renames `from` to `to` unless something is already there (another copy of the
// game may take the same number at the same moment). False with errno set.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: check, then rename (the window is tiny).
  std::error_code ec;
  if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Moves whatever is at `save` to its next free numbered copy of this kind, then
// removes the oldest copies beyond the kept count. The new copy's path, or nullopt
// with `why` set when the file could not be moved.
std::optional<fs::path> moveAside(const fs::path& save, const char* suffix, std::string& why) {
  const auto existing = keptCopies(save, suffix);
  long n = existing.empty() ? 1 : existing.back().first + 1;
  std::optional<fs::path> kept;
  for (int attempt = 0; attempt < 100 && !kept; ++attempt, ++n) {
    const fs::path to = OVL_SaveSystem::KeptCopyPath(save, suffix, static_cast<int>(n));
    if (renameWithoutReplacing(save, to))
      kept = to;
    else if (errno != EEXIST)
      break;
  }
  if (!kept) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  const auto all = keptCopies(save, suffix);
  for (std::size_t i = 0; i + OVL_SaveSystem::kKeptCopies < all.size(); ++i) {
    // The whole copy, whatever it is (a folder left at the save path included); a
    // link is removed, never what it points to.
    std::error_code ec;
    fs::remove_all(all[i].second, ec);
    if (ec)
      eng::log::warning("Could not remove the old save copy " + all[i].second.string() + ": " + ec.message() +
                        "; remove it by hand to free the space");
  }
  return kept;
}

// Moves the unusable file at `path` aside and starts a fresh record in place (so
// holders of the live record see the fresh values), written at once. When the file
// cannot be moved, it is left untouched and the run plays on in memory. The copy's
// path, or nullopt with `why` set.
std::optional<fs::path> resetKeeping(const fs::path& path, const char* suffix, std::string& why) {
  *SaveData::Instance = SaveData();
  auto kept = moveAside(path, suffix, why);
  if (kept)
    OVL_SaveSystem::SaveProgress();
  else
    untouchedFiles().insert(path);
  return kept;
}

// The save at a level's end reuses its storage: the digest copy of the record,
// one kept document per text (the digest copy's and the file's) whose values are
// overwritten in place, the text both are printed into (with nlohmann's own
// printer, as dump(4), so the bytes are the same), and the digest's hex.
class KeptSaveText {
 public:
  // Serialize(record.SaveObjectCreator()).
  std::string_view digestText(const SaveData& record) {
    copy_.Level = record.Level;
    copy_.LevelDisplay = record.LevelDisplay;
    copy_.SubLevel = record.SubLevel;
    copy_.Coins = record.Coins;
    copy_.Gems = record.Gems;
    copy_.PlayersData = record.PlayersData;  // into the copy's own storage
    copy_.VoskAdsCounter = record.VoskAdsCounter;
    copy_.VoskAdsConditionalCounter = record.VoskAdsConditionalCounter;
    return print(digestDoc_, copy_);
  }
  // Serialize(record).
  std::string_view fileText(const SaveData& record) { return print(fileDoc_, record); }
  std::string& hex() { return hex_; }
  // GetSavePath(), built again only when the data folder changes.
  const fs::path& savePath() {
    if (folder_.empty() || !eng::DataFolder::gives(folder_)) {
      folder_ = eng::DataFolder::path();
      path_ = folder_ / OVL_SaveSystem::kSaveFileName;
    }
    return path_;
  }
  // writeAtomic through the kept writer: the same temporary, flush and rename.
  bool write(const fs::path& path, std::string_view text) {
    return writer_.open(path) && writer_.append(text) && writer_.commit();
  }

 private:
  struct Kept {
    nlohmann::ordered_json doc;
    std::size_t players = 0;
    bool hashed = false, made = false;
  };
  std::string_view print(Kept& k, const SaveData& record) {
    // A record of another shape (players added, the digest present or not) is
    // written whole once; then values are overwritten.
    if (!k.made || k.players != record.PlayersData.size() || k.hashed != !record.hashOfSaveData.empty() ||
        !overwrite(k.doc, record)) {
      k.doc = record.ToJson();
      k.players = record.PlayersData.size();
      k.hashed = !record.hashOfSaveData.empty();
      k.made = true;
    }
    text_.clear();
    printer_.dump(k.doc, true, false, 4);
    return text_;
  }
  // The record's values into a document of its shape (members in file order, as
  // ToJson makes them); false at a member it does not know.
  static bool overwrite(nlohmann::ordered_json& doc, const SaveData& r) {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const std::string& key = it.key();
      nlohmann::ordered_json& v = it.value();
      if (key == "MusicVolume")
        v = r.MusicVolume;
      else if (key == "SFXVolume")
        v = r.SFXVolume;
      else if (key == "Level")
        v = r.Level;
      else if (key == "LevelDisplay")
        v = r.LevelDisplay;
      else if (key == "SubLevel")
        v = r.SubLevel;
      else if (key == "Coins")
        v = r.Coins;
      else if (key == "Gems")
        v = r.Gems;
      else if (key == "RateCounter")
        v = r.RateCounter;
      else if (key == "VoskAdsCounter")
        v = r.VoskAdsCounter;
      else if (key == "VoskAdsConditionalCounter")
        v = r.VoskAdsConditionalCounter;
      else if (key == "hashOfSaveData" && v.is_string())
        v.get_ref<std::string&>().assign(r.hashOfSaveData);
      else if (key == "PlayersData" && v.is_array() && v.size() == r.PlayersData.size()) {
        for (std::size_t i = 0; i < r.PlayersData.size(); ++i) {
          nlohmann::ordered_json& player = v[i];
          if (!player.is_object() || player.size() != 1 || player.begin().key() != "isUnlocked") return false;
          player.begin().value() = r.PlayersData[i].isUnlocked;
        }
      } else {
        return false;
      }
    }
    return true;
  }

  SaveData copy_;
  Kept digestDoc_, fileDoc_;
  fs::path folder_, path_;
  eng::files::AtomicWriter writer_;
  std::string text_, hex_;
  nlohmann::detail::serializer<nlohmann::ordered_json> printer_{
      std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(text_), ' ',
      nlohmann::json::error_handler_t::strict};
};

KeptSaveText& keptSaveText() {
  static KeptSaveText kept;
  return kept;
}

// Saves written on a helper thread, so the frame that saves (the win panel's next
// level) does not wait for the disk: an atomic write is two fsyncs, 1 ms on a quiet
// disk and tens under load. One write at a time, in the order asked; a save asked
// while an older one still waits its turn takes its place (the older state would
// only be written over). Everything else that touches the file (a save on the
// frame, a load, a delete, an inspection) and the program's end wait until the
// newest is on disk. A failed write is logged on the main thread by the next of
// those, or the next save.
class SaveWrites {
 public:
  ~SaveWrites() {
    finish();
    {
      const std::lock_guard lock(guard_);
      stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  // Queues `text` for `path` (both copied into kept storage: no allocation once
  // they have been this large).
  void write(const fs::path& path, std::string_view text) {
    {
      const std::lock_guard lock(guard_);
      if (waiting_.path != path) waiting_.path = path;
      // Room to spare: a level number one digit longer does not grow it again.
      if (waiting_.text.capacity() < text.size()) waiting_.text.reserve(2 * text.size());
      waiting_.text.assign(text);
      queued_ = true;
      ++asked_;
      startHelper();
    }
    wake_.notify_one();
  }

  // Readies the next write to `path` so that it allocates nothing: both buffers
  // know the path and have room, the helper runs and its writer has its names.
  // Done when the save file is read, long before a frame saves in the background.
  void warm(const fs::path& path) {
    const std::lock_guard lock(guard_);
    if (queued_ || written_ != asked_) return;  // the helper is using them: the write readies itself
    for (Job* job : {&waiting_, &writing_}) {
      if (job->path != path) job->path = path;
      if (job->text.capacity() < kWarmText) job->text.reserve(kWarmText);
    }
    writer_.prepare(path);
    startHelper();
  }

  // Waits until every write asked for so far is done (written or failed).
  void finish() {
    std::unique_lock lock(guard_);
    done_.wait(lock, [this] { return written_ == asked_; });
  }

  // Logs the failures seen since the last look (main thread only: the log is).
  void tellFailures() {
    std::vector<std::string> failed;
    {
      const std::lock_guard lock(guard_);
      if (failures_.empty()) return;
      failed.swap(failures_);
    }
    for (const std::string& line : failed) eng::log::error(line);
  }

 private:
  static constexpr std::size_t kWarmText = 8192;  // a record is a few hundred bytes

  // Under guard_.
  void startHelper() {
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  }

  struct Job {
    fs::path path;
    std::string text;
  };

  void run() {
    std::unique_lock lock(guard_);
    for (;;) {
      wake_.wait(lock, [this] { return queued_ || stop_; });
      if (!queued_) return;
      // The waiting job's storage goes to the writer and the writer's back: both
      // keep their capacity.
      std::swap(waiting_, writing_);
      queued_ = false;
      const std::uint64_t upTo = asked_;
      lock.unlock();
      const bool ok = writer_.open(writing_.path) && writer_.append(writing_.text) && writer_.commit();
      lock.lock();
      if (!ok)
        failures_.push_back("Could not write the save file " + writing_.path.string() + " (" +
                            writer_.problem() + "); check that the data folder exists and is writable");
      // A job taken over by a newer one counts as done with it.
      written_ = upTo;
      if (written_ == asked_) done_.notify_all();
    }
  }

  std::mutex guard_;
  std::condition_variable wake_, done_;
  Job waiting_, writing_;
  bool queued_ = false, stop_ = false;
  std::uint64_t asked_ = 0, written_ = 0;  // saves asked for; of them, those done
  std::vector<std::string> failures_;
  eng::files::AtomicWriter writer_;  // the helper's own (the frame's save keeps another)
  std::thread worker_;
};

SaveWrites& saveWrites() {
  static SaveWrites writes;
  return writes;
}

// Before the file is read, replaced or removed here: the newest save is on disk.
void finishSaveWrites() {
  SaveWrites& w = saveWrites();
  w.finish();
  w.tellFailures();
}

std::string untouchedNotice(const fs::path& path, const std::string& why) {
  return "It could not be moved aside (" + why +
         "), so it is left untouched: this run plays on a fresh record without saving over " + path.string() +
         "; check the data folder's permissions";
}

}  // namespace

fs::path OVL_SaveSystem::GetSavePath() { return eng::DataFolder::path() / kSaveFileName; }

fs::path OVL_SaveSystem::KeptCopyPath(const fs::path& save, const char* suffix, int n) {
  return fs::path(save.string() + suffix + "." + std::to_string(n));
}

std::string OVL_SaveSystem::HashGenerator(std::string_view saveContent) {
  std::string hex;
  HashInto(saveContent, hex);
  return hex;
}

bool OVL_SaveSystem::HashInto(std::string_view saveContent, std::string& hex) {
  hex.clear();
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
                  EVP_DigestUpdate(ctx, saveContent.data(), saveContent.size()) == 1 &&
                  EVP_DigestFinal_ex(ctx, digest.data(), &length) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) {
    // An empty digest never matches, so a broken crypto library cannot pass a file.
    eng::log::error("SHA-256 digest failed (OpenSSL); the save file cannot be verified");
    return false;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  char text[EVP_MAX_MD_SIZE * 2];
  for (unsigned int i = 0; i < length; ++i) {
    text[2 * i] = kHex[digest[i] >> 4];
    text[2 * i + 1] = kHex[digest[i] & 0x0f];
  }
  hex.assign(text, length * 2);  // into the string's own storage when it has room
  return true;
}

std::string OVL_SaveSystem::Serialize(const SaveData& data) { return data.ToJson().dump(4); }

std::string OVL_SaveSystem::DigestOf(const SaveData& data) {
  return HashGenerator(Serialize(data.SaveObjectCreator()));
}

std::string OVL_SaveSystem::SaveObjectJSON() {
  if (!SaveData::Instance) return Serialize(SaveData().SaveObjectCreator());
  return Serialize(SaveData::Instance->SaveObjectCreator());
}

namespace {
// The live record digested, ready to print; the save path, or null (logged) when
// there is nothing to save or the file must be left untouched.
const fs::path* digestLiveRecord() {
  auto& live = SaveData::Instance;
  if (!live) {
    eng::log::error("Save skipped: there is no live save record (create SaveData::Instance first)");
    return nullptr;
  }
  KeptSaveText& kept = keptSaveText();
  const fs::path& path = kept.savePath();
  if (untouchedFiles().count(path)) {
    eng::log::error("Save skipped: " + path.string() +
                    " could not be read or moved aside at start-up and is left untouched for this run; "
                    "the progress is kept in memory only");
    return nullptr;
  }
  OVL_SaveSystem::HashInto(kept.digestText(*live), kept.hex());
  live->hashOfSaveData.assign(kept.hex());
  return &path;
}
}  // namespace

bool OVL_SaveSystem::SaveProgressInBackground() {
  SaveWrites& writes = saveWrites();
  writes.tellFailures();
  const fs::path* path = digestLiveRecord();
  if (!path) return false;
  writes.write(*path, keptSaveText().fileText(*SaveData::Instance));
  return true;
}

void OVL_SaveSystem::FinishSaves() { finishSaveWrites(); }

bool OVL_SaveSystem::SaveProgress() {
  // A background write still to land would put an older state over this one.
  finishSaveWrites();
  const fs::path* found = digestLiveRecord();
  if (!found) return false;
  const fs::path& path = *found;
  auto& live = SaveData::Instance;
  KeptSaveText& kept = keptSaveText();
  if (!kept.write(path, kept.fileText(*live))) {
    eng::log::error("Could not write the save file " + path.string() +
                    "; check that the data folder exists and is writable");
    return false;
  }
  return true;
}

void OVL_SaveSystem::LoadProgress() {
  finishSaveWrites();
  if (!SaveData::Instance) SaveData::Instance = std::make_shared<SaveData>();
  const fs::path path = GetSavePath();
  // Decided afresh from what is at the path now.
  untouchedFiles().erase(path);
  // Temporary files left by saves of earlier runs that never reached their rename.
  eng::files::removeStaleTemporaries(path);
  // The first background save (the first level's end) then allocates nothing.
  saveWrites().warm(path);

  const eng::files::FileRead read = readSaveFile(path);
  if (read.failure == eng::files::ReadFailure::Missing) {
    SaveProgress();
    SharedUtils::ShowMessage_OVL("Game save file successfully created at: " + path.string());
    return;
  }

  std::string why;
  if (!read.ok()) {
    // Not a modification: the bytes may be fine (permissions, a bad sector), so
    // they are kept as they are and the player is told what failed.
    if (const auto kept = resetKeeping(path, kUnreadableSuffix, why))
      eng::log::warning("Could not read the save file: " + read.problem + ". It is kept as " +
                        kept->string() + ", and the game plays on a fresh record");
    else
      eng::log::error("Could not read the save file: " + read.problem + ". " + untouchedNotice(path, why));
    return;
  }

  auto loaded = parseRecord(read.bytes, *SaveData::Instance);
  if (loaded) *SaveData::Instance = std::move(*loaded);
  if (!loaded || !accepted(*SaveData::Instance)) {
    // Not a record at all, or a digest mismatch: a copy is kept before the reset, in
    // case it can be recovered by hand (a wrongly detected edit loses nothing).
    const auto kept = resetKeeping(path, loaded ? kTamperedSuffix : kCorruptSuffix, why);
    if (kept)
      SharedUtils::ShowMessage_OVL("The previous save file is kept as " + kept->string());
    else
      eng::log::error("The save file " + path.string() + " failed its check. " + untouchedNotice(path, why));
    eng::log::warning(kTamperWarning);
  }
  SharedUtils::ShowMessage_OVL("Game save file successfully loaded from: " + path.string());
}

void OVL_SaveSystem::DeleteProgress() {
  finishSaveWrites();
  const fs::path path = GetSavePath();
  if (untouchedFiles().count(path)) {
    eng::log::warning("The save file " + path.string() +
                      " is left untouched for this run; it is not deleted");
    return;
  }
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() == fs::file_type::directory) return;  // moved aside at load
  fs::remove(path, ec);
}

OVL_SaveSystem::Inspection OVL_SaveSystem::Inspect(const fs::path& file) {
  finishSaveWrites();
  Inspection result;
  const eng::files::FileRead read = readSaveFile(file);
  if (read.failure == eng::files::ReadFailure::Missing) return result;
  auto record = read.ok() ? parseRecord(read.bytes, SaveData()) : std::nullopt;
  if (!record) {
    result.state = FileState::Unreadable;
    return result;
  }
  result.state = accepted(*record) ? FileState::Ok : FileState::Tampered;
  result.record = std::move(record);
  return result;
}

}  // namespace Quorlin::Ovalon
