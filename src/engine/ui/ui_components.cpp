// Registration of the UI components for scene files, and the texture field kind.
#include "engine/ui/ui_components.hpp"

#include <map>
#include <string>

#include "engine/io/component_registry.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/ui_burst.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_layout.hpp"

namespace eng {

namespace {
// Textures named by files are shared by path while anything holds them.
std::map<std::string, std::weak_ptr<Texture>, std::less<>>& texturesByPath() {
  // Built on the first call. Entries are weak, so the cache keeps no texture alive; an expired
  // entry stays until its path is read again and replaced.
  static std::map<std::string, std::weak_ptr<Texture>, std::less<>> cache;
  return cache;
}

// Path of each texture read from a file, so records can be written back. The weak
// handle tells a live entry from a dead texture whose address was reused.
struct PathEntry {
  std::weak_ptr<Texture> texture;
  std::string path;
};
std::map<const Texture*, PathEntry>& pathsOfTextures() {
  // Keyed by address only for lookup; the key is never dereferenced, so a pointer to a destroyed
  // texture may stay here.
  static std::map<const Texture*, PathEntry> paths;
  return paths;
}
}  // namespace

// Maps a texture field to a path string or null. read() records each texture it loads in both
// maps, and write() looks the path up again, which lets a loaded scene be written back.
template <>
struct FieldKind<std::shared_ptr<Texture>> {
  // Each failure is reported through the reader and returns before `out` is assigned, so the field
  // keeps the value it had.
  static void read(const nlohmann::json& value, std::shared_ptr<Texture>& out, FieldReader& reader) {
    // Null is a valid value that clears the field, not an error.
    if (value.is_null()) {
      out.reset();
      return;
    }
    if (!value.is_string()) {
      reader.fail("expected an image's resource path or null");
      return;
    }
    const std::string path = value.get<std::string>();
    auto& cache = texturesByPath();
    // A live entry is shared, so two fields naming the same path hold one texture. An expired one
    // falls through and is loaded again.
    if (auto it = cache.find(path); it != cache.end())
      if (auto alive = it->second.lock()) {
        out = std::move(alive);
        return;
      }
    // Resources refuses unsafe paths (.., absolute, backslash) itself.
    const auto bytes = Resources::image(path);
    if (!bytes) {
      reader.fail("no image \"" + path + "\" (.png, .jpg) in the resource folder");
      return;
    }
    auto texture = Texture::fromImageBytes(*bytes, path);
    if (!texture) {
      reader.fail("the image \"" + path + "\" could not be decoded");
      return;
    }
    // Reached only after a successful decode, so a failed path is not remembered and a later read
    // tries it again.
    cache[path] = texture;
    // Assignment overwrites whatever an earlier texture at the same address left here. It must
    // come before the move below, which empties `texture`.
    pathsOfTextures()[texture.get()] = {texture, path};
    out = std::move(texture);
  }
  // Only textures that came through read() have a path.
  static void write(const std::shared_ptr<Texture>& value, nlohmann::ordered_json& out) {
    const auto& paths = pathsOfTextures();
    const auto it = value ? paths.find(value.get()) : paths.end();
    // A texture made in code can land on the address of a destroyed one. The old entry's lock()
    // then yields null, which differs from `value`, so the stale path is not written.
    if (it != paths.end() && it->second.texture.lock() == value)
      out = it->second.path;
    else
      out = nullptr;  // made in code (text, video, rounded panel): no file form
  }
};

namespace {
// Adds the fields shared by graphics and returns the same builder, so the caller can chain its
// own. It takes an lvalue reference, which is why callers keep the result of add() in a named
// variable first.
template <typename T>
ComponentRegistry::Builder<T>& graphicFields(ComponentRegistry::Builder<T>& b) {
  return b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}
// The counterpart for Button and Slider; `tints` here is the SelectableTints record.
template <typename T>
ComponentRegistry::Builder<T>& selectableFields(ComponentRegistry::Builder<T>& b) {
  return b.field("interactable", &Selectable::interactable)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("tints", &Selectable::tints);
}
}  // namespace

// The strings are the keys used in scene files: renaming one breaks the scenes that use it, while
// a member can be renamed freely if its string stays.
void registerUiComponents(ComponentRegistry& registry) {
  registry.record<SelectableTints>("SelectableTints")
      .field("normal", &SelectableTints::normal)
      .field("highlighted", &SelectableTints::highlighted)
      .field("pressed", &SelectableTints::pressed)
      .field("disabled", &SelectableTints::disabled);

  registry.add<Canvas>("Canvas")
      .field("scaleMode", &Canvas::scaleMode)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("scaleFactor", &Canvas::scaleFactor)
      .field("sortOrder", &Canvas::sortOrder);

  registry.add<UiLayout>("UiLayout")
      .field("anchorMin", &UiLayout::anchorMin)
      .field("anchorMax", &UiLayout::anchorMax)
      .field("pivot", &UiLayout::pivot)
      .field("position", &UiLayout::position)
      .field("size", &UiLayout::size)
      .field("clipChildren", &UiLayout::clipChildren);
  // Repeats the five placement names of UiLayout and adds scale; clipChildren is a field of
  // UiLayout alone.
  registry.add<UiPortraitLayout>("UiPortraitLayout")
      .field("anchorMin", &UiPortraitLayout::anchorMin)
      .field("anchorMax", &UiPortraitLayout::anchorMax)
      .field("pivot", &UiPortraitLayout::pivot)
      .field("position", &UiPortraitLayout::position)
      .field("size", &UiPortraitLayout::size)
      .field("scale", &UiPortraitLayout::scale);
  registry.add<UiFlow>("UiFlow")
      .field("spacing", &UiFlow::spacing)
      .field("maxPerRow", &UiFlow::maxPerRow)
      .field("verticalAlign", &UiFlow::verticalAlign);

  auto image = registry.add<Image>("Image");
  graphicFields(image)
      .field("texture", &Image::texture)
      .field("type", &Image::type)
      .field("border", &Image::border)
      .field("borderScale", &Image::borderScale)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillAmount", &Image::fillAmount)
      .field("fillClockwise", &Image::fillClockwise)
      .field("preserveAspect", &Image::preserveAspect)
      .field("roundedRadius", &Image::roundedRadius);

  // Only the settings are fields. Pieces in flight and the generator's state are not, so they are
  // not part of a scene file. `tints` is a list of colours here, unlike the record of the same
  // name on Button and Slider.
  auto burst = registry.add<UiBurst>("UiBurst");
  graphicFields(burst)
      .field("count", &UiBurst::count)
      .field("lifeSeconds", &UiBurst::lifeSeconds)
      .field("speed", &UiBurst::speed)
      .field("spreadDegrees", &UiBurst::spreadDegrees)
      .field("aimDegrees", &UiBurst::aimDegrees)
      .field("gravity", &UiBurst::gravity)
      .field("drag", &UiBurst::drag)
      .field("pieceSize", &UiBurst::pieceSize)
      .field("tints", &UiBurst::tints)
      .field("playOnEnable", &UiBurst::playOnEnable)
      .field("useRealTime", &UiBurst::useRealTime)
      .field("seed", &UiBurst::seed);

  auto raw = registry.add<RawImage>("RawImage");
  graphicFields(raw).field("texture", &RawImage::texture).field("uvRect", &RawImage::uvRect);

  auto text = registry.add<Text>("Text");
  graphicFields(text)
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("bold", &Text::bold)
      .field("horizontalAlign", &Text::horizontalAlign)
      .field("verticalAlign", &Text::verticalAlign)
      .field("wrap", &Text::wrap)
      .field("lineSpacing", &Text::lineSpacing);

  // Button registers nothing beyond the shared selectable fields.
  auto button = registry.add<Button>("Button");
  selectableFields(button);

  // The key is `value` although the member is value_.
  auto slider = registry.add<Slider>("Slider");
  selectableFields(slider)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value_)
      .field("direction", &Slider::direction)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect);

  // This `interactable` belongs to the group and is separate from the one on each Button or
  // Slider.
  registry.add<UiGroup>("UiGroup")
      .field("alpha", &UiGroup::alpha)
      .field("interactable", &UiGroup::interactable)
      .field("blocksInput", &UiGroup::blocksInput);
}

}  // namespace eng
