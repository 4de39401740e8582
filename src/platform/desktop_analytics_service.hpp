// Game analytics on desktop: each event becomes one JSON line of
// "analytics.jsonl" in the data folder, which tools/analytics_report reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/analytics_service.hpp"

namespace platform {

// One line per event, oldest first:
//   {"time":"2024-05-01T10:00:00.123Z","event":"initialize","configObject":true,
//    "platforms":[{"platform":"Android","gameKey":"abcd…(32 chars)","secretKey":"…(40 chars)"}]}
//   {"time":...,"event":"progression","status":"start","progression":["GamePlay","3"]}
//   {"time":...,"event":"ad","action":"show","adType":"interstitial","sdk":"voskadinterstitial",
//    "placement":"Foo"}
// Keys are written masked (eng::log::masked), never whole. Past `maxBytes` the
// oldest half of the lines is dropped. The file is only ever extended by an append
// that refuses links and foreign files, or replaced whole through writeAtomic when
// trimmed, so no other file of the data folder (the save) can be changed through it.
class DesktopAnalyticsService : public AnalyticsService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  static constexpr std::uint64_t kMaxBytes = 4ull << 20;

  explicit DesktopAnalyticsService(eng::Engine& engine, std::uint64_t maxBytes = kMaxBytes)
      : engine_(engine), maxBytes_(maxBytes) {}

  void initialize() override;
  bool isInitialized() const override { return initialized_; }
  void progressionEvent(ProgressionStatus status, const std::string& progression01) override;
  void progressionEvent(ProgressionStatus status, const std::string& progression01,
                        const std::string& progression02) override;
  void adEvent(AdAction action, AdKind kind, const std::string& sdkName,
               const std::string& placement) override;

  // "<data folder>/analytics.jsonl".
  static std::filesystem::path filePath();

 private:
  bool started(const char* what);
  // Stamps the event with the time and appends it as one line.
  void write(nlohmann::ordered_json event);
  // Sets the time of `line` (whose first key is "time") and appends it as one line,
  // trimming the file first when it would not fit.
  void append(nlohmann::ordered_json& line);
  bool trimAndAppend(const std::filesystem::path& path, const std::string& line);
  void warnOnce(const std::string& problem);

  eng::Engine& engine_;
  std::uint64_t maxBytes_;
  bool initialized_ = false;
  bool warnedEarlyEvent_ = false;
  std::string lastProblem_;  // the write failure already reported, until a write succeeds

  // The events of play reuse their storage: the file's path (and its folder, made
  // once at the start), the line's text, and one kept line per event shape whose
  // texts are overwritten in place.
  std::filesystem::path path_;
  std::string text_;
  nlohmann::detail::serializer<nlohmann::ordered_json> serializer_{
      std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(text_), ' ',
      nlohmann::json::error_handler_t::replace};
  nlohmann::ordered_json progression1_, progression2_, ad_;
};

}  // namespace platform
