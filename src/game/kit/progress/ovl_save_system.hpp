// OVL_SaveSystem: writes the live SaveData as "SavedGame.json" in the data folder,
// guarded by a SHA-256 digest; a file that fails the check resets the progress.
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
  // Where an unreadable save file is kept before it is replaced.
  static constexpr const char* kCorruptSuffix = ".corrupt";
  static constexpr const char* kTamperWarning = "Save file modification detected, Resetting your progress !";

  // Digests and writes the live record (atomically: temporary file, then rename).
  // False, with an error line, when there is no live record or the write failed.
  static bool SaveProgress();
  // Reads and verifies the file into the live record (creating the record if
  // absent); a mismatch, or a file that cannot be read as a record, resets it.
  static void LoadProgress();
  // Deletes the save file if it exists; nothing else.
  static void DeleteProgress();
  // Pretty-printed text of the digest copy of the live record.
  static std::string SaveObjectJSON();
  // Lowercase hex SHA-256 of the UTF-8 bytes (64 characters).
  static std::string HashGenerator(std::string_view saveContent);

  // The one text layout used for writing and for verifying.
  static std::string Serialize(const SaveData& data);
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
