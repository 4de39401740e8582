// Builder of the Showcase's UI and video parts, and the small component that keeps
// them moving (the radial fill's swing); the video reaches its raw image through the
// engine's VideoTextureFeed.
#include "engine/app/showcase_parts.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/resources.hpp"
#include "engine/render/light.hpp"
#include "engine/render/showcase.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/ui.hpp"
#include "engine/video/video_player.hpp"
#include "engine/video/video_texture_feed.hpp"

namespace eng {

// Maps time to a fill amount that swings smoothly between kFillMin and kFillMax and back once per
// kFillPeriod. At a quarter of the period the cosine is 0, so the swing is 0.5 and the amount lies
// midway; at half the period it reaches kFillMax.
float showcase::fillAmountAt(double seconds) {
  const double phase = std::fmod(seconds, kFillPeriod) / kFillPeriod;
  const double swing = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase);  // 0 -> 1 -> 0
  return kFillMin + (kFillMax - kFillMin) * static_cast<float>(swing);
}

namespace {

using namespace showcase;

// Button, swatch, status line, radial fill and slider label: the state the
// pointer changes and the fill's animation.
class ShowcaseUiDriver : public Component {
 public:
  // Set by the builders below while the canvas is put together. Each one is tested before use, so
  // a part that was not made, such as the light in a scene without one, is skipped.
  Ref<Text> status;
  Ref<Image> swatch;
  Ref<Image> fill;
  Ref<Text> percent;
  Ref<Light> light;
  Ref<Text> lightLabel;

  void press() {
    ++presses_;
    // The count has already gone up and the swatch starts with colour 0, so the first press shows
    // colour 1; the remainder wraps back to colour 0 after the last.
    if (swatch) swatch->color = kSwatchColours[static_cast<std::size_t>(presses_) % kSwatchColours.size()];
    showPresses();
  }

  // Serves both as the slider's listener and as the direct call that fills in the label at build
  // time, so the light and its label always get the same number.
  void setLight(float intensity) {
    if (light) light->intensity = intensity;
    if (lightLabel) {
      char text[48];
      std::snprintf(text, sizeof text, "Light %.2f", static_cast<double>(intensity));
      lightLabel->text = text;
    }
  }

  void showPresses() {
    if (status) status->text = "Pressed " + std::to_string(presses_) + (presses_ == 1 ? " time" : " times");
  }

 protected:
  void onFrame() override {
    // Real time, so the fill keeps moving while the game's clock is slowed.
    const float amount = fillAmountAt(time().unscaledTime);
    if (fill) fill->fillAmount = amount;
    // Rounds rather than cuts off, so an amount of 0.496 reads 50%. The text uses the same amount
    // as the fill, which keeps the two in step.
    if (percent) percent->text = std::to_string(static_cast<int>(std::lround(amount * 100.0f))) + "%";
  }

 private:
  int presses_ = 0;
};

// A UI object placed at `rect` (reference-screen units) inside a parent that sits
// at `parentRect`, anchored to the parent's top left.
SceneObject* element(Engine& e, Scene& s, SceneObject* parent, const std::string& name, const UiRect& rect,
                     const UiRect& parentRect) {
  // Both rectangles are given in the same reference space, so the parent's corner is subtracted to
  // get a local offset: a rect at x 52 in a parent at x 40 lands at 12. The parent's real place on
  // screen does not matter here.
  auto* o = e.createObject(name, &s);
  o->setParent(parent, false);
  auto* layout = o->addComponent<UiLayout>();
  layout->anchorMin = layout->anchorMax = {0, 0};
  layout->pivot = {0, 0};
  layout->position = {rect.x - parentRect.x, rect.y - parentRect.y};
  layout->size = {rect.width, rect.height};
  return o;
}

Text* label(SceneObject* o, const std::string& text, float size, glm::vec4 colour, bool bold,
            TextAlignH align = TextAlignH::Center) {
  auto* t = o->addComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = colour;
  t->bold = bold;
  t->horizontalAlign = align;
  // Text takes no pointer hits, so a label lying over a button does not get in the way of the
  // press.
  t->raycastTarget = false;
  return t;
}

Image* panel(SceneObject* o, glm::vec4 colour, float radius) {
  auto* image = o->addComponent<Image>();
  image->color = colour;
  // A radius of 0 leaves the image as it is, which the radial parts rely on because they set a
  // texture of their own.
  if (radius > 0) image->makeRoundedPanel(radius);
  return image;
}

std::shared_ptr<Texture> discTexture() {
  constexpr int kSize = 128;
  // A corner radius of half the side, 64 of 128 pixels, turns the rounded square into a full disc.
  const auto pixels = roundedRectPixels(kSize, kSize / 2);
  return Texture::fromRgba(kSize, kSize, pixels.data());
}

// Takes the first light in the scene's object order, or null when there is none; callers must
// allow for null.
Light* sceneLight(Scene& s) {
  for (auto& o : s.objects())
    if (auto* l = o->getComponent<Light>()) return l;
  return nullptr;
}

void buildVideo(Engine& e, Scene& s, SceneObject* bar) {
  // The black backing reaches 4 units past the video on every side, hence 8 more in width and
  // height.
  auto* back = element(e, s, bar, "Video Frame",
                       {kVideo.x - 4, kVideo.y - 4, kVideo.width + 8, kVideo.height + 8}, kBar);
  panel(back, {0, 0, 0, 1}, 0)->raycastTarget = false;
  auto* screen = element(e, s, bar, "Video", kVideo, kBar);
  auto* raw = screen->addComponent<RawImage>();
  raw->raycastTarget = false;

  auto* player = screen->addComponent<VideoPlayer>();
  player->loop = true;
  // Playback is asked for only when the clip was found. Otherwise the url stays unset, an error is
  // logged and the rest of the showcase is still built.
  if (auto file = Resources::find(kClipResource)) {
    player->url = file->string();
    player->playOnStart = true;
  } else {
    log::error(std::string("Showcase: the video clip '") + kClipResource + "' is missing from '" +
               Resources::root().string() + "'; the video part stays black (restore the file from git)");
  }
  auto* feed = screen->addComponent<VideoTextureFeed>();
  feed->player = player;
  feed->image = raw;
}

// Needs driver->light to be set already, since the slider's starting value is read from it.
void buildSlider(Engine& e, Scene& s, SceneObject* bar, ShowcaseUiDriver* driver) {
  auto* caption = element(e, s, bar, "Light Label", kSliderLabel, kBar);
  driver->lightLabel = label(caption, "", 26, {1, 1, 1, 1}, false, TextAlignH::Left);

  auto* track = element(e, s, bar, "Light Slider", kSliderTrack, kBar);
  panel(track, {0.32f, 0.34f, 0.42f, 1}, 14);
  auto* fillObj = e.createObject("Fill", &s);
  fillObj->setParent(track, false);
  auto* fillLayout = fillObj->addComponent<UiLayout>();
  fillLayout->size = {0, 0};  // the slider sets its anchors: exactly the filled part
  panel(fillObj, {1.0f, 0.80f, 0.25f, 1}, 14);
  auto* handleObj = e.createObject("Handle", &s);
  handleObj->setParent(track, false);
  auto* handleLayout = handleObj->addComponent<UiLayout>();
  handleLayout->size = {30, 16};  // across: 16 units taller than the track
  panel(handleObj, {1, 1, 1, 1}, 15);

  auto* slider = track->addComponent<Slider>();
  slider->minValue = kLightMin;
  slider->maxValue = kLightMax;
  slider->fillRect = fillLayout;
  slider->handleRect = handleLayout;
  // Starts from the light's present intensity so that building the slider does not change the
  // scene's look; without a light it falls back to 1.
  const float start = driver->light ? driver->light->intensity : 1.0f;
  slider->setValueWithoutNotify(start);
  // The value was set without notifying and the listener is added only afterwards, so this call is
  // what writes the first label text.
  driver->setLight(start);
  slider->onValueChanged.add(driver, &ShowcaseUiDriver::setLight);
}

// Builds the whole canvas under one driver, which the later steps fill with references to the
// parts it updates. The light is looked up first because the slider is built from it.
void buildParts(Engine& e, Scene& s) {
  auto* canvasObj = e.createObject("Showcase Canvas", &s);
  auto* canvas = canvasObj->addComponent<Canvas>();
  canvas->referenceResolution = kReference;
  canvas->matchWidthOrHeight = 0;  // the bar's width fits portrait screens too
  canvasObj->addComponent<UiLayout>()->stretchToParent();
  auto* driver = canvasObj->addComponent<ShowcaseUiDriver>();
  driver->light = sceneLight(s);

  auto* title = e.createObject("Title", &s);
  title->setParent(canvasObj, false);
  auto* titleLayout = title->addComponent<UiLayout>();
  // Anchors and pivot share the top centre, so the title stays centred at any canvas width and
  // only the y of kTitle is used for its position.
  titleLayout->anchorMin = titleLayout->anchorMax = titleLayout->pivot = {0.5f, 0.0f};
  titleLayout->position = {0, kTitle.y};
  titleLayout->size = {kTitle.width, kTitle.height};
  label(title, "Perfect Spot engine showcase", 38, {0.08f, 0.12f, 0.25f, 1}, true);

  auto* bar = e.createObject("Bar", &s);
  bar->setParent(canvasObj, false);
  auto* barLayout = bar->addComponent<UiLayout>();
  barLayout->anchorMin = barLayout->anchorMax = barLayout->pivot = {0.5f, 1.0f};
  // The bar hangs from the bottom edge, so its offset is the gap left below it, negated to move
  // up. With a reference height of 720 and a bar at y 560 that is 140 high, the gap is 20 and the
  // offset -20.
  barLayout->position = {0, -(kReference.y - kBar.y - kBar.height)};
  barLayout->size = {kBar.width, kBar.height};
  panel(bar, kBarColour, 20);

  buildVideo(e, s, bar);

  auto* buttonObj = element(e, s, bar, "Button", kButton, kBar);
  panel(buttonObj, kButtonColour, 18);
  buttonObj->addComponent<Button>()->onClick.add(driver, &ShowcaseUiDriver::press);
  auto* buttonText = e.createObject("Label", &s);
  buttonText->setParent(buttonObj, false);
  buttonText->addComponent<UiLayout>()->stretchToParent();
  label(buttonText, "Press me", 30, {1, 1, 1, 1}, true);

  auto* statusObj = element(e, s, bar, "Status", kStatus, kBar);
  driver->status = label(statusObj, "", 24, {1, 1, 1, 1}, false, TextAlignH::Left);
  // Writes "Pressed 0 times" now, since the text is otherwise changed only by a press.
  driver->showPresses();
  auto* swatchObj = element(e, s, bar, "Swatch", kSwatch, kBar);
  driver->swatch = panel(swatchObj, kSwatchColours[0], 14);
  driver->swatch->raycastTarget = false;

  // One disc texture is shared by the ring's background and its fill.
  const auto disc = discTexture();
  auto* ring = element(e, s, bar, "Radial Back", kRadial, kBar);
  auto* back = panel(ring, kRadialBackColour, 0);
  back->texture = disc;
  back->raycastTarget = false;
  // Uses the same rectangle as the background, so the part not yet filled shows the background
  // disc.
  auto* fillObj = element(e, s, bar, "Radial Fill", kRadial, kBar);
  auto* fill = panel(fillObj, kRadialFillColour, 0);
  fill->texture = disc;
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Radial360;
  fill->fillOrigin = FillOrigin::Top;
  // At time 0 the swing is 0, so the fill starts at kFillMin, before the driver's first frame.
  fill->fillAmount = fillAmountAt(0);
  fill->raycastTarget = false;
  driver->fill = fill;
  auto* percentObj = e.createObject("Percent", &s);
  percentObj->setParent(fillObj, false);
  percentObj->addComponent<UiLayout>()->size = {90, 40};
  driver->percent = label(percentObj, "", 28, {1, 1, 1, 1}, true);

  buildSlider(e, s, bar, driver);
}

}  // namespace

// Only hands over the builder; no object is made until buildParts is called with an engine and a
// scene.
void registerShowcaseParts() { addShowcasePart("ui and video", buildParts); }

}  // namespace eng
