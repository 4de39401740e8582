// Geometry of UI images, independent of components: aspect fitting, nine-slice
// quads, linear and radial fills, and the procedural rounded-rectangle texture.
// Writers fill caller-provided arrays so a frame allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/ui_draw_list.hpp"

namespace eng {

enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where the fill starts. Default: Left for Horizontal, Bottom for Vertical, Top for Radial360.
enum class FillOrigin { Default, Left, Right, Bottom, Top };

// Largest rectangle of the given width/height ratio centred in `rect`.
UiRect fitAspect(const UiRect& rect, float aspect);

// Nine quads of a stretched bordered image. Borders are (left, top, right, bottom):
// `borderPixels` on screen, `borderUv` as fractions of the texture. When the
// rectangle is narrower (lower) than its two borders, both shrink in proportion.
// Returns the number of vertices written (empty quads are left out).
inline constexpr std::size_t kSlicedVertexLimit = 9 * 6;
std::size_t slicedVertices(const UiRect& rect, glm::vec4 borderPixels, glm::vec4 borderUv, glm::vec2 uv0,
                           glm::vec2 uv1, glm::u8vec4 colour, std::span<UiVertex, kSlicedVertexLimit> out);

// The part of `rect` (and of its uv range) that a horizontal or vertical fill shows.
struct FilledQuad {
  UiRect rect;
  glm::vec2 uv0;
  glm::vec2 uv1;
};
FilledQuad linearFill(const UiRect& rect, glm::vec2 uv0, glm::vec2 uv1, float amount, FillMethod method,
                      FillOrigin origin);

// A radial fill: the pie of `amount` (0..1) of a full turn about the centre, starting
// at `origin` and turning clockwise on screen (or counter-clockwise). Angles are
// measured in the rectangle's normalised square, so 0.125 from the top reaches the
// top-right corner whatever the aspect. Returns the number of vertices written.
inline constexpr std::size_t kRadialVertexLimit = 5 * 3;
std::size_t radialVertices(const UiRect& rect, glm::vec2 uv0, glm::vec2 uv1, float amount, FillOrigin origin,
                           bool clockwise, glm::u8vec4 colour, std::span<UiVertex, kRadialVertexLimit> out);

// White RGBA pixels of a `size` x `size` square with corners rounded by `radius`
// pixels, anti-aliased over one pixel (rows top to bottom).
std::vector<std::uint8_t> roundedRectPixels(int size, int radius);

// The shared rounded-panel texture for nine-slice images: its corner radius and
// slice border are kRoundedPanelRadius texture pixels on every side.
inline constexpr int kRoundedPanelRadius = 32;
std::shared_ptr<Texture> roundedPanelTexture();

}  // namespace eng
