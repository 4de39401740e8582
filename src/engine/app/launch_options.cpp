// The run's launch options and the --screenshot argument reader.
#include "engine/app/launch_options.hpp"

#include <charconv>
#include <cstdio>

namespace eng {
namespace {
LaunchOptions& stored() {
  static LaunchOptions options;
  return options;
}
}  // namespace

const LaunchOptions& LaunchOptions::current() { return stored(); }
void LaunchOptions::setCurrent(LaunchOptions options) { stored() = std::move(options); }

std::optional<ScreenshotRequest> parseScreenshotRequest(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
  std::int64_t frame = 0;
  const char* begin = text.data();
  const char* end = text.data() + colon;
  const auto [ptr, ec] = std::from_chars(begin, end, frame);
  if (ec != std::errc() || ptr != end || frame < 1) return std::nullopt;
  return ScreenshotRequest{frame, std::string(text.substr(colon + 1))};
}

bool addScreenshotRequests(const std::vector<std::string>& texts, LaunchOptions& options) {
  for (const std::string& text : texts) {
    auto shot = parseScreenshotRequest(text);
    if (!shot) {
      std::fprintf(stderr, "--screenshot '%s' is malformed: write FRAME:PATH, e.g. 30:shot.png\n",
                   text.c_str());
      return false;
    }
    options.screenshots.push_back(*shot);
  }
  return true;
}

}  // namespace eng
