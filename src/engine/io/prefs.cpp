// Persistent preferences in the data folder.
#include "engine/io/prefs.hpp"

#include <limits>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"

namespace eng {

// Holds preferences as one JSON object in memory and mirrors it to one file. The file is read
// once, at construction; after that the getters answer from memory, and a setter changes memory
// first and then rewrites the whole file. A missing, unreadable or malformed file leaves the
// object empty, so the getters fall back to the caller's default.
Prefs::Prefs() : Prefs(DataFolder::path()) {}

Prefs::Prefs(const std::filesystem::path& folder) : file_(folder / kFileName) { load(); }

Prefs& Prefs::shared() {
  static std::unique_ptr<Prefs> prefs;
  // Looked up again on each call. When the folder has changed, the old object is destroyed, so do
  // not hold the returned reference across such a change.
  const std::filesystem::path folder = DataFolder::path();
  if (!prefs || prefs->file_ != folder / kFileName) prefs = std::make_unique<Prefs>(folder);
  return *prefs;
}

void Prefs::load() {
  values_ = nlohmann::json::object();
  files::removeStaleTemporaries(file_);
  // The game writes this file too: a link there is refused, not followed.
  files::FileRead read = files::readFile(file_, files::caps::kRecord, files::Links::Refuse);
  if (read.failure == files::ReadFailure::Missing) return;
  if (!read.ok()) {
    log::warning("Preferences: " + read.problem + "; starting with no preferences");
    return;
  }
  // With exceptions turned off, bad text comes back as a discarded value, tested next.
  nlohmann::json parsed = nlohmann::json::parse(read.bytes, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    log::warning("Preferences file " + file_.string() +
                 " is malformed (expected a JSON object of keys); starting with no preferences");
    return;
  }
  // Only an object gets this far; the key lookups and writes below depend on that.
  values_ = std::move(parsed);
}

bool Prefs::save() {
  // Invalid UTF-8 in a string value is replaced rather than failing the whole file.
  const std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  if (files::writeAtomic(file_, text)) return true;
  log::warning("Preferences file " + file_.string() +
               " could not be written; check that the data folder is writable");
  return false;
}

int Prefs::getInt(std::string_view key, int defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end() || !it->is_number_integer()) return defaultValue;
  // Tested before the signed read: 18446744073709551615 would come out of it as -1 and pass the
  // range check.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<int>::max())
    return defaultValue;
  const auto v = it->get<std::int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
  return static_cast<int>(v);
}

void Prefs::setInt(std::string_view key, int value) {
  values_[std::string(key)] = value;
  save();
}

std::string Prefs::getString(std::string_view key, std::string_view defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end() || !it->is_string()) return std::string(defaultValue);
  return it->get<std::string>();
}

void Prefs::setString(std::string_view key, std::string_view value) {
  values_[std::string(key)] = std::string(value);
  save();
}

bool Prefs::hasKey(std::string_view key) const { return values_.contains(key); }

void Prefs::deleteKey(std::string_view key) {
  // Removing an absent key writes nothing.
  if (values_.erase(std::string(key)) > 0) save();
}

void Prefs::deleteAll() {
  values_ = nlohmann::json::object();
  save();
}

}  // namespace eng
