// Game analytics: the event names and the engine lookup, which installs the
// desktop stand-in when nothing else is installed.
#include "platform/analytics_service.hpp"

#include "engine/core/engine.hpp"
#include "platform/desktop_analytics_service.hpp"

namespace platform {

// The switch has no default, so compilers can warn when an enumerator is added without a name. The
// return after it covers a value outside the enumerators.
std::string_view progressionStatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "start";
}

std::string_view adActionName(AdAction a) { return a == AdAction::Clicked ? "clicked" : "show"; }

std::string_view adKindName(AdKind k) {
  switch (k) {
    case AdKind::Video:
      return "video";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::OfferWall:
      return "offerwall";
    case AdKind::Banner:
      return "banner";
  }
  return "video";
}

// The lookup goes by interface type, so whatever was installed earlier wins, a test's fake
// included. The desktop service is built only if the slot is empty, and later calls find that same
// object.
AnalyticsService& AnalyticsService::of(eng::Engine& engine) {
  if (auto* s = engine.service<AnalyticsService>()) return *s;
  return install(engine, std::make_unique<DesktopAnalyticsService>(engine));
}

// Asking for the current service can therefore install one as a side effect.
AnalyticsService* AnalyticsService::current() {
  eng::Engine* engine = eng::Engine::current();
  return engine ? &of(*engine) : nullptr;
}

AnalyticsService& AnalyticsService::install(eng::Engine& engine, std::unique_ptr<AnalyticsService> service) {
  return engine.setService<AnalyticsService>(std::move(service));
}

}  // namespace platform
