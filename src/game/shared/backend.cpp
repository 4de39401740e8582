// Resolution of the backend base address.
#include "game/shared/backend.hpp"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"

namespace Quorlin::Shared::Backend {

namespace {

bool isWebAddress(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

std::string trimmed(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

std::string BaseUrl() {
  if (const char* env = std::getenv(kEnvVar); env && *env) {
    if (isWebAddress(env)) return trimmed(env);
    eng::log::warning(std::string("Backend address in ") + kEnvVar +
                      " is not an http(s) address; using the next setting");
  }
  const auto file = eng::DataFolder::path() / kSettingsFile;
  if (eng::files::FileRead read = eng::files::readFile(file, eng::files::caps::kRecord);
      read.failure != eng::files::ReadFailure::Missing) {
    auto doc = nlohmann::json::parse(read.bytes, nullptr, false);
    if (doc.is_object() && doc.contains("BaseUrl") && doc["BaseUrl"].is_string() &&
        isWebAddress(doc["BaseUrl"].get<std::string>()))
      return trimmed(doc["BaseUrl"].get<std::string>());
    eng::log::warning("Ignoring " + file.string() + ": expected {\"BaseUrl\": \"http(s)://...\"}");
  }
  return std::string(kDefaultBaseUrl);
}

std::string Url(std::string_view path) { return BaseUrl() + std::string(path); }

}  // namespace Quorlin::Shared::Backend
