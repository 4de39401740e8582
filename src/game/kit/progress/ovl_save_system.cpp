// OVL_SaveSystem: digest, atomic write, verified load with reset and recovery copy.
#include "game/kit/progress/ovl_save_system.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <system_error>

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

}  // namespace

fs::path OVL_SaveSystem::GetSavePath() { return eng::DataFolder::path() / kSaveFileName; }

std::string OVL_SaveSystem::HashGenerator(std::string_view saveContent) {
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
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0f]);
  }
  return hex;
}

std::string OVL_SaveSystem::Serialize(const SaveData& data) { return data.ToJson().dump(4); }

std::string OVL_SaveSystem::DigestOf(const SaveData& data) {
  return HashGenerator(Serialize(data.SaveObjectCreator()));
}

std::string OVL_SaveSystem::SaveObjectJSON() {
  if (!SaveData::Instance) return Serialize(SaveData().SaveObjectCreator());
  return Serialize(SaveData::Instance->SaveObjectCreator());
}

bool OVL_SaveSystem::SaveProgress() {
  auto& live = SaveData::Instance;
  if (!live) {
    eng::log::error("Save skipped: there is no live save record (create SaveData::Instance first)");
    return false;
  }
  live->hashOfSaveData = HashGenerator(SaveObjectJSON());
  const fs::path path = GetSavePath();
  if (!eng::files::writeAtomic(path, Serialize(*live))) {
    eng::log::error("Could not write the save file " + path.string() +
                    "; check that the data folder exists and is writable");
    return false;
  }
  return true;
}

void OVL_SaveSystem::LoadProgress() {
  if (!SaveData::Instance) SaveData::Instance = std::make_shared<SaveData>();
  const fs::path path = GetSavePath();
  // Temporary files left by saves of earlier runs that never reached their rename.
  eng::files::removeStaleTemporaries(path);
  std::error_code ec;

  const eng::files::FileRead read = readSaveFile(path);
  if (read.failure == eng::files::ReadFailure::Missing) {
    SaveProgress();
    SharedUtils::ShowMessage_OVL("Game save file successfully created at: " + path.string());
    return;
  }

  std::optional<SaveData> loaded;
  if (read.ok()) loaded = parseRecord(read.bytes, *SaveData::Instance);

  if (loaded) *SaveData::Instance = std::move(*loaded);
  if (!loaded || !accepted(*SaveData::Instance)) {
    if (!loaded) {
      // Not a record at all: keep the original beside the new file instead of
      // destroying it, in case it can be recovered by hand.
      const fs::path keep = fs::path(path.string() + kCorruptSuffix);
      fs::remove(keep, ec);
      fs::rename(path, keep, ec);
      if (ec)
        eng::log::error("Could not keep the unreadable save file as " + keep.string() + ": " + ec.message());
    }
    // Reset in place, so holders of the live record see the fresh values.
    *SaveData::Instance = SaveData();
    DeleteProgress();
    SaveProgress();
    eng::log::warning(kTamperWarning);
  }
  SharedUtils::ShowMessage_OVL("Game save file successfully loaded from: " + path.string());
}

void OVL_SaveSystem::DeleteProgress() {
  const fs::path path = GetSavePath();
  if (eng::files::exists(path)) eng::files::remove(path);
}

OVL_SaveSystem::Inspection OVL_SaveSystem::Inspect(const fs::path& file) {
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
