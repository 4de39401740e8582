// Game analytics for tests: the recording fake's event texts.
#include "platform/recording_analytics_service.hpp"

namespace platform {

// Formats each event as one line of text and passes it through record, the single gate that counts
// and discards events until initialize has run. Dropped events are not replayed later.
void RecordingAnalyticsService::record(std::string text) {
  if (!initialized_) {
    ++droppedBeforeInitialize;
    return;
  }
  events.push_back(std::move(text));
}

void RecordingAnalyticsService::progressionEvent(ProgressionStatus status, const std::string& progression01) {
  record("progression " + std::string(progressionStatusName(status)) + " " + progression01);
}

void RecordingAnalyticsService::progressionEvent(ProgressionStatus status, const std::string& progression01,
                                                 const std::string& progression02) {
  // Fields are joined by plain spaces without escaping, so the pair "A", "7" gives the same text
  // as the single progression "A 7".
  record("progression " + std::string(progressionStatusName(status)) + " " + progression01 + " " +
         progression02);
}

void RecordingAnalyticsService::adEvent(AdAction action, AdKind kind, const std::string& sdkName,
                                        const std::string& placement) {
  record("ad " + std::string(adActionName(action)) + " " + std::string(adKindName(kind)) + " " + sdkName +
         " " + placement);
}

}  // namespace platform
