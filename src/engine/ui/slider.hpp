// Slider: a value between minValue and maxValue (0..1 by default) set by pressing
// and dragging on its track. It moves its fill and handle rectangles to match and
// raises onValueChanged with the new value whenever the value changes.
#pragma once

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_layout.hpp"

namespace eng {

class ComponentRegistry;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  SliderDirection direction = SliderDirection::LeftToRight;
  // Optional parts. The fill is stretched from the track's start to the value; the
  // handle is anchored at the value. The track is the handle's parent rectangle
  // (else the fill's parent, else the slider's own rectangle).
  Ref<UiLayout> fillRect;
  Ref<UiLayout> handleRect;

  Event<float> onValueChanged;

  float value() const { return value_; }
  // Clamped to the range; raises onValueChanged when the value changes.
  void setValue(float v);
  // The same without raising onValueChanged (e.g. loading stored settings).
  void setValueWithoutNotify(float v);
  // The value as 0..1 of the range.
  float normalizedValue() const;

 protected:
  void onCreated() override;
  void onPointerPress(glm::vec2 pointer, const UiRect& rect) override;
  void onPointerDrag(glm::vec2 pointer) override;

 private:
  friend class UiSystem;
  friend void registerUiComponents(ComponentRegistry& registry);  // the stored value
  bool set(float v, bool notify);
  void updateParts();
  UiRect trackRect() const;
  float valueAt(glm::vec2 pointer) const;

  float value_ = 0.0f;
  UiRect pressRect_{};
};

}  // namespace eng
