// OVL_SaveSystem: writes the live SaveData as "SavedGame.json" in the data folder,
// guarded by a SHA-256 digest; a file that fails the check resets the progress, and
// one that cannot be used is moved aside to a numbered copy, never destroyed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/kit/progress/save_data.hpp"

namespace Quorlin::Ovalon {

class OVL_SaveSystem {
 public:
  static constexpr const char* kSaveFileName = "SavedGame.json";
  // A save file the load cannot use is moved aside (a rename keeps its bytes even
  // when they cannot be read) as "SavedGame.json<suffix>.<n>", n the next free
  // number, before a fresh record is written: not a record at all, not readable
  // (permissions, I/O error, not a regular file, too large), or failing the digest.
  static constexpr const char* kCorruptSuffix = ".corrupt";
  static constexpr const char* kUnreadableSuffix = ".unreadable";
  static constexpr const char* kTamperedSuffix = ".tampered";
  // Copies kept of each kind; the oldest beyond these are removed, none is replaced.
  static constexpr int kKeptCopies = 5;
  static constexpr const char* kTamperWarning = "Save file modification detected, Resetting your progress !";

  // Digests and writes the live record (atomically: temporary file, then rename).
  // False, with an error line, when there is no live record, the write failed, or
  // the load could not move an unusable file aside (then it is never written over
  // in this run: the progress lives in memory only).
  static bool SaveProgress();
  // The same digest and text, written on a helper thread (the frame does not wait
  // for the disk). Saves go to disk in the order asked, a newer one replacing an
  // older one still waiting; SaveProgress, LoadProgress, DeleteProgress, Inspect
  // and the program's end first wait for them. False (logged) when nothing can be
  // saved; a failed write is logged by the next save or file operation.
  static bool SaveProgressInBackground();
  // Waits until every save asked for is on disk (or has failed, logged).
  static void FinishSaves();
  // Reads and verifies the file into the live record (creating the record if
  // absent). A mismatch, or a file that is not a record, resets it (with the tamper
  // warning); a file that cannot be read resets it with a line saying what failed.
  // Either way the old file is first moved aside to a numbered copy.
  static void LoadProgress();
  // Deletes the save file if it exists (a file or a link, never a folder's
  // content); nothing else, and nothing while the file is left untouched.
  static void DeleteProgress();
  // Pretty-printed text of the digest copy of the live record.
  static std::string SaveObjectJSON();
  // Lowercase hex SHA-256 of the UTF-8 bytes (64 characters).
  static std::string HashGenerator(std::string_view saveContent);
  // The same into `hex`, reusing its storage; false (and `hex` empty) when the
  // digest failed.
  static bool HashInto(std::string_view saveContent, std::string& hex);

  // The one text layout used for writing and for verifying.
  static std::string Serialize(const SaveData& data);
  // The n-th copy of `save` of one kind ("SavedGame.json.corrupt.3").
  static std::filesystem::path KeptCopyPath(const std::filesystem::path& save, const char* suffix, int n);
  // The digest a record must carry to be accepted.
  static std::string DigestOf(const SaveData& data);

  // Read-only check of a save file (the inspect command): never changes anything.
  enum class FileState { Ok, Tampered, Unreadable, Missing };
  struct Inspection {
    FileState state = FileState::Missing;
    std::optional<SaveData> record;  // the values as read (Ok and Tampered)
  };
  static Inspection Inspect(const std::filesystem::path& file);

 private:
  static std::filesystem::path GetSavePath();
};

}  // namespace Quorlin::Ovalon
