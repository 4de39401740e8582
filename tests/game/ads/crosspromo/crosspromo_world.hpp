// The house-ad service on its own object in a headless engine, on the kit test
// world (temporary data folder, fresh identity), with a stand-in for the mediation
// controller that says which formats are on, and helpers for the sample backend's
// request log and the cache folder.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/files.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/shared/shared_utils.hpp"
#include "support/devbackend_process.hpp"
#include "support/kit_world.hpp"

namespace crosspromo_testing {

namespace fs = std::filesystem;
using Quorlin::Shared::AdTypes;
using Quorlin::Shared::SharedUtils;
using Quorlin::VoskAds::VoskAds;
using Lines = std::vector<std::string>;

inline constexpr const char* kSignature = "psdev-7f3a9c21-signature-for-testing-builds";
inline const fs::path kFixtures = fs::path(PS_SOURCE_ROOT) / "tools/devbackend/fixtures";

inline const std::vector<AdTypes> kAllFormats = {
    AdTypes::ICON,  AdTypes::BANNER, AdTypes::INTERSTITIAL, AdTypes::INTERSTITIALVIDEO,
    AdTypes::VIDEO, AdTypes::NATIVE, AdTypes::NATIVEVIDEO};

// The mediation controller as far as the service asks it: which formats are on.
class FormatSwitches : public Quorlin::VoskAds::AdsControllerLink {
 public:
  std::set<AdTypes> on;
  bool CanShowAd() const override { return true; }
  void ResetAdTimer() override {}
  void CrossPromoAdDisplayed(AdTypes, const std::string&) override {}
  void CrossPromoAdClicked(AdTypes, const std::string&) override {}
  bool EnableIconAd() const override { return on.count(AdTypes::ICON); }
  bool EnableBannerAd() const override { return on.count(AdTypes::BANNER); }
  bool EnableInterstitialAd() const override { return on.count(AdTypes::INTERSTITIAL); }
  bool EnableIntersitialVideoAd() const override { return on.count(AdTypes::INTERSTITIALVIDEO); }
  bool EnableVideoAd() const override { return on.count(AdTypes::VIDEO); }
  bool EnableNativeAd() const override { return on.count(AdTypes::NATIVE); }
  bool EnableNativeVideoAd() const override { return on.count(AdTypes::NATIVEVIDEO); }
};

class CrossPromoWorld : public testing_support::KitWorld {
 public:
  explicit CrossPromoWorld(const testing_support::DevBackendProcess* backend = nullptr,
                           std::set<AdTypes> formats = {kAllFormats.begin(), kAllFormats.end()})
      : KitWorld(1000) {
    SharedUtils::EnableLogs = true;
    SharedUtils::ProjectID = 1042;
    SharedUtils::Signature = kSignature;
    SharedUtils::Brand = Quorlin::Shared::Brands::Pimbleton;
    SharedUtils::Category = Quorlin::Shared::ProjectCategory::Puzzle;
    // Nothing listens there: a request that should not be made fails at once.
    ::setenv("PERFECT_SPOT_BACKEND", backend ? backend->url().c_str() : "http://127.0.0.1:9", 1);
    switches.on = std::move(formats);
    engine = std::make_unique<eng::Engine>();
    engine->registerScene("Main", [](eng::Engine&, eng::Scene&) { return true; });
    engine->loadSceneNow("Main");
    vosk = addService();
  }
  ~CrossPromoWorld() {
    engine.reset();
    ::unsetenv("PERFECT_SPOT_BACKEND");
    VoskAds::OnAdsInitialized.clear();
    VoskAds::OnVideoAdReady.clear();
  }

  // A service on an object of its own, as the controller adds it.
  VoskAds* addService() {
    auto* v = engine->createObject("Brisola")->addComponent<VoskAds>();
    v->controller = &switches;
    return v;
  }

  // Frames (of 1/60 s of game and real time) until `done`, over wall-clock time:
  // the backend's replies take their own time.
  bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // Initialize() and frames until the sync has ended (true) or the limit passed.
  bool sync() {
    vosk->Initialize();
    return until([&] { return !vosk->IsSyncing(); });
  }
  // Every format switched on is ready.
  bool allReady() const {
    for (AdTypes t : switches.on)
      if (!ready(t)) return false;
    return true;
  }
  bool ready(AdTypes t) const {
    switch (t) {
      case AdTypes::ICON:
        return vosk->isIconAdReady;
      case AdTypes::BANNER:
        return vosk->isBannerAdReady;
      case AdTypes::INTERSTITIAL:
        return vosk->isInterstitialAdReady;
      case AdTypes::INTERSTITIALVIDEO:
        return vosk->isInterstitialVideoAdReady;
      case AdTypes::VIDEO:
        return vosk->isVideoAdReady;
      case AdTypes::NATIVE:
        return vosk->isNativeAdReady;
      case AdTypes::NATIVEVIDEO:
        return vosk->isNativeVideoAdReady;
      default:
        return false;
    }
  }
  // Runs frames until no download is in flight and the settle pause has passed.
  void settle() {
    until([&] { return vosk->DownloadsInFlight() == 0; });
    frames(90);
  }

  // The service's lines, without their prefix.
  Lines lines() const {
    Lines out;
    for (const auto& l : log.lines())
      if (l.text.rfind("Quillary: ", 0) == 0) out.push_back(l.text.substr(10));
    return out;
  }
  bool logged(const std::string& text) const {
    const Lines all = lines();
    return std::any_of(all.begin(), all.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
  }

  // Every file under the data folder, as relative paths, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(data.path(), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file()) out.push_back(fs::relative(it->path(), data.path()).generic_string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Copies the sample backend's creative `link` into the cache, written `hours` ago.
  void cacheFile(const std::string& link, double hours) const {
    const fs::path target = data.path() / link;
    fs::create_directories(target.parent_path());
    fs::copy_file(kFixtures / "ads" / link, target, fs::copy_options::overwrite_existing);
    age(target, hours);
  }
  static void age(const fs::path& file, double hours) {
    const auto when =
        fs::file_time_type::clock::now() - std::chrono::duration_cast<fs::file_time_type::duration>(
                                               std::chrono::duration<double, std::ratio<3600>>(hours));
    fs::last_write_time(file, when);
  }
  // A project folder as the cache makes it: with its marker file.
  void markedFolder(const std::string& name) const {
    fs::create_directories(data.path() / name);
    eng::files::writeAtomic(data.path() / name / VoskAds::kCacheMarker, "x");
  }

  eng::LogCapture log;
  FormatSwitches switches;
  VoskAds* vosk = nullptr;
};

// The sample backend's request lines ("METHOD PATH FIELDS -> STATUS"), without the prefix
// and the faults applied.
// The server prints a request once its reply is out, so the client may have read the
// reply first: the output is read once it has stayed the same for 50 ms.
inline std::string settledOutput(const testing_support::DevBackendProcess& backend) {
  std::string last = backend.output();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string now = backend.output();
    if (now == last) break;
    last = std::move(now);
  }
  return last;
}

inline Lines requestLines(const testing_support::DevBackendProcess& backend,
                          const std::string& startsWith = "") {
  Lines out;
  std::istringstream in(settledOutput(backend));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("devbackend: ", 0) != 0) continue;
    line = line.substr(12);
    if (line.rfind("GET ", 0) != 0 && line.rfind("POST ", 0) != 0) continue;
    if (const auto faults = line.find(" (faults "); faults != std::string::npos) line.resize(faults);
    if (line.rfind(startsWith, 0) == 0) out.push_back(line);
  }
  return out;
}

// Creative requests (GET /voskads/ads/...) by link, with how often each came.
inline std::map<std::string, int> creativeRequests(const testing_support::DevBackendProcess& backend) {
  std::map<std::string, int> out;
  for (const std::string& line : requestLines(backend, "GET /voskads/ads/")) {
    const std::string rest = line.substr(std::string("GET /voskads/ads/").size());
    ++out[rest.substr(0, rest.find(' '))];
  }
  return out;
}

}  // namespace crosspromo_testing
