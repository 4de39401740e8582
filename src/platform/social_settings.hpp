// Settings the social SDK stand-in starts with: application labels and ids (the
// first pair is the one in use) and the Android keystore path.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct SocialSettings {
  std::vector<std::string> appLabels{std::string()};
  std::vector<std::string> appIds{std::string()};
  std::string androidKeystorePath;

  void setFirstApp(const std::string& label, const std::string& id) {
    if (appLabels.empty()) appLabels.emplace_back();
    if (appIds.empty()) appIds.emplace_back();
    appLabels[0] = label;
    appIds[0] = id;
  }

  // The one settings object of the run.
  static SocialSettings& instance() {
    static SocialSettings settings;
    return settings;
  }
};

}  // namespace platform
