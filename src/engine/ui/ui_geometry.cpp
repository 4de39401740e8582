// Geometry of UI images: fitting, nine-slice, linear and radial fills, rounded panels.
#include "engine/ui/ui_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

// Turns rectangles, uv ranges and fill settings into fitted rectangles, triangle lists and pixels.
// The vertex writers fill the caller's fixed-size span from the start and return how many vertices
// they wrote, so only that many are valid. Apart from the rounded panel texture, which is built
// once and shared, the functions keep no state and can be called in any order.
UiRect fitAspect(const UiRect& r, float aspect) {
  if (aspect <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return r;
  float w = r.width, h = r.width / aspect;
  if (h > r.height) {
    h = r.height;
    w = r.height * aspect;
  }
  return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

namespace {
// Shrinks a pair of borders in proportion when they do not fit in `extent`.
void fitBorders(float& a, float& b, float extent) {
  a = std::max(a, 0.0f);
  b = std::max(b, 0.0f);
  const float sum = a + b;
  // Borders of 30 and 10 in an extent of 20 get k = 0.5 and become 15 and 5. The sum > 0 test
  // avoids dividing by zero when the extent is negative.
  if (sum > extent && sum > 0.0f) {
    const float k = std::max(extent, 0.0f) / sum;
    a *= k;
    b *= k;
  }
}

void quad(std::span<UiVertex, kSlicedVertexLimit> out, std::size_t& n, glm::vec2 p0, glm::vec2 p1,
          glm::vec2 t0, glm::vec2 t1, glm::u8vec4 c) {
  // Empty cells, such as those of a zero border, write nothing and leave n as it was.
  if (p1.x <= p0.x || p1.y <= p0.y) return;
  const UiVertex tl{p0, t0, c}, tr{{p1.x, p0.y}, {t1.x, t0.y}, c}, bl{{p0.x, p1.y}, {t0.x, t1.y}, c},
      br{p1, t1, c};
  out[n++] = tl;
  out[n++] = bl;
  out[n++] = br;
  out[n++] = tl;
  out[n++] = br;
  out[n++] = tr;
}
}  // namespace

std::size_t slicedVertices(const UiRect& r, glm::vec4 bp, glm::vec4 bu, glm::vec2 uv0, glm::vec2 uv1,
                           glm::u8vec4 colour, std::span<UiVertex, kSlicedVertexLimit> out) {
  float left = bp.x, top = bp.y, right = bp.z, bottom = bp.w;
  // Only the screen borders shrink; the uv borders stay, so a corner is squeezed rather than
  // cropped.
  fitBorders(left, right, r.width);
  fitBorders(top, bottom, r.height);
  const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
  const float ys[4] = {r.y, r.y + top, r.y + r.height - bottom, r.y + r.height};
  const glm::vec2 du = uv1 - uv0;
  // Border fractions are scaled by the uv range: 0.25 within 0.5..1 puts the line at 0.625.
  const float us[4] = {uv0.x, uv0.x + bu.x * du.x, uv1.x - bu.z * du.x, uv1.x};
  const float vs[4] = {uv0.y, uv0.y + bu.y * du.y, uv1.y - bu.w * du.y, uv1.y};
  std::size_t n = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      quad(out, n, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, colour);
  return n;
}

FilledQuad linearFill(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, float amount, FillMethod method,
                      FillOrigin origin) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  FilledQuad q{r, uv0, uv1};
  if (method == FillMethod::Horizontal) {
    // Rectangle and uv are cut by the same share, so the image is uncovered rather than squeezed.
    const float w = r.width * amount, du = (uv1.x - uv0.x) * amount;
    q.rect.width = w;
    // A width of 200 at amount 0.25 leaves 50 units starting at x + 150, showing uv 0.75..1 of a
    // 0..1 range.
    if (origin == FillOrigin::Right) {
      q.rect.x = r.x + r.width - w;
      q.uv0.x = uv1.x - du;
    } else {
      q.uv1.x = uv0.x + du;
    }
  } else if (method == FillMethod::Vertical) {
    const float h = r.height * amount, dv = (uv1.y - uv0.y) * amount;
    q.rect.height = h;
    if (origin == FillOrigin::Top) {
      q.uv1.y = uv0.y + dv;
    } else {  // from the bottom edge up (y grows downwards)
      q.rect.y = r.y + r.height - h;
      q.uv0.y = uv1.y - dv;
    }
  }
  // Radial360 matches neither branch and returns the whole rectangle.
  return q;
}

namespace {
// Point where the ray from the centre of the unit square at `degrees` (clockwise
// from straight up, screen y down) leaves the square; (0,0) is the top-left corner.
glm::vec2 squareBoundary(double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  const glm::dvec2 d{std::sin(a), -std::cos(a)};
  // Stretches d until its larger component is 0.5. At 45 degrees this gives (1, 0), the top-right
  // corner. That component is at least about 0.707, so the division is well defined.
  const double t = 0.5 / std::max(std::abs(d.x), std::abs(d.y));
  return glm::vec2(glm::dvec2(0.5) + d * t);
}

double originDegrees(FillOrigin o) {
  switch (o) {
    case FillOrigin::Right:
      return 90.0;
    case FillOrigin::Bottom:
      return 180.0;
    case FillOrigin::Left:
      return 270.0;
    default:
      return 0.0;  // Top
  }
}
}  // namespace

std::size_t radialVertices(const UiRect& r, glm::vec2 uv0, glm::vec2 uv1, float amount, FillOrigin origin,
                           bool clockwise, glm::u8vec4 colour, std::span<UiVertex, kRadialVertexLimit> out) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return 0;
  const double start = originDegrees(origin), sweep = 360.0 * amount;
  // A counter-clockwise fill becomes the clockwise range ending at the start angle, so the walk
  // below only goes upwards: a quarter from the top is -90..0.
  const double from = clockwise ? start : start - sweep;
  const double to = clockwise ? start + sweep : start;

  // Outline of the pie on the square: the start point, the corners passed, the end point.
  std::array<glm::vec2, 6> rim{};
  std::size_t m = 0;
  rim[m++] = squareBoundary(from);
  // Starts at the first corner angle strictly above `from`: 0 gives 45, and 45 gives 135. The m <
  // 5 limit keeps the last slot for the end point.
  for (double corner = 45.0 + 90.0 * std::floor((from - 45.0) / 90.0 + 1.0); corner < to && m < 5;
       corner += 90.0)
    if (corner > from) rim[m++] = squareBoundary(corner);
  rim[m++] = squareBoundary(to);

  auto vertex = [&](glm::vec2 n) {
    return UiVertex{{r.x + n.x * r.width, r.y + n.y * r.height}, uv0 + n * (uv1 - uv0), colour};
  };
  const UiVertex centre = vertex({0.5f, 0.5f});
  std::size_t n = 0;
  // A fan of m - 1 triangles. A quarter from the top has rim points at 0, 45 and 90 degrees, hence
  // 6 vertices.
  for (std::size_t i = 0; i + 1 < m; ++i) {
    out[n++] = centre;
    out[n++] = vertex(rim[i]);
    out[n++] = vertex(rim[i + 1]);
  }
  return n;
}

std::vector<std::uint8_t> roundedRectPixels(int size, int radius) {
  size = std::max(size, 1);
  radius = std::clamp(radius, 0, size / 2);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4, 255);
  const float rad = static_cast<float>(radius);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance from the pixel centre to the nearest corner circle's centre.
      const float cx = std::clamp(x + 0.5f, rad, size - rad);
      const float cy = std::clamp(y + 0.5f, rad, size - rad);
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // With radius 32, a pixel at the middle of an edge has d = 31.5 and full coverage; the
      // outermost corner pixel has d of about 44.5 and none.
      const float coverage = std::clamp(rad - d + 0.5f, 0.0f, 1.0f);
      px[(static_cast<std::size_t>(y) * size + x) * 4 + 3] =
          static_cast<std::uint8_t>(std::lround(coverage * 255.0f));
    }
  return px;
}

std::shared_ptr<Texture> roundedPanelTexture() {
  // Two flat pixels between the corners give the stretched middle something to repeat.
  static std::shared_ptr<Texture> texture = [] {
    const int size = 2 * kRoundedPanelRadius + 2;
    const auto px = roundedRectPixels(size, kRoundedPanelRadius);
    return Texture::fromRgba(size, size, px.data());
  }();
  return texture;
}

}  // namespace eng
