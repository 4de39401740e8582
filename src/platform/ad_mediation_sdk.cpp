// Ad mediation SDK: the banner size names and the engine lookup, which installs
// the desktop stand-in when nothing else is installed.
#include "platform/ad_mediation_sdk.hpp"

#include "engine/core/engine.hpp"
#include "platform/desktop_ad_mediation_sdk.hpp"

namespace platform {

std::string_view adBannerSizeName(AdBannerSize size) {
  switch (size) {
    case AdBannerSize::Large:
      return "LARGE";
    case AdBannerSize::Rectangle:
      return "RECTANGLE";
    case AdBannerSize::Banner:
      return "BANNER";
    case AdBannerSize::Smart:
      return "SMART";
  }
  return "SMART";
}

AdMediationSdk& AdMediationSdk::of(eng::Engine& engine) {
  if (auto* s = engine.service<AdMediationSdk>()) return *s;
  return install(engine, std::make_unique<DesktopAdMediationSdk>(engine));
}

AdMediationSdk* AdMediationSdk::current() {
  eng::Engine* engine = eng::Engine::current();
  return engine ? &of(*engine) : nullptr;
}

AdMediationSdk& AdMediationSdk::install(eng::Engine& engine, std::unique_ptr<AdMediationSdk> sdk) {
  return engine.setService<AdMediationSdk>(std::move(sdk));
}

}  // namespace platform
