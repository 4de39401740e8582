// Ad mediation SDK for tests: the recording fake's call lines.
#include "platform/recording_ad_mediation_sdk.hpp"

namespace platform {

// Turns each SDK call into a line of text with its arguments appended, then lets tests query those
// lines by prefix. Calls raise no events; finishRewardedVideo does that separately and adds no
// line.
void RecordingAdMediationSdk::setConsent(bool consent) {
  calls.push_back(std::string("setConsent ") + (consent ? "true" : "false"));
}

void RecordingAdMediationSdk::setMetaData(const std::string& key, const std::string& value) {
  calls.push_back("setMetaData " + key + "=" + value);
}

void RecordingAdMediationSdk::loadBanner(AdBannerSize size, std::int32_t position) {
  calls.push_back("loadBanner " + std::string(adBannerSizeName(size)) + " " + std::to_string(position));
}

// The query itself is recorded too, so polling adds a line each time.
bool RecordingAdMediationSdk::isRewardedVideoAvailable() {
  calls.push_back("isRewardedVideoAvailable");
  return rewardedAvailable;
}

void RecordingAdMediationSdk::onApplicationPause(bool paused) {
  calls.push_back(std::string("onApplicationPause ") + (paused ? "true" : "false"));
}

int RecordingAdMediationSdk::count(std::string_view prefix) const {
  int n = 0;
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) ++n;
  return n;
}

std::vector<std::string> RecordingAdMediationSdk::matching(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

void RecordingAdMediationSdk::finishRewardedVideo(const std::string& placement) {
  rewardedVideoRewarded.raise(placement);
  rewardedVideoClosed.raise();
}

}  // namespace platform
