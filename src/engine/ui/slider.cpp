// Slider: value from the pointer along the track, fill and handle placement.
#include "engine/ui/slider.hpp"

#include <algorithm>

#include "engine/core/scene_object.hpp"

namespace eng {

void Slider::onCreated() {
  // std::clamp needs ordered bounds, so the smaller end goes first even when minValue is above
  // maxValue. The starting value is placed without raising onValueChanged.
  value_ = std::clamp(value_, std::min(minValue, maxValue), std::max(minValue, maxValue));
  updateParts();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  // Inverted ranges work too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

bool Slider::set(float v, bool notify) {
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  // Compared after clamping, so dragging on past an end raises nothing more. The parts are still
  // placed, as the range or direction may have changed.
  if (v == value_) {
    updateParts();
    return false;
  }
  value_ = v;
  updateParts();
  // Raised last, so listeners find the value and the parts already updated.
  if (notify) onValueChanged.raise(value_);
  return true;
}

void Slider::updateParts() {
  const float t = normalizedValue();
  const bool horizontal =
      direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reversed =
      direction == SliderDirection::RightToLeft || direction == SliderDirection::BottomToTop;
  const int axis = horizontal ? 0 : 1;
  // Screen y grows downwards, so "bottom to top" runs from 1 to 0 on the y axis.
  const float at = reversed ? 1.0f - t : t;
  if (UiLayout* fill = fillRect.get()) {
    fill->anchorMin[1 - axis] = 0.0f;
    fill->anchorMax[1 - axis] = 1.0f;
    // For RightToLeft at 0.25, `at` is 0.75 and the fill spans 0.75 to 1.
    fill->anchorMin[axis] = reversed ? at : 0.0f;
    fill->anchorMax[axis] = reversed ? 1.0f : at;
  }
  if (UiLayout* handle = handleRect.get()) {
    handle->anchorMin[1 - axis] = 0.0f;
    handle->anchorMax[1 - axis] = 1.0f;
    handle->anchorMin[axis] = handle->anchorMax[axis] = at;
  }
}

UiRect Slider::trackRect() const {
  // The handle is tried first; a part with no parent, or whose parent has no UiLayout, passes the
  // search on.
  for (UiLayout* part : {handleRect.get(), fillRect.get()})
    if (part)
      if (SceneObject* parent = part->object().parent())
        if (auto* track = parent->getComponent<UiLayout>()) return track->screenRect();
  return pressRect_;
}

float Slider::valueAt(glm::vec2 p) const {
  const UiRect r = trackRect();
  const bool horizontal =
      direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const float extent = horizontal ? r.width : r.height;
  // A track without extent keeps the current value instead of dividing by zero.
  if (extent <= 0.0f) return value_;
  float t = horizontal ? (p.x - r.x) / r.width : (p.y - r.y) / r.height;
  t = std::clamp(t, 0.0f, 1.0f);
  // Undoes the mirroring in updateParts: from 10 to 20, RightToLeft, a pointer at 0.2 of the track
  // gives 0.8, so 18.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::BottomToTop) t = 1.0f - t;
  return minValue + (maxValue - minValue) * t;
}

void Slider::onPointerPress(glm::vec2 p, const UiRect& rect) {
  // Stored before valueAt, which may fall back on it; drags bring no rectangle and reuse this one.
  pressRect_ = rect;
  setValue(valueAt(p));
}

void Slider::onPointerDrag(glm::vec2 p) { setValue(valueAt(p)); }

}  // namespace eng
