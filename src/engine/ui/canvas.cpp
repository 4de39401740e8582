// Canvas: reference-resolution scaling and registration with the UI system.
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

float canvasScale(glm::vec2 screen, glm::vec2 reference, float match) {
  if (screen.x <= 0.0f || screen.y <= 0.0f) return 0.0f;
  // A reference of zero would divide by zero: fall back to one unit per pixel.
  if (reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
  match = std::clamp(match, 0.0f, 1.0f);
  const float byWidth = std::log2(screen.x / reference.x);
  const float byHeight = std::log2(screen.y / reference.y);
  return std::exp2(byWidth + (byHeight - byWidth) * match);
}

float Canvas::scaleFor(glm::vec2 screen) const {
  if (scaleMode == CanvasScaleMode::ConstantPixels) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  return canvasScale(screen, referenceResolution, matchWidthOrHeight);
}

void Canvas::onEnabled() { UiSystem::install(engine()).addCanvas(*this); }

void Canvas::onDisabled() {
  if (auto* ui = engine().service<UiSystem>()) ui->removeCanvas(*this);
}

}  // namespace eng
