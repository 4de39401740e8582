// Persistent preferences: integer (and string) values by key, kept in the JSON file
// "prefs.json" of the data folder and rewritten atomically on every change.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

class Prefs {
 public:
  static constexpr const char* kFileName = "prefs.json";

  // Over "prefs.json" in DataFolder::path().
  Prefs();
  // Over "prefs.json" in `folder` (created on the first write when missing).
  explicit Prefs(const std::filesystem::path& folder);

  // The process-wide preferences of the current data folder. Re-opened when the data
  // folder changes (each test runs in its own folder).
  static Prefs& shared();

  // A key holding a value of the other kind reads as absent (the default).
  int getInt(std::string_view key, int defaultValue = 0) const;
  void setInt(std::string_view key, int value);
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
  void setString(std::string_view key, std::string_view value);

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  // Writes the file now (every change already does); false when the write failed.
  bool save();

  const std::filesystem::path& file() const { return file_; }

 private:
  void load();

  std::filesystem::path file_;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace eng
