// LaunchOptions: what the game binary was started with, kept for the run so that
// the game reads its addresses and switches from one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct ScreenshotRequest {
  std::int64_t frame = 0;  // first frame is 1
  std::string path;
};

// A screen size in pixels, as --size gives it.
struct ScreenSize {
  int width = 0;
  int height = 0;
  bool operator==(const ScreenSize&) const = default;
};

struct LaunchOptions {
  static constexpr const char* kDefaultScene = "SplashScreen";
  // The scene used while the requested one does not exist.
  static constexpr const char* kFallbackScene = "Empty";
  static constexpr const char* kDefaultProbe = "https://www.google.com/";
  // Base address of the consent-region service (its path is the game's to add).
  static constexpr const char* kDefaultRegion = "https://adservice.google.com";
  // Environment variable that carries --backend to the game's backend setting.
  static constexpr const char* kBackendEnvVar = "PERFECT_SPOT_BACKEND";

  bool headless = false;
  std::optional<std::int64_t> frames;  // quit after this many frames; none: run until quit
  std::string script;                  // input script file, empty: none
  std::vector<ScreenshotRequest> screenshots;
  std::string dataDir;  // empty: the default data folder
  std::string scene = kDefaultScene;
  bool sceneGiven = false;        // --scene was on the command line
  std::vector<std::string> sets;  // "Asset.Field=VALUE"
  std::optional<std::uint64_t> seed;
  std::string backend;  // empty: the game's configured address
  std::string probe = kDefaultProbe;
  std::string region = kDefaultRegion;
  bool strict = false;
  bool offline = false;  // send no request at all (tests, benchmarks, scripts)
  // The window's (and a headless run's) size; none: the landscape or portrait
  // size of the orientation the game asks for (screenSizeFor).
  std::optional<ScreenSize> screenSize;
  bool fixedStep = false;  // windowed runs step 1/60 s a frame, unpaced (repeatable screenshots)
  bool showFps = false;    // QA: the frames-per-second overlay exists (the build's stage decides if it shows)

  // The options of this run (defaults until the binary sets them).
  static const LaunchOptions& current();
  static void setCurrent(LaunchOptions options);
};

// Parses "FRAME:PATH" (FRAME a whole number of at least 1, PATH not empty; the
// first colon splits, so paths may contain colons). nullopt when malformed.
std::optional<ScreenshotRequest> parseScreenshotRequest(std::string_view text);
// Every --screenshot argument into `options`; false (with a line on standard error
// naming the malformed one) when any cannot be read.
bool addScreenshotRequests(const std::vector<std::string>& texts, LaunchOptions& options);

// Parses "WxH" (whole numbers from kMinScreenSide to kMaxScreenSide, an 'x' or 'X'
// between them). nullopt when malformed or out of range.
inline constexpr int kMinScreenSide = 64;
inline constexpr int kMaxScreenSide = 8192;
std::optional<ScreenSize> parseScreenSize(std::string_view text);

// The size a run opens with: `given` when set, else 1280x720 in landscape and
// 720x1280 in portrait, so a headless run lays out as the window would.
ScreenSize screenSizeFor(const std::optional<ScreenSize>& given, bool portrait);

}  // namespace eng
