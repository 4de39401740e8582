// UiLayout: the rectangle of a UI scene object, anchored inside its parent's
// rectangle. Units are the canvas's reference units; the canvas scale turns them
// into screen pixels. Origin top left, y down (as the pointer and the draw list).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace eng {

// Resolving against a parent rectangle P (x, y, width, height):
//
//   anchor box      P.xy + anchorMin * P.size  ..  P.xy + anchorMax * P.size
//   own size        anchor box size + size     (size is the full size when the
//                                               anchors meet, a margin when they span)
//   pivot point     anchor box origin + anchor box size * pivot + position
//   rectangle       pivot point - pivot * own size, of own size
//
// The object's transform localScale (x, y) scales the element and its subtree
// about the pivot point; rotation is ignored by the UI.
class UiLayout : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f};
  // Clips this element and everything below it to its rectangle, for drawing and
  // for the pointer (a part scrolled out of view is neither seen nor hit).
  bool clipChildren = false;

  // Anchors at both corners of the parent, no margin: fills the parent.
  void stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    position = {0, 0};
    size = {0, 0};
  }

  // The rectangle inside `parent` (same units as `parent`).
  UiRect resolve(const UiRect& parent) const;
  glm::vec2 pivotPoint(const UiRect& parent) const;

  // Screen-pixel rectangle from the UI's most recent layout pass (empty before).
  const UiRect& screenRect() const { return screenRect_; }

 private:
  friend class UiSystem;
  UiRect screenRect_{};
};

}  // namespace eng
