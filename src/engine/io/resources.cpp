// Resource folder lookups.
#include "engine/io/resources.hpp"

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/io/asset_overrides.hpp"
#include "engine/io/files.hpp"

namespace eng {
namespace {
// Turns a relative resource path into a file under the root folder and reads it under a size cap.
// The root is the override held here, else the environment variable, else the result of a search
// from the executable that is made once and kept. Paths are checked in find() before the disk is
// touched; lookup() adds a folder scan for callers that do not know the extension, and the content
// readers build on these two.
std::filesystem::path& rootOverride() {
  static std::filesystem::path p;
  return p;
}

// Refusals are logged by callers that have the context; this only decides.
bool refuse(std::string_view path) {
  if (Resources::isSafePath(path)) return false;
  log::error("Resource path \"" + std::string(path) +
             "\" refused: resource paths are relative, without \"..\" or backslashes");
  return true;
}
}  // namespace

std::filesystem::path Resources::root() {
  if (!rootOverride().empty()) return rootOverride();
  // A variable set to nothing counts as unset. Like the override it is read on each call; only the
  // search below is remembered.
  if (const char* env = std::getenv(kEnvVar); env && *env) return env;
  // The executable does not move during a run: look once.
  static const std::filesystem::path found = [] {
    const std::filesystem::path exe = runningExecutable();
    if (auto folder = findFor(exe)) return *folder;
    const auto tried = candidatesFor(exe);
    std::string places;
    for (const auto& p : tried) places += (places.empty() ? "" : ", ") + p.string();
    log::error("No resource folder found for this game (looked in " + (places.empty() ? "nothing" : places) +
               "); set " + kEnvVar + " or pass --resources DIR");
    // Even a failed search gives a path, the last place tried, so later lookups simply find no
    // file there. The bare relative name is left for when the executable is unknown.
    return tried.empty() ? std::filesystem::path("resources") : tried.back();
  }();
  return found;
}

std::vector<std::filesystem::path> Resources::candidatesFor(const std::filesystem::path& executable) {
  if (executable.empty()) return {};
  const std::filesystem::path folder = executable.parent_path();
  // The folding works on the text alone, so the folder need not exist yet.
  return {folder / "resources", (folder / PS_INSTALL_RESOURCES_FROM_BIN).lexically_normal()};
}

std::optional<std::filesystem::path> Resources::findFor(const std::filesystem::path& executable) {
  for (const auto& p : candidatesFor(executable))
    if (files::isFolder(p)) return p;
  return std::nullopt;
}

std::filesystem::path Resources::runningExecutable() {
  std::error_code ec;
  // On an error the path is empty, which candidatesFor() turns into an empty list.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

void Resources::setRoot(const std::filesystem::path& folder) { rootOverride() = folder; }

bool Resources::isSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  // A NUL would end the name early in a system call, which would then open another path than the
  // one checked.
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  // Compares whole segments: "a/../b" is refused, while "a..b" is one segment and passes. At the
  // last segment end is the size, so start passes it and the loop stops.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::filesystem::path> Resources::find(std::string_view path,
                                                     std::initializer_list<std::string_view> extensions) {
  if (refuse(path)) return std::nullopt;
  const std::filesystem::path base = root() / std::string(path);
  if (extensions.size() == 0) {
    if (files::isFile(base)) return base;
    return std::nullopt;
  }
  for (std::string_view ext : extensions) {
    std::filesystem::path p = base;
    // Appends without a separator and keeps dots already in the name: "a.b" becomes "a.b.json".
    p += std::string(ext);
    if (files::isFile(p)) return p;
  }
  return std::nullopt;
}

std::optional<nlohmann::json> Resources::json(std::string_view path) {
  const auto file = find(path, {".json"});
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  if (!file) return std::nullopt;
  // Scenes are the largest JSON files; settings assets and templates share the cap.
  const std::uint64_t cap = path.rfind("scenes/", 0) == 0 ? files::caps::kScene : files::caps::kSettings;
  files::FileRead read = files::readFile(*file, cap);
  if (!read.ok()) {
    log::error("Resource file: " + read.problem);
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(read.bytes);
  } catch (const nlohmann::json::parse_error& e) {
    log::error("Resource file " + file->string() + " is not valid JSON: " + e.what());
    return std::nullopt;
  }
}

std::optional<nlohmann::json> Resources::asset(std::string_view path, std::string_view typeName) {
  auto value = json(path);
  if (!value) return std::nullopt;
  if (!value->is_object()) {
    log::error("Resource \"" + std::string(path) + "\" is not a " + std::string(typeName) +
               " settings asset: expected a JSON object");
    return std::nullopt;
  }
  const auto type = value->find("assetType");
  // A file without the tag is accepted; only a tag that is no string or names another type is
  // refused.
  if (type != value->end() && (!type->is_string() || type->get<std::string>() != typeName)) {
    log::error("Resource \"" + std::string(path) + "\" is not a " + std::string(typeName) +
               " settings asset: its assetType is " + type->dump());
    return std::nullopt;
  }
  // The type tag is the file's, not a field of the settings it holds.
  if (type != value->end()) value->erase(type);
  AssetOverrides::applyTo(std::string(typeName), *value);
  return value;
}

std::optional<std::filesystem::path> Resources::lookup(std::string_view path) {
  if (auto exact = find(path)) return exact;
  if (!isSafePath(path)) return std::nullopt;  // already logged by find
  const std::filesystem::path base = root() / std::string(path);
  const std::string stem = base.filename().string();
  // "images/" has an empty last part, which would otherwise match a hidden file such as ".x"
  // below.
  if (stem.empty()) return std::nullopt;
  for (const auto& f : files::listFiles(base.parent_path())) {
    const std::string name = f.filename().string();
    // For "hit" this takes "hit.wav" but not "hit2.wav" or "hit.". The size test also keeps the
    // index after it in range.
    if (name.size() > stem.size() + 1 && name.compare(0, stem.size(), stem) == 0 && name[stem.size()] == '.')
      return f;
  }
  return std::nullopt;
}

namespace {
// A resource's content through the engine's reader; a failure is one error line.
std::optional<std::string> readResource(const std::filesystem::path& file, std::uint64_t cap) {
  files::FileRead read = files::readFile(file, cap);
  if (read.ok()) return std::move(read.bytes);
  log::error("Resource file: " + read.problem);
  return std::nullopt;
}
std::optional<std::vector<std::uint8_t>> asBytes(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}
}  // namespace

std::optional<std::vector<std::uint8_t>> Resources::bytes(std::string_view path) {
  const auto file = lookup(path);
  if (!file) return std::nullopt;
  // The file may be of any kind, so the largest of the caps applies.
  return asBytes(readResource(*file, files::caps::kVideo));
}

std::optional<std::vector<std::uint8_t>> Resources::image(std::string_view path) {
  const auto file = find(path, {".png", ".jpg", ".jpeg"});
  if (!file) return std::nullopt;
  return asBytes(readResource(*file, files::caps::kImage));
}

std::optional<std::string> Resources::text(std::string_view path) {
  const auto file = lookup(path);
  if (!file) return std::nullopt;
  return readResource(*file, files::caps::kSettings);
}

}  // namespace eng
