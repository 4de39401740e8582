// Settings the game analytics SDK stand-in starts with: one entry of keys per
// target platform, in the order they were added.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class AnalyticsPlatform { Android, iOS };

struct AnalyticsPlatformKeys {
  AnalyticsPlatform platform = AnalyticsPlatform::Android;
  std::string gameKey;
  std::string secretKey;
};

struct AnalyticsSettings {
  std::vector<AnalyticsPlatformKeys> platforms;
  // Report the build number of the app's build settings instead of a typed one.
  bool useBuildNumberFromBuildSettings = false;

  void removeAllPlatforms() { platforms.clear(); }
  void addPlatform(AnalyticsPlatform p) { platforms.push_back({p, {}, {}}); }

  // The one settings object of the run.
  static AnalyticsSettings& instance() {
    static AnalyticsSettings settings;
    return settings;
  }
};

}  // namespace platform
