// Canvas: the root of a UI tree. Scales its reference resolution to the screen and
// orders itself among the other canvases; all canvases draw after the 3D cameras.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace eng {

enum class CanvasScaleMode {
  ScaleWithScreen,  // reference units scaled to the screen (see matchWidthOrHeight)
  ConstantPixels,   // one unit is `scaleFactor` pixels whatever the screen
};

class Canvas : public Component {
 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreen;
  glm::vec2 referenceResolution{1920.0f, 1080.0f};
  // 0 follows the screen width, 1 the height; between them a blend in log space,
  // so 0.5 on a screen twice as wide and equally high scales by sqrt(2).
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;  // ConstantPixels only
  // Higher draws later (on top) and takes the pointer first; ties: enabled later on top.
  int sortOrder = 0;

  // Pixels per reference unit on a screen of this size.
  float scaleFor(glm::vec2 screenPixels) const;

 protected:
  void onEnabled() override;
  void onDisabled() override;

 private:
  friend class UiSystem;
  std::uint64_t enableSequence_ = 0;
};

// The scale rule on its own (tests, tools): see Canvas::matchWidthOrHeight.
float canvasScale(glm::vec2 screenPixels, glm::vec2 referenceResolution, float matchWidthOrHeight);

}  // namespace eng
