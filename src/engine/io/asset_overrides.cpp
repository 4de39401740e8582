// Command-line overrides of settings-asset fields.
#include "engine/io/asset_overrides.hpp"

#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"

namespace eng {
namespace {
// Keeps one process-wide table of overrides, from asset name to field path to value text, and lays
// them over JSON objects. add and addAll split assignments and store them through set; the text is
// parsed only when applyTo runs, so the table must be filled before assets are loaded. check
// applies each asset's overrides to an empty object and reads that into a scratch value, which
// tests them without a real asset.
std::map<std::string, std::map<std::string, std::string>>& table() {
  static std::map<std::string, std::map<std::string, std::string>> t;
  return t;
}
}  // namespace

bool AssetOverrides::add(const std::string& assignment) {
  // Splits at the first '=', so the value may contain more: "A.B=x=y" stores "x=y". An empty value
  // is accepted.
  const auto eq = assignment.find('=');
  if (eq == std::string::npos) return false;
  const std::string key = assignment.substr(0, eq);
  const auto dot = key.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= key.size()) return false;
  set(key.substr(0, dot), key.substr(dot + 1), assignment.substr(eq + 1));
  return true;
}

bool AssetOverrides::addAll(const std::vector<std::string>& assignments) {
  // Assignments ahead of a malformed one stay in the table.
  for (const std::string& assignment : assignments)
    if (!add(assignment)) {
      log::error("--set '" + assignment +
                 "' is malformed: write Asset.Field=VALUE, e.g. OVLSettings.EnableLogs=true");
      return false;
    }
  return true;
}

void AssetOverrides::set(const std::string& asset, const std::string& field, const std::string& value) {
  table()[asset][field] = value;
}

void AssetOverrides::clear() { table().clear(); }

const std::map<std::string, std::map<std::string, std::string>>& AssetOverrides::all() { return table(); }

int AssetOverrides::applyTo(const std::string& asset, nlohmann::json& object) {
  auto it = table().find(asset);
  if (it == table().end() || !object.is_object()) return 0;
  int applied = 0;
  for (const auto& [field, text] : it->second) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) value = text;
    nlohmann::json* target = &object;
    std::string rest = field;
    // Walks down one name per dot: for "Audio.Volume" target moves to object["Audio"] and rest
    // becomes "Volume", which is assigned after the loop.
    for (auto dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
      target = &(*target)[rest.substr(0, dot)];
      // A missing step was just created as null by operator[]; it becomes an object here, and so
      // does an existing value of another kind, losing its content.
      if (!target->is_object()) *target = nlohmann::json::object();
      rest = rest.substr(dot + 1);
    }
    (*target)[rest] = value;
    ++applied;
  }
  return applied;
}

bool AssetOverrides::check(const ComponentRegistry& registry) {
  bool ok = true;
  FieldReader::UnknownKeys reportUnknownKeys;  // a typo on the command line is named, not ignored
  for (const auto& [asset, fields] : table()) {
    const TypeDescription* d = registry.find(asset);
    if (!d || !d->scratch) {
      log::error("--set " + asset + ": no settings asset or component type \"" + asset +
                 "\" in this build; check the spelling (e.g. OVLSettings.EnableLogs=true)");
      ok = false;
      continue;
    }
    nlohmann::json object = nlohmann::json::object();
    applyTo(asset, object);
    // Built without a reference table, so an override of a reference field is reported as an
    // error.
    FieldReader reader(registry, "--set " + asset);
    const auto scratch = d->scratch();
    reader.readFields(*d, scratch.get(), object);
    // The loop carries on after a failure, so one run reports the problems of every asset.
    ok = ok && reader.errors() == 0;
  }
  return ok;
}

}  // namespace eng
