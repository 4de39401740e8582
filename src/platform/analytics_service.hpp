// Game analytics: progression events (a level or scene started, completed, failed)
// and ad events (a house ad shown or clicked). The game talks to the
// AnalyticsService interface only; on desktop the stand-in writes each event as a
// JSON line into the data folder (desktop_analytics_service.hpp), tests use the
// recording fake (recording_analytics_service.hpp). The service starts from
// AnalyticsSettings (analytics_settings.hpp). Main thread only; nothing calls back.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"

namespace eng {
class Engine;
}  // namespace eng

namespace platform {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Show, Clicked };
enum class AdKind { Video, Interstitial, OfferWall, Banner };

// The names events carry in the analytics file and in test expectations.
std::string_view progressionStatusName(ProgressionStatus s);  // "start", "complete", "fail"
std::string_view adActionName(AdAction a);                    // "show", "clicked"
std::string_view adKindName(AdKind k);  // "video", "interstitial", "offerwall", "banner"

// The service's configuration object in the scene: the game builds it from a
// template in the resource folder and keeps it alive with the analytics adapter.
// The service works without one, from its settings alone.
class AnalyticsConfigObject : public eng::Component {
 public:
  static constexpr const char* kTypeName = "AnalyticsConfigObject";
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;

  // Starts the service from AnalyticsSettings::instance(). Events sent before it
  // are dropped, as a real service does before it has its keys.
  virtual void initialize() = 0;
  virtual bool isInitialized() const = 0;

  virtual void progressionEvent(ProgressionStatus status, const std::string& progression01) = 0;
  virtual void progressionEvent(ProgressionStatus status, const std::string& progression01,
                                const std::string& progression02) = 0;
  // `sdkName` names the ad source, `placement` where (or for what) it was shown.
  virtual void adEvent(AdAction action, AdKind kind, const std::string& sdkName,
                       const std::string& placement) = 0;

  // The service installed in `engine`; the desktop stand-in is installed on first use.
  static AnalyticsService& of(eng::Engine& engine);
  // That of eng::Engine::current(); null when no engine exists.
  static AnalyticsService* current();
  // Replaces the engine's service (tests install a RecordingAnalyticsService).
  static AnalyticsService& install(eng::Engine& engine, std::unique_ptr<AnalyticsService> service);
};

}  // namespace platform
