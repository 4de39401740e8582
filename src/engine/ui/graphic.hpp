// Graphic: the base of every drawn UI element (image, raw image, text). It owns the
// element's colour and whether it takes the pointer; the UI system lays it out and
// calls draw() once per frame with its screen rectangle.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace eng {

// What a graphic needs to know about the frame it is drawn in.
struct UiDrawContext {
  float scale = 1.0f;          // pixels per canvas unit
  std::optional<UiRect> clip;  // applied to every triangle of the element
};

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};      // straight RGBA, 0..1
  bool raycastTarget = true;  // hit by the pointer (blocks what lies below it)

  // Colour applied by a button or slider on top of `color` (normal: white).
  glm::vec4 tint() const { return tint_; }
  void setTint(glm::vec4 t) { tint_ = t; }

  // Appends the element's triangles. `rect` is in screen pixels, `colour` is the
  // final colour (own colour, tint and group alpha already multiplied).
  virtual void draw(UiDrawList& out, const UiRect& rect, glm::vec4 colour, const UiDrawContext& ctx) = 0;

 private:
  glm::vec4 tint_{1.0f};
};

// 0..1 floats to bytes, rounded and clamped.
glm::u8vec4 toBytes(glm::vec4 colour);

}  // namespace eng
