// The run's launch options and the --screenshot argument reader.
#include "engine/app/launch_options.hpp"

#include <charconv>
#include <cstdio>

namespace eng {
namespace {
// A function-local static is built on the first call, so the options hold their defaults for a
// caller that reads them before setCurrent runs, even during static initialisation.
LaunchOptions& stored() {
  static LaunchOptions options;
  return options;
}
}  // namespace

const LaunchOptions& LaunchOptions::current() { return stored(); }
// Assigns into the one stored object, so a reference taken earlier from current() sees the new
// values. There is no lock here.
void LaunchOptions::setCurrent(LaunchOptions options) { stored() = std::move(options); }

std::optional<ScreenshotRequest> parseScreenshotRequest(std::string_view text) {
  const auto colon = text.find(':');
  // Rejects an empty frame or path: for "30:" the colon is at 2 and 2 + 1 reaches the size, 3.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
  std::int64_t frame = 0;
  const char* begin = text.data();
  const char* end = text.data() + colon;
  const auto [ptr, ec] = std::from_chars(begin, end, frame);
  // The ptr test refuses trailing characters such as "30x:a.png"; a number too large for 64 bits
  // arrives as an error in ec.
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
    // Requests read before a malformed one stay in the options.
    options.screenshots.push_back(*shot);
  }
  return true;
}

std::optional<ScreenSize> parseScreenSize(std::string_view text) {
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto side = [](std::string_view part) -> std::optional<int> {
    int value = 0;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
    if (value < kMinScreenSide || value > kMaxScreenSide) return std::nullopt;
    return value;
  };
  // Only the first x splits, so in "640x480x2" the height part is "480x2" and fails.
  const auto w = side(text.substr(0, x)), h = side(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return ScreenSize{*w, *h};
}

ScreenSize screenSizeFor(const std::optional<ScreenSize>& given, bool portrait) {
  if (given) return *given;
  return portrait ? ScreenSize{720, 1280} : ScreenSize{1280, 720};
}

}  // namespace eng
