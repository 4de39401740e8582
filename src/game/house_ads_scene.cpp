// Builder of the "HouseAds" QA scene and the component behind its buttons. The
// mediation layer starts as in the game (consent region, ad identifiers, the
// house-ad service and its downloads); a status line shows which formats are
// ready. QA liberties: the house banner is switched on, and the interstitial
// buttons skip the pacing timer.
#include "game/house_ads_scene.hpp"

#include <string>

#include <glm/glm.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/crosspromo/vosk_ads.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/shared/shared_utils.hpp"

namespace {

using Quorlin::Brisola::Brisola;
using Quorlin::Shared::AdTypes;

constexpr glm::vec4 kBackdrop{0.07f, 0.06f, 0.13f, 1.0f};
constexpr glm::vec4 kTitle{1.0f, 0.85f, 0.35f, 1.0f};
constexpr glm::vec4 kButton{0.26f, 0.50f, 0.90f, 1.0f};
constexpr glm::vec4 kCloseAll{0.35f, 0.38f, 0.50f, 1.0f};

// The target of the scene's buttons and the writer of its status line. Each action asks ready()
// first, so a click made while the mediation layer is still starting does nothing. The show
// actions do not look at the readiness flags; those are only displayed.
class HouseAdsQA : public eng::Component {
 public:
  eng::Ref<eng::Text> status;

  void Icon() {
    if (Brisola* b = ready()) b->ShowCrosspromoIcon();
  }
  void Banner() {
    if (Brisola* b = ready()) b->ShowCrosspromoBanner();
  }
  void Interstitial() {
    if (Brisola* b = ready()) {
      // Set before the call, on every click, so the show method finds the flag already true
      // whatever earlier ads or timers left in it.
      b->canShowAd = true;
      b->ShowCrosspromoInterstitial();
    }
  }
  void InterstitialVideo() {
    if (Brisola* b = ready()) {
      b->canShowAd = true;
      b->ShowCrosspromoInterstitialVideo();
    }
  }
  void Native() {
    if (Brisola* b = ready()) b->ShowCrosspromoNativeAd();
  }
  void NativeVideo() {
    if (Brisola* b = ready()) b->ShowCrosspromoNativeVideoAd();
  }
  void Video() {
    if (Brisola* b = ready()) b->ShowCrosspromoVideo();
  }
  void CloseAll() {
    // Lists the seven formats that the other seven buttons open. A format given a new button has
    // to be added here too, or this button leaves it on screen.
    if (Brisola* b = ready())
      for (AdTypes t : {AdTypes::ICON, AdTypes::BANNER, AdTypes::INTERSTITIAL, AdTypes::INTERSTITIALVIDEO,
                        AdTypes::NATIVE, AdTypes::NATIVEVIDEO, AdTypes::VIDEO})
        b->DestroyCrossPromo(t);
  }

 protected:
  void onStarted() override {
    // Every format this scene opens, the banner too (off in the shipped settings).
    Quorlin::Brisola::BSLSettings::Instance().enableBannerAd = true;
    // Comes after the banner switch, so the mediation layer already sees banners enabled when it
    // starts. The switch is changed on the shared settings instance, not on a copy belonging to
    // this scene.
    Quorlin::Ovalon::GameManager::Instance().StartMediation();
  }

  void onFrame() override {
    eng::Text* line = status.get();
    if (!line) return;
    const Brisola* b = Brisola::Instance();
    // Null in two cases, no Brisola instance yet or one without its VoskAds component, and both
    // show the starting message.
    const Quorlin::VoskAds::VoskAds* v = b ? b->_VoskAds.get() : nullptr;
    if (!v) {
      line->text = "Starting the mediation layer...";
      return;
    }
    // The line is rebuilt from the flags every frame, so a format that becomes ready, or stops
    // being ready, shows up without any notification.
    auto mark = [](bool on) { return on ? "ready" : "waiting"; };
    line->text = std::string("icon ") + mark(v->isIconAdReady) + "   banner " + mark(v->isBannerAdReady) +
                 "   interstitial " + mark(v->isInterstitialAdReady) + "   interstitial video " +
                 mark(v->isInterstitialVideoAdReady) + "   native " + mark(v->isNativeAdReady) +
                 "   native video " + mark(v->isNativeVideoAdReady) + "   video " + mark(v->isVideoAdReady);
  }

 private:
  // Gives the Brisola instance only once its VoskAds component is there as well, since the
  // cross-promo calls are made for that component. Looked up on each call rather than stored, so
  // it follows the current instance.
  Brisola* ready() const {
    Brisola* b = Brisola::Instance();
    return b && b->_VoskAds.get() ? b : nullptr;
  }
};

// Creates a child with both anchors on one point, so size is its own extent and position an offset
// from that point. The pivot keeps its default.
eng::SceneObject* element(eng::Engine& e, eng::Scene& s, eng::SceneObject* parent, const std::string& name,
                          glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  auto* o = e.createObject(name, &s);
  o->setParent(parent, false);
  auto* layout = o->addComponent<eng::UiLayout>();
  layout->anchorMin = layout->anchorMax = anchor;
  layout->position = position;
  layout->size = size;
  return o;
}

eng::Text* label(eng::SceneObject* o, const std::string& value, float size, glm::vec4 colour, bool bold) {
  auto* t = o->addComponent<eng::Text>();
  t->text = value;
  t->fontSize = size;
  t->color = colour;
  t->bold = bold;
  // Keeps the text out of pointer hits, so a caption lying over its button does not take the
  // click.
  t->raycastTarget = false;
  return t;
}

bool buildHouseAdsScene(eng::Engine& e, eng::Scene& s) {
  // A run without a renderer gets the null one, installed before any UI is built.
  if (!e.service<eng::Renderer>()) eng::Renderer::install(e, std::make_unique<eng::NullRenderer>());
  const bool portrait =
      Quorlin::Shared::SharedUtils::GameOrientation == Quorlin::Shared::Orientation::Portrait;
  const glm::vec2 reference = portrait ? glm::vec2{1080, 1920} : glm::vec2{1920, 1080};

  auto* camObj = e.createObject("Main Camera", &s);
  camObj->tag = "MainCamera";
  camObj->addComponent<eng::Camera>()->backgroundColour = kBackdrop;

  auto* canvasObj = e.createObject("HouseAds Canvas", &s);
  auto* canvas = canvasObj->addComponent<eng::Canvas>();
  canvas->referenceResolution = reference;
  canvas->matchWidthOrHeight = 0.5f;
  canvasObj->addComponent<eng::UiLayout>()->stretchToParent();
  // The buttons keep this raw pointer as their click target. They are created below as children of
  // the same canvas object that owns the component.
  auto* qa = canvasObj->addComponent<HouseAdsQA>();

  // The loading screen's look behind the views: its colour and the game's title.
  label(element(e, s, canvasObj, "Title", {0.5f, 0.5f}, {0, portrait ? -260.0f : -150.0f}, {1000, 160}),
        "Perfect Spot", portrait ? 120.0f : 130.0f, kTitle, true);

  struct Entry {
    const char* caption;
    void (HouseAdsQA::*action)();
  };
  // Order and number matter further down: index 7 gets the "Close all" colour, and the row count
  // for the status line assumes eight entries. Adding an entry means changing both, and perRow for
  // landscape.
  const Entry entries[] = {{"Icon", &HouseAdsQA::Icon},
                           {"Banner", &HouseAdsQA::Banner},
                           {"Interstitial", &HouseAdsQA::Interstitial},
                           {"Int. video", &HouseAdsQA::InterstitialVideo},
                           {"Native", &HouseAdsQA::Native},
                           {"Native video", &HouseAdsQA::NativeVideo},
                           {"Video", &HouseAdsQA::Video},
                           {"Close all", &HouseAdsQA::CloseAll}};
  // One row of eight in landscape, two rows of four in portrait, along the top.
  const int perRow = portrait ? 4 : 8;
  const glm::vec2 size = portrait ? glm::vec2{250, 84} : glm::vec2{222, 76};
  const float gap = 12.0f;
  // Buttons plus the gaps between them: 8 * 222 + 7 * 12 = 1860 of 1920 units in landscape, 4 *
  // 250 + 3 * 12 = 1036 of 1080 in portrait. Wider buttons or more per row would soon leave the
  // screen.
  const float rowWidth = perRow * size.x + (perRow - 1) * gap;
  int i = 0;
  for (const Entry& entry : entries) {
    const int row = i / perRow, column = i % perRow;
    // Works out button centres, with the row centred on the anchor. In landscape x runs from -930
    // + 111 = -819 to 819 in steps of 234, at y = 68; in portrait the two rows sit at y = 72 and
    // 168.
    const glm::vec2 at{-rowWidth / 2 + size.x / 2 + column * (size.x + gap),
                       30 + size.y / 2 + row * (size.y + gap)};
    auto* b = element(e, s, canvasObj, std::string("Button ") + entry.caption, {0.5f, 0.0f}, at, size);
    auto* image = b->addComponent<eng::Image>();
    image->color = i == 7 ? kCloseAll : kButton;
    // A radius of half the height turns the short sides into full half circles.
    image->makeRoundedPanel(size.y / 2);
    b->addComponent<eng::Button>()->onClick.add(qa, entry.action);
    auto* caption = e.createObject("Label", &s);
    caption->setParent(b, false);
    caption->addComponent<eng::UiLayout>()->stretchToParent();
    label(caption, entry.caption, portrait ? 30.0f : 28.0f, {1, 1, 1, 1}, true);
    ++i;
  }
  // Rounds up to whole rows, 1 in landscape and 2 in portrait, so the status line lands below the
  // last row: at y = 148 and y = 252.
  const int rows = (8 + perRow - 1) / perRow;
  auto* statusObj = element(e, s, canvasObj, "Status", {0.5f, 0.0f}, {0, 30 + rows * (size.y + gap) + 30},
                            {reference.x - 80, portrait ? 90.0f : 44.0f});
  // Starts empty and is filled by HouseAdsQA::onFrame, which returns early for as long as this
  // reference is unset.
  qa->status = eng::Ref<eng::Text>(label(statusObj, "", 24, {0.85f, 0.86f, 0.92f, 1}, false));
  return true;
}

}  // namespace

void registerHouseAdsScene(eng::Engine& engine) { engine.registerScene(kHouseAdsScene, buildHouseAdsScene); }
