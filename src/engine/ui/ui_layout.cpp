// UiLayout: anchor, pivot and size resolution against the parent rectangle.
#include "engine/ui/ui_layout.hpp"

#include <algorithm>

namespace eng {

namespace {
struct AnchorBox {
  glm::vec2 origin;
  glm::vec2 extent;
};
AnchorBox anchorBox(const UiRect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax) {
  const glm::vec2 p{parent.x, parent.y}, s{parent.width, parent.height};
  const glm::vec2 a = p + anchorMin * s, b = p + anchorMax * s;
  return {a, b - a};
}
}  // namespace

glm::vec2 UiLayout::pivotPoint(const UiRect& parent) const {
  const AnchorBox box = anchorBox(parent, anchorMin, anchorMax);
  return box.origin + box.extent * pivot + position;
}

UiRect UiLayout::resolve(const UiRect& parent) const {
  const AnchorBox box = anchorBox(parent, anchorMin, anchorMax);
  // A margin larger than the anchor box collapses the rectangle instead of turning it inside out.
  const glm::vec2 own = glm::max(box.extent + size, glm::vec2(0.0f));
  const glm::vec2 origin = box.origin + box.extent * pivot + position - pivot * own;
  return {origin.x, origin.y, own.x, own.y};
}

}  // namespace eng
