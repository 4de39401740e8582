// Ad mediation SDK on desktop: the stand-in's test ads on a top canvas, its load
// timers on real time and its settings asset.
#include "platform/desktop_ad_mediation_sdk.hpp"

#include <cmath>
#include <deque>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/asset_overrides.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/ui.hpp"

// Ties the field names used in the asset and in "--set AdSdkSettings.Field=VALUE" to the members.
// A new switch needs an entry here, or neither source can reach it.
void eng::RecordFields<platform::AdSdkSettings>::describe(
    eng::FieldsBuilder<platform::AdSdkSettings>& fields) {
  using S = platform::AdSdkSettings;
  fields.field("LoadDelaySeconds", &S::LoadDelaySeconds)
      .field("NoFill", &S::NoFill)
      .field("LoadErrors", &S::LoadErrors);
}

namespace platform {

// Builds one JSON object from both sources before reading it: the asset's values first, then the
// command line's on top, so an override wins. Fields in neither source keep the defaults of the
// struct.
AdSdkSettings AdSdkSettings::load() {
  nlohmann::json j = nlohmann::json::object();
  if (eng::Resources::find(kResourcePath, {".json"}))
    if (auto asset = eng::Resources::asset(kResourcePath, kAssetType)) j = std::move(*asset);
  // Without an asset the command line's overrides still apply to the fresh values.
  eng::AssetOverrides::applyTo(kAssetType, j);
  AdSdkSettings out;
  eng::readDescribed(j, out, std::string("ad SDK settings \"") + kResourcePath + "\"",
                     eng::LogLevel::Warning);
  return out;
}

namespace {

constexpr const char* kLog = "Ad SDK (desktop test ads): ";
constexpr const char* kNoFill = "No Fill";
constexpr const char* kLoadError = "Load error (test switch AdSdkSettings.LoadErrors)";
constexpr const char* kRewardedPlacement = "DefaultRewardedVideo";

// Banner sizes in canvas units (three per density-independent pixel); 0 = full width.
glm::vec2 bannerUnits(AdBannerSize size) {
  // A 320x50 banner becomes 960 by 150 units. The width of 0 for Smart is a marker that
  // buildBanner turns into stretched anchors.
  switch (size) {
    case AdBannerSize::Large:
      return {960.0f, 300.0f};
    case AdBannerSize::Rectangle:
      return {900.0f, 750.0f};
    case AdBannerSize::Banner:
      return {960.0f, 150.0f};
    case AdBannerSize::Smart:
      return {0.0f, 150.0f};
  }
  return {0.0f, 150.0f};
}

const char* bannerLabel(AdBannerSize size) {
  switch (size) {
    case AdBannerSize::Large:
      return "320x100";
    case AdBannerSize::Rectangle:
      return "300x250";
    case AdBannerSize::Banner:
      return "320x50";
    case AdBannerSize::Smart:
      return "smart";
  }
  return "smart";
}

}  // namespace

// ---- the stand-in's object -------------------------------------------------------

// A persistent object with a top canvas: it runs the load timers and the rewarded
// countdown on real time (held while the application is paused), draws the test
// ads, and raises every event from its own frame.
class AdStandInHost : public eng::Component {
 public:
  enum class Kind { Banner, Interstitial, Rewarded };
  DesktopAdMediationSdk* sdk = nullptr;  // cleared when the SDK goes first

  // The answer always comes from a later pass of onFrame, even with a delay of 0. With 0.5 s, a
  // request at 0 s repeated at 0.3 s is answered once, at about 0.8 s.
  void startLoad(Kind kind) {
    Load& l = load(kind);
    l.pending = true;  // a new request restarts a pending one: it answers once
    l.left = sdk ? sdk->settings().LoadDelaySeconds : 0.0;
  }
  // Queues work for the start of the host's next frame. Button handlers and SDK calls use it so
  // that listeners do not run inside the call that caused the event.
  void defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }

  // Set when a load succeeds and cleared by the next loadBanner. It means "may be displayed", not
  // "is visible"; visibility is the active state of bannerObject.
  bool bannerReady = false;
  AdBannerSize bannerSize = AdBannerSize::Smart;
  std::int32_t bannerPosition = kAdBannerBottom;
  // True from a successful load until the ad is shown or a new load is requested, so one load pays
  // for one show.
  bool interstitialReady = false;
  // Says that a video is loaded. While one is playing this is false, and the load for the next
  // starts only after the close has been reported.
  bool rewardedReady = false;

  // Weak handles: the engine owns the objects, and a destroyed one reads as null, which the code
  // takes as "not open".
  eng::Ref<eng::SceneObject> bannerObject, interstitialObject, rewardedObject;
  eng::Ref<eng::UiLayout> bannerRect;
  eng::Ref<eng::Text> bannerText;
  eng::Ref<eng::Text> countdownText;
  double rewardedLeft = 0.0;

  // Does nothing before the first banner is built, so hiding ahead of the first load is harmless.
  void setBannerShown(bool on) {
    if (auto* o = bannerObject.get()) o->setActive(on);
  }

  // Built once and kept: a reload (each level asks for one) only re-places it and
  // relabels it when its size changed, so a load in a frame of play builds nothing.
  void buildBanner() {
    eng::SceneObject* root = bannerObject.get();
    eng::UiLayout* rect = bannerRect.get();
    eng::Text* text = bannerText.get();
    // The three handles are used together, so losing one rebuilds the whole banner. What is left
    // of the old root is destroyed first, or two banners would overlap.
    if (!root || !rect || !text) {
      if (root) engine().destroy(root);
      root = child(&object(), "TestBanner");
      rect = root->addComponent<eng::UiLayout>();
      auto* img = root->addComponent<eng::Image>();
      img->color = {0.16f, 0.18f, 0.24f, 0.96f};
      auto* labelObject = child(root, "Label");
      labelObject->addComponent<eng::UiLayout>()->stretchToParent();
      text = label(labelObject, "", 56.0f, true, {1.0f, 0.85f, 0.3f, 1.0f});
      bannerObject = eng::Ref<eng::SceneObject>(root);
      bannerRect = eng::Ref<eng::UiLayout>(rect);
      bannerText = eng::Ref<eng::Text>(text);
    }
    const glm::vec2 units = bannerUnits(bannerSize);
    const bool top = bannerPosition == kAdBannerTop;
    // Both anchors at 0.5 centre a banner of fixed width; anchors 0 and 1 stretch a Smart banner
    // across the canvas. In y, 0 is the top edge and 1 the bottom, and the pivot sits on the same
    // edge so that the banner lies fully inside the screen.
    rect->anchorMin = {units.x == 0.0f ? 0.0f : 0.5f, top ? 0.0f : 1.0f};
    rect->anchorMax = {units.x == 0.0f ? 1.0f : 0.5f, top ? 0.0f : 1.0f};
    rect->pivot = {0.5f, top ? 0.0f : 1.0f};
    rect->size = units;
    constexpr std::string_view kBannerText = "Test Ad \xc2\xb7 banner ";
    const std::string_view sizeLabel = bannerLabel(bannerSize);
    // The length is compared first, which also keeps substr in range for the empty text of a new
    // label. Length alone is not enough: "320x100" and "300x250" both have seven characters. An
    // unchanged label is not written again.
    if (text->text.size() != kBannerText.size() + sizeLabel.size() ||
        std::string_view(text->text).substr(kBannerText.size()) != sizeLabel)
      text->text.assign(kBannerText).append(sizeLabel);
    // A loaded banner stays hidden until displayBanner is called, also when it is rebuilt for a
    // new size.
    root->setActive(false);
  }

  void openInterstitial() {
    auto* root = fullScreen("TestInterstitial", {0.10f, 0.12f, 0.18f, 1.0f});
    centred(root, "Test Ad", "Interstitial \xc2\xb7 no real ad is shown");
    button(root, "Close", [this] { closeInterstitial(); });
    interstitialObject = eng::Ref<eng::SceneObject>(root);
  }

  void openRewarded() {
    auto* root = fullScreen("TestRewardedVideo", {0.08f, 0.16f, 0.12f, 1.0f});
    centred(root, "Test Ad", "Rewarded video");
    auto* count = child(root, "Countdown");
    auto* rect = count->addComponent<eng::UiLayout>();
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    rect->position = {0.0f, 330.0f};
    rect->size = {900.0f, 120.0f};
    countdownText = eng::Ref<eng::Text>(label(count, "", 64.0f, true, {1.0f, 0.85f, 0.3f, 1.0f}));
    // The button always counts as an early close; the reward comes only from the countdown in
    // onFrame.
    button(root, "Close", [this] { closeRewarded(false); });
    rewardedLeft = DesktopAdMediationSdk::kRewardedSeconds;
    // Fills the label now, so the first frame drawn does not show an empty countdown.
    showCountdown();
    rewardedObject = eng::Ref<eng::SceneObject>(root);
  }

 protected:
  void onCreated() override {
    eng::UiSystem::install(engine());
    auto* canvas = object().addComponent<eng::Canvas>();
    canvas->sortOrder = DesktopAdMediationSdk::kCanvasSortOrder;
    canvas->referenceResolution = {1080.0f, 1920.0f};
    // Between width and height: a phone-sized layout on portrait and landscape screens alike.
    canvas->matchWidthOrHeight = 0.5f;
  }

  void onFrame() override {
    if (!deferred_.empty()) {
      std::deque<std::function<void()>> now;
      // The queue is swapped out before it runs, because a callback may call defer again. Such
      // additions wait for the next frame instead of changing the list being walked. This happens
      // ahead of the pause test, so a close is still reported while the application is paused.
      now.swap(deferred_);
      for (auto& fn : now) fn();
    }
    if (!sdk || sdk->paused()) return;  // a paused application loads and counts nothing
    // Unscaled time keeps loads and the countdown running when the game sets its time scale to 0.
    // At 60 frames per second a delay of 0.5 s takes about 30 frames.
    const double dt = time().unscaledDeltaTime;
    for (Kind k : {Kind::Banner, Kind::Interstitial, Kind::Rewarded}) {
      Load& l = load(k);
      if (!l.pending) continue;
      l.left -= dt;
      if (l.left <= 0.0) {
        // Cleared before the answer is raised: a listener may ask for the same kind of ad again,
        // and clearing it afterwards would cancel that new request.
        l.pending = false;
        finishLoad(k);
      }
    }
    // Looked up after the loads, so the handle decides whether a video is still open in this
    // frame. The last step either closes it with the reward or redraws the number, never both.
    if (rewardedObject.get()) {
      rewardedLeft -= dt;
      if (rewardedLeft <= 0.0)
        closeRewarded(true);
      else
        showCountdown();
    }
  }

 private:
  struct Load {
    bool pending = false;
    double left = 0.0;
  };
  // Each kind has its own timer, so loads of different kinds run side by side and do not disturb
  // one another.
  Load& load(Kind k) { return k == Kind::Banner ? banner_ : k == Kind::Interstitial ? inter_ : rewarded_; }

  void finishLoad(Kind k) {
    if (!sdk) return;
    const AdSdkSettings& s = sdk->settings();
    // With both switches on, the load error takes precedence over "No Fill".
    const char* failure = s.LoadErrors ? kLoadError : s.NoFill ? kNoFill : nullptr;
    switch (k) {
      case Kind::Banner:
        if (failure) {
          eng::log::info(std::string(kLog) + "banner load failed: " + failure);
          sdk->bannerLoadFailed.raise(failure);
          return;
        }
        // Flag and objects are ready before the event goes out, so a listener can call
        // displayBanner straight from bannerLoaded.
        bannerReady = true;
        buildBanner();
        sdk->bannerLoaded.raise();
        return;
      case Kind::Interstitial:
        if (failure) {
          eng::log::info(std::string(kLog) + "interstitial load failed: " + failure);
          sdk->interstitialLoadFailed.raise(failure);
          return;
        }
        // Set before the event for the same reason: a listener may show the ad at once.
        interstitialReady = true;
        sdk->interstitialReady.raise();
        return;
      case Kind::Rewarded:
        if (failure) {
          eng::log::info(std::string(kLog) + "rewarded video load failed: " + failure);
          return;  // availability stays false
        }
        // Availability is raised only on a change from false to true; a second load that succeeds
        // while a video is waiting stays silent.
        if (!rewardedReady) {
          rewardedReady = true;
          sdk->rewardedVideoAvailabilityChanged.raise(true);
        }
        return;
    }
  }

  // The handle is dropped at once, so another interstitial can open without waiting for the
  // deferred event.
  void closeInterstitial() {
    if (auto* o = interstitialObject.get()) engine().destroy(o);
    interstitialObject.reset();
    eng::log::info(std::string(kLog) + "interstitial closed");
    // The sdk pointer is tested when the callback runs, not when it is queued, since the SDK may
    // be gone by then.
    defer([this] {
      if (sdk) sdk->interstitialClosed.raise();
    });
  }

  // Called with true when the countdown ends and with false from the Close button.
  void closeRewarded(bool earned) {
    if (!rewardedObject.get()) return;  // closed already: one reward, one close
    engine().destroy(rewardedObject.get());
    rewardedObject.reset();
    countdownText.reset();
    eng::log::info(std::string(kLog) + (earned ? "rewarded video watched" : "rewarded video closed early"));
    defer([this, earned] {
      if (!sdk) return;
      // The reward precedes the close, so a listener of rewardedVideoClosed can already know
      // whether it was earned. The next load starts last, after both events.
      if (earned) sdk->rewardedVideoRewarded.raise(kRewardedPlacement);
      sdk->rewardedVideoClosed.raise();
      startLoad(Kind::Rewarded);  // the next video
    });
  }

  void showCountdown() {
    // Rounded up, so 4.2 s left reads "5 s" and 0.3 s reads "1 s"; onFrame closes the video
    // instead of showing 0.
    if (auto* t = countdownText.get())
      t->text =
          "Reward in " + std::to_string(static_cast<int>(std::ceil(std::max(0.0, rewardedLeft)))) + " s";
  }

  // Objects are created in the host's own scene, the persistent one, so an open ad survives a
  // change of the game's scene.
  eng::SceneObject* child(eng::SceneObject* parent, const char* name) {
    auto* o = engine().createObject(name, object().scene());
    o->setParent(parent, false);
    return o;
  }

  eng::Text* label(eng::SceneObject* o, const std::string& text, float size, bool bold, glm::vec4 colour) {
    auto* t = o->addComponent<eng::Text>();
    t->text = text;
    t->fontSize = size;
    t->bold = bold;
    t->color = colour;
    // Text must not take the pointer, or a press on the word "Close" would miss the button beneath
    // it.
    t->raycastTarget = false;
    return t;
  }

  eng::SceneObject* fullScreen(const char* name, glm::vec4 colour) {
    auto* root = child(&object(), name);
    root->addComponent<eng::UiLayout>()->stretchToParent();
    root->addComponent<eng::Image>()->color = colour;  // opaque: takes the pointer
    return root;
  }

  void centred(eng::SceneObject* root, const std::string& title, const std::string& subtitle) {
    auto* t = child(root, "Title");
    auto* tr = t->addComponent<eng::UiLayout>();
    tr->anchorMin = tr->anchorMax = {0.5f, 0.5f};
    tr->position = {0.0f, -120.0f};
    tr->size = {1000.0f, 200.0f};
    label(t, title, 150.0f, true, {1.0f, 0.85f, 0.3f, 1.0f});
    auto* s = child(root, "Subtitle");
    auto* sr = s->addComponent<eng::UiLayout>();
    sr->anchorMin = sr->anchorMax = {0.5f, 0.5f};
    sr->position = {0.0f, 90.0f};
    sr->size = {1000.0f, 160.0f};
    label(s, subtitle, 52.0f, false, {0.92f, 0.92f, 0.95f, 1.0f});
  }

  void button(eng::SceneObject* root, const std::string& text, std::function<void()> onPress) {
    auto* b = child(root, "CloseButton");
    auto* rect = b->addComponent<eng::UiLayout>();
    // Anchor and pivot are both the top right corner, so the offset puts the button 40 units in
    // from the right edge and 60 down from the top.
    rect->anchorMin = rect->anchorMax = {1.0f, 0.0f};
    rect->pivot = {1.0f, 0.0f};
    rect->position = {-40.0f, 60.0f};
    rect->size = {260.0f, 120.0f};
    auto* img = b->addComponent<eng::Image>();
    img->makeRoundedPanel(24.0f);
    img->color = {0.85f, 0.86f, 0.90f, 1.0f};
    auto* btn = b->addComponent<eng::Button>();
    auto* l = child(b, "Label");
    l->addComponent<eng::UiLayout>()->stretchToParent();
    label(l, text, 52.0f, true, {0.12f, 0.12f, 0.16f, 1.0f});
    btn->onClick.add(std::move(onPress));
  }

  Load banner_, inter_, rewarded_;
  std::deque<std::function<void()>> deferred_;
};

// ---- the stand-in ------------------------------------------------------------------

DesktopAdMediationSdk::DesktopAdMediationSdk(eng::Engine& engine)
    : DesktopAdMediationSdk(engine, AdSdkSettings::load()) {}

DesktopAdMediationSdk::DesktopAdMediationSdk(eng::Engine& engine, AdSdkSettings settings)
    : engine_(engine), settings_(settings) {}

// The host lives in the engine's persistent scene and can outlast the SDK. Clearing its pointer
// stops its timers and turns its pending close callbacks into no-ops.
DesktopAdMediationSdk::~DesktopAdMediationSdk() {
  if (auto* h = host_.get()) h->sdk = nullptr;
}

// Creates the host on first need and again if it was destroyed. A new host starts with nothing
// loaded, so earlier loads have to be requested again.
AdStandInHost& DesktopAdMediationSdk::host() {
  if (auto* h = host_.get(); h && !h->isDestroyed()) return *h;
  auto* o = engine_.createObject("AdSdk", &engine_.persistentScene());
  auto* h = o->addComponent<AdStandInHost>();
  h->sdk = this;
  host_ = eng::Ref<AdStandInHost>(h);
  return *h;
}

// Returns the banner only while it is displayed; one that is loaded but hidden gives null. Like
// the two lookups below, it reads the handle directly and so never creates a host.
eng::SceneObject* DesktopAdMediationSdk::banner() {
  auto* h = host_.get();
  auto* o = h ? h->bannerObject.get() : nullptr;
  return o && o->activeSelf() ? o : nullptr;
}
eng::SceneObject* DesktopAdMediationSdk::interstitial() {
  auto* h = host_.get();
  return h ? h->interstitialObject.get() : nullptr;
}
eng::SceneObject* DesktopAdMediationSdk::rewardedVideo() {
  auto* h = host_.get();
  return h ? h->rewardedObject.get() : nullptr;
}

// The key is kept whole but logged only in masked form. Calling init again restarts the rewarded
// load's delay.
void DesktopAdMediationSdk::init(const std::string& appKey) {
  appKey_ = appKey;
  initialized_ = true;
  eng::log::info(std::string(kLog) + "started with app key " + eng::log::masked(appKey));
  // A rewarded video is fetched on its own once the SDK runs, as real SDKs do.
  host().startLoad(AdStandInHost::Kind::Rewarded);
}

void DesktopAdMediationSdk::setConsent(bool consent) {
  consent_.push_back(consent);
  eng::log::info(std::string(kLog) + "consent " + (consent ? "true" : "false"));
}

void DesktopAdMediationSdk::setMetaData(const std::string& key, const std::string& value) {
  metaData_.push_back({key, value});
  eng::log::info(std::string(kLog) + "meta-data " + key + " = " + value);
}

void DesktopAdMediationSdk::validateIntegration() {
  ++validations_;
  eng::log::info(std::string(kLog) + "integration check: desktop stand-in, nothing to validate");
}

// A visible banner disappears as soon as a new one is requested. If that load then fails,
// bannerReady stays false and displayBanner only logs.
void DesktopAdMediationSdk::loadBanner(AdBannerSize size, std::int32_t position) {
  AdStandInHost& h = host();
  h.bannerSize = size;
  h.bannerPosition = position;
  h.bannerReady = false;
  h.setBannerShown(false);
  h.startLoad(AdStandInHost::Kind::Banner);
}

void DesktopAdMediationSdk::displayBanner() {
  AdStandInHost& h = host();
  if (!h.bannerReady) {
    eng::log::info(std::string(kLog) + "no banner loaded to display");
    return;
  }
  h.setBannerShown(true);
}

void DesktopAdMediationSdk::hideBanner() { host().setBannerShown(false); }

void DesktopAdMediationSdk::loadInterstitial() {
  AdStandInHost& h = host();
  h.interstitialReady = false;
  h.startLoad(AdStandInHost::Kind::Interstitial);
}

// Refused while another interstitial is open, even if a new one has loaded meanwhile; the ready
// flag then stays set, and the call works after the close.
void DesktopAdMediationSdk::showInterstitial() {
  AdStandInHost& h = host();
  if (!h.interstitialReady || h.interstitialObject.get()) {
    eng::log::info(std::string(kLog) + "no interstitial ready to show");
    return;
  }
  h.interstitialReady = false;  // one show per load
  h.openInterstitial();
}

// Before init has created a host the answer is simply false. An open video also counts as
// unavailable.
bool DesktopAdMediationSdk::isRewardedVideoAvailable() {
  auto* h = host_.get();
  return h && h->rewardedReady && !h->rewardedObject.get();
}

void DesktopAdMediationSdk::showRewardedVideo() {
  if (!isRewardedVideoAvailable()) {
    eng::log::info(std::string(kLog) + "no rewarded video ready to show");
    return;
  }
  AdStandInHost& h = host();
  h.rewardedReady = false;
  h.openRewarded();
  h.defer([this] { rewardedVideoAvailabilityChanged.raise(false); });
}

void DesktopAdMediationSdk::onApplicationPause(bool paused) {
  pauses_.push_back(paused);
  eng::log::info(std::string(kLog) + (paused ? "application paused" : "application resumed"));
}

}  // namespace platform
