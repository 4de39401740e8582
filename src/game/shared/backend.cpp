// Resolution of the backend base address.
#include "game/shared/backend.hpp"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"

namespace Quorlin::Shared::Backend {

namespace {

// Works out the address a backend request goes to and the form it carries. BaseUrl takes the first
// usable setting and Url appends a path to it; nothing is cached, so each call reads the variable
// again and, when that gives no address, the file. FormFor walks an endpoint's field list and adds
// the matching values. The scheme test here is case-sensitive, so an upper-case scheme is refused.
bool isWebAddress(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

// Endpoint paths begin with a slash, so one left on the base would double it in Url.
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
    // With exceptions off, malformed text parses to a discarded value; is_object() rejects that,
    // so it ends in the warning and the default.
    auto doc = nlohmann::json::parse(read.bytes, nullptr, false);
    if (doc.is_object() && doc.contains("BaseUrl") && doc["BaseUrl"].is_string() &&
        isWebAddress(doc["BaseUrl"].get<std::string>()))
      return trimmed(doc["BaseUrl"].get<std::string>());
    eng::log::warning("Ignoring " + file.string() + ": expected {\"BaseUrl\": \"http(s)://...\"}");
  }
  return std::string(kDefaultBaseUrl);
}

std::string Url(std::string_view path) { return BaseUrl() + std::string(path); }

eng::Form FormFor(const Endpoint& endpoint, const RequestValues& values) {
  eng::Form form;
  for (Field field : endpoint.fields) switch (field) {
      case Field::ProjectId:
        form.add("ProjectId", values.projectId);
        break;
      case Field::PromotedIds:
        // The index counts from 0 but the names from 1: ids {40, 57} go out as ProjectId1=40 and
        // ProjectId2=57, and an empty list adds no field.
        for (std::size_t k = 0; k < values.promotedIds.size(); ++k)
          form.add("ProjectId" + std::to_string(k + 1), values.promotedIds[k]);
        break;
      case Field::Signature:
        form.add("Signature", values.signature);
        break;
      case Field::Version:
        form.add("Version", values.version);
        break;
      case Field::Platform:
        form.add("Platform", std::string(eng::enumName(values.platform)));
        break;
      case Field::Brand:
        form.add("Brand", std::string(eng::enumName(values.brand)));
        break;
      case Field::Category:
        form.add("Category", std::string(eng::enumName(values.category)));
        break;
      case Field::Count:
        form.add("Count", static_cast<int>(values.promotedIds.size()));
        break;
    }
  return form;
}

}  // namespace Quorlin::Shared::Backend
