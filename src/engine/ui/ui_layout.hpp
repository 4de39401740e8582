// UiLayout: the rectangle of a UI scene object, anchored inside its parent's
// rectangle. Units are the canvas's reference units; the canvas scale turns them
// into screen pixels. Origin top left, y down (as the pointer and the draw list).
#pragma once

#include <vector>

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

// UiPortraitLayout: where a UiLayout's element sits while the screen is taller
// than wide. With one enabled on the same object, the layout pass resolves these
// fields instead of the UiLayout's (same rules); without one an element keeps its
// landscape anchors in both orientations.
class UiPortraitLayout : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f};
  // Scales the element and its subtree about the pivot, texts and corners included
  // (as a smaller canvas would), for a title too wide for a narrow screen.
  float scale = 1.0f;

  UiRect resolve(const UiRect& parent) const;
  glm::vec2 pivotPoint(const UiRect& parent) const;
};

// UiFlow: lays out the active children of its object in rows, left to right, each
// child at its own size (its UiLayout's, or its UiPortraitLayout's on a tall
// screen), wrapping when the next one would pass the object's width. Every row is
// centred, and so is the block of rows. Hidden children take no room, so hiding a
// button leaves no gap. The children's anchors and positions are not used.
class UiFlow : public Component {
 public:
  glm::vec2 spacing{24.0f};    // between neighbours in a row, between rows
  int maxPerRow = 0;           // 0: as many as fit
  float verticalAlign = 0.5f;  // where the block of rows sits: 0 top, 0.5 middle, 1 bottom
};

// The rectangles of a flow of `sizes` inside `area` (same order as `sizes`).
std::vector<UiRect> flowRects(const UiRect& area, const std::vector<glm::vec2>& sizes, glm::vec2 spacing,
                              int maxPerRow, float verticalAlign = 0.5f);

}  // namespace eng
