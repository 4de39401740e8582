// UiLayout: anchor, pivot and size resolution against the parent rectangle.
#include "engine/ui/ui_layout.hpp"

#include <algorithm>

namespace eng {

namespace {
// Resolves anchored rectangles and arranges children in centred rows. Both layout components pass
// their own fields to the same helpers, so landscape and portrait placement follow identical
// rules. flowRects works apart from anchors: it first groups sizes into rows, then places them
// once the block's total height is known.
struct AnchorBox {
  glm::vec2 origin;
  glm::vec2 extent;
};
// In an 800 x 600 parent at the origin, both anchors at 0.5 give origin (400, 300) and zero
// extent.
AnchorBox anchorBox(const UiRect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax) {
  const glm::vec2 p{parent.x, parent.y}, s{parent.width, parent.height};
  const glm::vec2 a = p + anchorMin * s, b = p + anchorMax * s;
  return {a, b - a};
}

glm::vec2 pivotPointOf(const UiRect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                       glm::vec2 position) {
  const AnchorBox box = anchorBox(parent, anchorMin, anchorMax);
  return box.origin + box.extent * pivot + position;
}

UiRect resolveOf(const UiRect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                 glm::vec2 position, glm::vec2 size) {
  const AnchorBox box = anchorBox(parent, anchorMin, anchorMax);
  // A margin larger than the anchor box collapses the rectangle instead of turning it inside out.
  const glm::vec2 own = glm::max(box.extent + size, glm::vec2(0.0f));
  // The pivot point minus the pivot's share of the own size, so it must match pivotPointOf. Size
  // 100 x 100 centred in that parent starts at (350, 250).
  const glm::vec2 origin = box.origin + box.extent * pivot + position - pivot * own;
  return {origin.x, origin.y, own.x, own.y};
}
}  // namespace

glm::vec2 UiLayout::pivotPoint(const UiRect& parent) const {
  return pivotPointOf(parent, anchorMin, anchorMax, pivot, position);
}

UiRect UiLayout::resolve(const UiRect& parent) const {
  return resolveOf(parent, anchorMin, anchorMax, pivot, position, size);
}

glm::vec2 UiPortraitLayout::pivotPoint(const UiRect& parent) const {
  return pivotPointOf(parent, anchorMin, anchorMax, pivot, position);
}

UiRect UiPortraitLayout::resolve(const UiRect& parent) const {
  return resolveOf(parent, anchorMin, anchorMax, pivot, position, size);
}

std::vector<UiRect> flowRects(const UiRect& area, const std::vector<glm::vec2>& sizes, glm::vec2 spacing,
                              int maxPerRow, float verticalAlign) {
  // Rows first (greedy: a child starts a new row when it would pass the width or
  // the row is full), then each row centred and the whole block centred.
  struct Row {
    std::size_t first = 0, count = 0;
    float width = 0.0f, height = 0.0f;
  };
  std::vector<Row> rows;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // Negative sizes count as zero; the placement pass repeats this clamp so that both passes
    // agree.
    const glm::vec2 s = glm::max(sizes[i], glm::vec2(0.0f));
    const bool full =
        !rows.empty() && maxPerRow > 0 && rows.back().count >= static_cast<std::size_t>(maxPerRow);
    // A child wider than the area still gets a row of its own. With width 300, spacing 24 and
    // children of 100, two take 224 and the third would reach 348, so it wraps.
    if (rows.empty() || full || rows.back().width + spacing.x + s.x > area.width) {
      rows.push_back({i, 0, 0.0f, 0.0f});
    } else {
      rows.back().width += spacing.x;
    }
    // Taken after push_back, which may move the rows.
    Row& r = rows.back();
    r.width += s.x;
    r.height = std::max(r.height, s.y);
    ++r.count;
  }
  float total = 0.0f;
  for (const Row& r : rows) total += r.height;
  // The check keeps the unsigned size() - 1 from wrapping when there are no rows.
  if (!rows.empty()) total += spacing.y * static_cast<float>(rows.size() - 1);

  std::vector<UiRect> out(sizes.size());
  // A block taller than the area gives a negative remainder and overhangs, equally on both sides
  // at 0.5.
  float y = area.y + (area.height - total) * verticalAlign;
  for (const Row& r : rows) {
    float x = area.x + (area.width - r.width) * 0.5f;
    for (std::size_t i = r.first; i < r.first + r.count; ++i) {
      const glm::vec2 s = glm::max(sizes[i], glm::vec2(0.0f));
      // Shorter children are centred in the row's height, whatever verticalAlign is.
      out[i] = {x, y + (r.height - s.y) * 0.5f, s.x, s.y};
      x += s.x + spacing.x;
    }
    y += r.height + spacing.y;
  }
  return out;
}

}  // namespace eng
