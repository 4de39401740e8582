// Game analytics for tests: a recording fake that keeps every event it accepts.
#pragma once

#include <string>
#include <vector>

#include "platform/analytics_service.hpp"

namespace platform {

// Records what a started service would send, one text per event in order:
// "progression start 7", "progression start GamePlay 7",
// "ad show interstitial voskadinterstitialvideo Foo". Like the real service it
// drops events before initialize (and counts them).
class RecordingAnalyticsService : public AnalyticsService {
 public:
  int initializeCalls = 0;
  int droppedBeforeInitialize = 0;
  std::vector<std::string> events;

  void initialize() override {
    ++initializeCalls;
    initialized_ = true;
  }
  bool isInitialized() const override { return initialized_; }
  void progressionEvent(ProgressionStatus status, const std::string& progression01) override;
  void progressionEvent(ProgressionStatus status, const std::string& progression01,
                        const std::string& progression02) override;
  void adEvent(AdAction action, AdKind kind, const std::string& sdkName,
               const std::string& placement) override;

 private:
  void record(std::string text);
  bool initialized_ = false;
};

}  // namespace platform
