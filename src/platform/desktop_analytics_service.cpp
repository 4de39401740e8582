// Game analytics on desktop: the JSON lines of the data folder's analytics file,
// its size cap and the masked keys of the start line.
#include "platform/desktop_analytics_service.hpp"

#include <chrono>
#include <ctime>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "platform/analytics_settings.hpp"

namespace platform {

namespace {

// "2024-05-01T10:00:00.123Z".
void utcNow(char (&text)[80]) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(millis));
}

// A text of a kept line, overwritten in place: it keeps its storage unless a longer
// one comes.
void setText(nlohmann::ordered_json& value, std::string_view text) {
  value.get_ref<std::string&>().assign(text.data(), text.size());
}

// A kept line of the given keys, "time" first, each a text with room to grow into.
nlohmann::ordered_json keptLine(std::initializer_list<const char*> keys) {
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  for (const char* key : {"time", "event"}) line[key] = std::string();
  for (const char* key : keys) line[key] = std::string();
  for (auto& [key, value] : line.items()) value.get_ref<std::string&>().reserve(64);
  return line;
}

std::string_view platformName(AnalyticsPlatform p) { return p == AnalyticsPlatform::iOS ? "iOS" : "Android"; }

// The file's lines without their line feeds; a last line cut short is kept as it is.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::filesystem::path DesktopAnalyticsService::filePath() { return eng::DataFolder::path() / kFileName; }

void DesktopAnalyticsService::initialize() {
  if (initialized_) {
    eng::log::info("Game analytics: already initialised; the second start is ignored");
    return;
  }
  initialized_ = true;
  path_ = filePath();  // makes the data folder: appends do not look for it again
  const std::filesystem::path& path = path_;
  text_.reserve(512);
  progression1_ = keptLine({"status"});
  progression1_["progression"] = nlohmann::ordered_json::array({std::string()});
  progression2_ = keptLine({"status"});
  progression2_["progression"] = nlohmann::ordered_json::array({std::string(), std::string()});
  for (auto* line : {&progression1_, &progression2_}) {
    setText((*line)["event"], "progression");
    for (auto& part : (*line)["progression"]) part.get_ref<std::string&>().reserve(64);
  }
  ad_ = keptLine({"action", "adType", "sdk", "placement"});
  setText(ad_["event"], "ad");
  // A trim cut short by a crash leaves its temporary behind.
  eng::files::removeStaleTemporaries(path);
  // A run that died in the middle of a line left it without its line feed: end it,
  // so the next event starts a line of its own.
  const eng::files::FileRead before = eng::files::readFile(path, maxBytes_, eng::files::Links::Refuse);
  if (before.ok() && !before.bytes.empty() && before.bytes.back() != '\n')
    (void)eng::files::appendFile(path, "\n", maxBytes_);

  const AnalyticsSettings& settings = AnalyticsSettings::instance();
  nlohmann::ordered_json platforms = nlohmann::ordered_json::array();
  std::string keys;
  for (const AnalyticsPlatformKeys& p : settings.platforms) {
    platforms.push_back({{"platform", platformName(p.platform)},
                         {"gameKey", eng::log::masked(p.gameKey)},
                         {"secretKey", eng::log::masked(p.secretKey)}});
    keys += std::string(keys.empty() ? "" : ", ") + std::string(platformName(p.platform)) + " game key " +
            eng::log::masked(p.gameKey);
  }
  const bool configObject = engine_.findFirst<AnalyticsConfigObject>() != nullptr;
  nlohmann::ordered_json event = {{"event", "initialize"},
                                  {"configObject", configObject},
                                  {"buildNumberFromBuildSettings", settings.useBuildNumberFromBuildSettings},
                                  {"platforms", std::move(platforms)}};
  eng::log::info("Game analytics: started (" + (keys.empty() ? std::string("no keys") : keys) +
                 "); events go to " + path.string());
  if (!configObject)
    eng::log::info("Game analytics: no configuration object in the scene; running on the settings alone");
  write(std::move(event));
}

bool DesktopAnalyticsService::started(const char* what) {
  if (initialized_) return true;
  if (!warnedEarlyEvent_) {
    warnedEarlyEvent_ = true;
    eng::log::warning(std::string("Game analytics: ") + what +
                      " event before initialize is dropped (and any further ones)");
  }
  return false;
}

void DesktopAnalyticsService::progressionEvent(ProgressionStatus status, const std::string& progression01) {
  if (!started("progression")) return;
  setText(progression1_["status"], progressionStatusName(status));
  setText(progression1_["progression"][0], progression01);
  append(progression1_);
}

void DesktopAnalyticsService::progressionEvent(ProgressionStatus status, const std::string& progression01,
                                               const std::string& progression02) {
  if (!started("progression")) return;
  setText(progression2_["status"], progressionStatusName(status));
  setText(progression2_["progression"][0], progression01);
  setText(progression2_["progression"][1], progression02);
  append(progression2_);
}

void DesktopAnalyticsService::adEvent(AdAction action, AdKind kind, const std::string& sdkName,
                                      const std::string& placement) {
  if (!started("ad")) return;
  setText(ad_["action"], adActionName(action));
  setText(ad_["adType"], adKindName(kind));
  setText(ad_["sdk"], sdkName);
  setText(ad_["placement"], placement);
  append(ad_);
}

void DesktopAnalyticsService::write(nlohmann::ordered_json event) {
  nlohmann::ordered_json line = {{"time", std::string()}};
  line.update(event);
  append(line);
}

void DesktopAnalyticsService::append(nlohmann::ordered_json& event) {
  char now[80];
  utcNow(now);
  setText(event["time"], now);
  // As dump(-1, ' ', false, replace), into the kept text. Invalid UTF-8 in a text
  // from the backend is replaced, not a reason to lose the event.
  text_.clear();
  serializer_.dump(event, false, false, 0);
  text_ += '\n';
  eng::files::FileAppend appended =
      eng::files::appendFile(path_, text_, maxBytes_, eng::files::Folders::Existing);
  // The folder went away since the start: made again.
  if (appended.failure == eng::files::AppendFailure::CannotOpen)
    appended = eng::files::appendFile(path_, text_, maxBytes_);
  bool ok = appended.ok();
  if (appended.failure == eng::files::AppendFailure::TooLarge) {
    ok = trimAndAppend(path_, text_);
  } else if (!ok) {
    warnOnce(appended.problem + "; analytics events are not recorded until it is fixed");
  }
  if (ok) lastProblem_.clear();
}

bool DesktopAnalyticsService::trimAndAppend(const std::filesystem::path& path, const std::string& line) {
  if (line.size() > maxBytes_) {
    warnOnce("Game analytics: an event of " + std::to_string(line.size()) + " bytes is larger than " +
             path.string() + " may grow; it is not recorded");
    return false;
  }
  const eng::files::FileRead read = eng::files::readFile(path, maxBytes_, eng::files::Links::Refuse);
  std::vector<std::string_view> lines;
  if (read.ok()) {
    lines = splitLines(read.bytes);
  } else {
    // Larger than it may be (grown by something else): start again rather than stop recording.
    eng::log::warning("Game analytics: " + read.problem + "; the analytics file starts afresh");
  }
  // Drop the oldest half, as often as it takes for the new line to fit.
  std::size_t first = 0, kept = 0;
  do {
    first += (lines.size() - first + 1) / 2;
    kept = 0;
    for (std::size_t i = first; i < lines.size(); ++i) kept += lines[i].size() + 1;
  } while (first < lines.size() && kept + line.size() > maxBytes_);
  std::string content;
  content.reserve(kept + line.size());
  for (std::size_t i = first; i < lines.size(); ++i) {
    content.append(lines[i]);
    content += '\n';
  }
  content += line;
  // Replaced whole under a fresh temporary name: the old inode (and any other name
  // it has) is left as it was.
  if (!eng::files::writeAtomic(path, content)) {
    warnOnce("Game analytics: could not rewrite " + path.string() + " after trimming it; the event is lost");
    return false;
  }
  eng::log::info("Game analytics: " + path.string() + " reached " + std::to_string(maxBytes_) +
                 " bytes; dropped its oldest " + std::to_string(first) + " lines");
  return true;
}

void DesktopAnalyticsService::warnOnce(const std::string& problem) {
  if (problem == lastProblem_) return;
  lastProblem_ = problem;
  eng::log::warning(problem.rfind("Game analytics: ", 0) == 0 ? problem : "Game analytics: " + problem);
}

}  // namespace platform
