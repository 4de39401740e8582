// The house-ad service as the game runs it: the mediation controller on a headless
// kit world with the crosspromo and video rooms registered, the recording ad SDK,
// analytics and native services, and the sample backend's catalogue and creatives.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/video/video_components.hpp"
#include "game/ads/crosspromo/crosspromo_components.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/kit/flow/flow_world.hpp"
#include "game/shared/shared_utils.hpp"
#include "platform/recording_ad_mediation_sdk.hpp"
#include "platform/recording_analytics_service.hpp"
#include "platform/recording_native_services.hpp"
#include "support/devbackend_process.hpp"

namespace house_ads_testing {

using Quorlin::Brisola::Brisola;
using Quorlin::Shared::AdTypes;
using Quorlin::Shared::SharedUtils;
using Quorlin::VoskAds::VoskAds;

class HouseAdsWorld {
 public:
  flow_testing::FlowWorld w;
  platform::RecordingAdMediationSdk* sdk = nullptr;
  platform::RecordingAnalyticsService* analytics = nullptr;
  platform::RecordingNativeServices* native = nullptr;
  Brisola* bsl = nullptr;
  eng::LogCapture log;

  explicit HouseAdsWorld(const testing_support::DevBackendProcess& backend) {
    SharedUtils::EnableLogs = true;
    SharedUtils::ProjectID = 1042;
    SharedUtils::Signature = "psdev-7f3a9c21-signature-for-testing-builds";
    ::setenv("PERFECT_SPOT_BACKEND", backend.url().c_str(), 1);
    Quorlin::VoskAds::registerCrossPromoComponents(w.registry);
    eng::registerVideoComponents(w.registry);
    auto& s = w.bslSettings();
    s.UserSignature = "psdev-7f3a9c21-signature-for-testing-builds";
    s.MEDKEY_Google = "asset-google";
    s.enableIconAd = s.enableBannerAd = s.enableInterstitialAd = s.enableIntersitialVideoAd =
        s.enableVideoAd = s.enableNativeAd = s.enableNativeVideoAd = true;
    sdk = static_cast<platform::RecordingAdMediationSdk*>(
        &platform::AdMediationSdk::install(*w.engine, std::make_unique<platform::RecordingAdMediationSdk>()));
    analytics = static_cast<platform::RecordingAnalyticsService*>(&platform::AnalyticsService::install(
        *w.engine, std::make_unique<platform::RecordingAnalyticsService>()));
    native = static_cast<platform::RecordingNativeServices*>(
        &platform::NativeServices::install(*w.engine, std::make_unique<platform::RecordingNativeServices>()));
    bsl = w.engine->createObject("Brisola")->addComponent<Brisola>();
  }
  ~HouseAdsWorld() {
    ::unsetenv("PERFECT_SPOT_BACKEND");
    VoskAds::MainMenuShown = nullptr;
  }

  VoskAds& service() { return *bsl->_VoskAds.get(); }

  // The start-up chain to a service whose catalogue is built and whose creatives
  // of every format are in the cache (true), or false after 30 s.
  bool start() {
    bsl->Initialize();
    return until([&] {
      VoskAds* v = bsl->_VoskAds.get();
      return v && v->isInitialized && v->isIconAdReady && v->isBannerAdReady && v->isInterstitialAdReady &&
             v->isInterstitialVideoAdReady && v->isVideoAdReady && v->isNativeAdReady &&
             v->isNativeVideoAdReady;
    });
  }
  // Frames at the fixed step until `done`, over real time: the backend and the
  // video decoder take their own time.
  bool until(const std::function<bool()>& done, double seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      w.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // `seconds` of game time at the fixed step (each frame also one step of real time).
  void play(double seconds) {
    const int n = static_cast<int>(seconds / testing_support::KitWorld::kStep + 0.5);
    for (int i = 0; i < n; ++i) w.frames(1);
  }

  // The recorded analytics events that name a house-ad action ("ad show ...").
  std::vector<std::string> houseAdEvents(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : analytics->events)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  // The captured log, for a failure message.
  std::string logText() const {
    std::string out;
    for (const auto& l : log.lines()) out += l.text + "\n";
    return out;
  }
  bool logged(const std::string& text) const { return log.contains("Quillary: " + text); }
};

// A test with the service started against its own sample backend and every
// creative ready: the set-up the display and view tests share.
struct StartedHouseAds : ::testing::Test {
  testing_support::DevBackendProcess backend{PS_DEVBACKEND_PATH};
  std::unique_ptr<HouseAdsWorld> world;

  void SetUp() override {
    ASSERT_TRUE(backend.listening()) << backend.output();
    world = std::make_unique<HouseAdsWorld>(backend);
    ASSERT_TRUE(world->start()) << "the creatives never became ready\n"
                                << backend.output() << world->logText();
  }
  Quorlin::VoskAds::VoskAds& v() { return world->service(); }
  eng::Engine& engine() { return *world->w.engine; }
};

}  // namespace house_ads_testing
