// SharedUtils: module logs, refusal test and the project metadata path.
#include "game/shared/shared_utils.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/resources.hpp"
#include "game/shared/json_helper.hpp"

namespace Quorlin::Shared {

namespace {

// Formatted into the log's kept buffer: a message in a frame of play allocates nothing.
void write(std::string_view prefix, std::string_view message, std::string_view detail = {}) {
  if (!SharedUtils::EnableLogs) return;
  eng::log::infof("%.*s%.*s%.*s", static_cast<int>(prefix.size()), prefix.data(),
                  static_cast<int>(message.size()), message.data(), static_cast<int>(detail.size()),
                  detail.data());
}

constexpr std::string_view kKit = "Ovalon: ";
constexpr std::string_view kMediation = "Quillary: ";

bool hasRefusalWord(std::string_view query, bool countFailed) {
  std::string lower(query);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  if (countFailed && has("failed")) return true;
  return has("sorry") || has("invalid") || has("mismatch");
}

}  // namespace

void SharedUtils::ShowMessage_OVL(std::string_view message) { write(kKit, message); }
void SharedUtils::ShowWarning_OVL(std::string_view message) { write(kKit, message); }
void SharedUtils::ShowError_OVL(std::string_view message) { write(kKit, message); }
void SharedUtils::ShowMessage_BSL(std::string_view message) { write(kMediation, message); }
void SharedUtils::ShowMessage_OVL(std::string_view message, std::string_view detail) {
  write(kKit, message, detail);
}
void SharedUtils::ShowMessage_BSL(std::string_view message, std::string_view detail) {
  write(kMediation, message, detail);
}
void SharedUtils::ShowWarning_BSL(std::string_view message) { write(kMediation, message); }
void SharedUtils::ShowError_BSL(std::string_view message) { write(kMediation, message); }

bool SharedUtils::HasError_OVL(std::string_view query, bool ignore) { return hasRefusalWord(query, !ignore); }
bool SharedUtils::HasError_BSL(std::string_view query) { return hasRefusalWord(query, true); }

std::string SharedUtils::GetSavePath() {
  // The app's data folder is the resource folder the running game reads; its parent
  // is the project root that holds ProjectSettings where the project is authored. A
  // link to the folder (the build tree's) counts as the folder it points at.
  std::error_code ec;
  std::filesystem::path dataFolder = std::filesystem::absolute(eng::Resources::root(), ec).lexically_normal();
  if (dataFolder.filename().empty()) dataFolder = dataFolder.parent_path();  // a trailing separator
  const std::filesystem::path real = std::filesystem::weakly_canonical(dataFolder, ec);
  if (!ec) dataFolder = real;
  return (dataFolder.parent_path() / "ProjectSettings" / "ProjectMeta.asset").string();
}

std::optional<ProjectMeta> SharedUtils::GetMeta() {
  const std::string path = GetSavePath();
  eng::files::FileRead read = eng::files::readFile(path, eng::files::caps::kRecord);
  if (!read.ok()) return std::nullopt;
  auto doc = nlohmann::json::parse(read.bytes, nullptr, false);
  if (doc.is_discarded()) return std::nullopt;
  ProjectMeta meta;
  JsonHelper::Read(doc, meta, "project meta \"" + path + "\"");
  return meta;
}

void SharedUtils::ResetToDefaults() {
  ProjectID = -1;
  Signature.clear();
  EnableLogs = false;
  TestAds = false;
  Brand = Brands::Halvern;
  Platform = Platforms::Google;
  Category = ProjectCategory::Action;
  GameOrientation = Orientation::Landscape;
}

}  // namespace Quorlin::Shared
