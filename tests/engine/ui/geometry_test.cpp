// Image geometry: radial and linear fills, nine-slice corners, aspect fitting and
// the rounded panel texture.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <span>

#include "engine/ui/image.hpp"
#include "engine/ui/ui_geometry.hpp"

namespace {

// Finds on which side of each edge the point lies. Mixed signs mean outside, so either winding
// order works, and a point exactly on an edge, where the value is zero, counts as inside.
bool insideTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  auto side = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  };
  const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Reads the vertices as a plain triangle list, three per triangle. An empty list covers nothing,
// and overlapping triangles go unnoticed because the first hit ends the search.
bool covered(std::span<const eng::UiVertex> v, glm::vec2 p) {
  for (std::size_t i = 0; i + 2 < v.size(); i += 3)
    if (insideTriangle(p, v[i].position, v[i + 1].position, v[i + 2].position)) return true;
  return false;
}

// ---- radial fill --------------------------------------------------------------

struct RadialCase {
  const char* name;
  // Share of a full turn: 0.25 is a quarter of the pie.
  float amount;
  // Where the sweep starts. The first case uses Default and expects the same start as Top.
  eng::FillOrigin origin;
  bool clockwise;
  // Whether a point (in the 0..1 square of the rectangle, y down) should be covered.
  std::function<bool(float, float)> shouldCover;
};

// Samples each pie on a grid and compares it with a simple formula for the expected area. An
// eighth is 45 degrees in the normalised square, so its edge meets the top-right corner even
// though the rectangle is 200 by 80.
TEST(RadialFill, CoversExactlyThePieOfTheAmount) {
  const RadialCase cases[] = {
      {"quarter from the top, clockwise: top-right quadrant", 0.25f, eng::FillOrigin::Default, true,
       [](float x, float y) { return x > 0.5f && y < 0.5f; }},
      {"quarter from the top, counter-clockwise: top-left quadrant", 0.25f, eng::FillOrigin::Top, false,
       [](float x, float y) { return x < 0.5f && y < 0.5f; }},
      {"half from the top: right half", 0.5f, eng::FillOrigin::Top, true,
       [](float x, float) { return x > 0.5f; }},
      {"three quarters from the bottom, clockwise: all but bottom right", 0.75f, eng::FillOrigin::Bottom,
       true, [](float x, float y) { return !(x > 0.5f && y > 0.5f); }},
      {"eighth from the top reaches the top-right corner", 0.125f, eng::FillOrigin::Top, true,
       [](float x, float y) { return x > 0.5f && y < 1.0f - x; }},
      {"full", 1.0f, eng::FillOrigin::Top, true, [](float, float) { return true; }},
  };
  // A wide rectangle: angles are measured in its normalised square.
  const eng::UiRect rect{20, 10, 200, 80};
  for (const auto& c : cases) {
    // The array has a fixed capacity and the call returns how many vertices it wrote, so only the
    // first n may be read.
    std::array<eng::UiVertex, eng::kRadialVertexLimit> v;
    const std::size_t n =
        eng::radialVertices(rect, {0, 0}, {1, 1}, c.amount, c.origin, c.clockwise, {255, 255, 255, 255}, v);
    int wrong = 0;
    // A 20x20 grid shifted so that no sample lies on an edge of the pie (centre lines, diagonals).
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        // The uneven offsets do the shifting: x = 0.5 would need i = 9.7 and y = 0.5 would need j
        // = 9.4, while x = y and x + y = 1 have no whole-number solution either. The first sample
        // is (0.015, 0.03), which maps to the pixel position (23, 12.4).
        const float x = (i + 0.3f) / 20, y = (j + 0.6f) / 20;
        const glm::vec2 p{rect.x + x * rect.width, rect.y + y * rect.height};
        // Counts both kinds of error, points missing from the pie and points drawn outside it.
        if (covered(std::span(v.data(), n), p) != c.shouldCover(x, y)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.name;
    // uv follows the position across the rectangle.
    for (std::size_t k = 0; k < n; ++k) {
      // The uv range passed in is 0..1, so each uv must equal the vertex's normalised position,
      // also where the pie's edge cuts the border.
      EXPECT_NEAR(v[k].uv.x, (v[k].position.x - rect.x) / rect.width, 1e-5f) << c.name;
      EXPECT_NEAR(v[k].uv.y, (v[k].position.y - rect.y) / rect.height, 1e-5f) << c.name;
    }
  }
}

TEST(RadialFill, EmptyAmountDrawsNothing) {
  std::array<eng::UiVertex, eng::kRadialVertexLimit> v;
  EXPECT_EQ(eng::radialVertices({0, 0, 100, 100}, {0, 0}, {1, 1}, 0.0f, eng::FillOrigin::Top, true, {}, v),
            0u);
  // A negative amount counts as empty; it must not sweep the other way.
  EXPECT_EQ(eng::radialVertices({0, 0, 100, 100}, {0, 0}, {1, 1}, -1.0f, eng::FillOrigin::Top, true, {}, v),
            0u);
}

// ---- linear fill ---------------------------------------------------------------

TEST(LinearFill, ShowsThePartFromTheOriginEdge) {
  struct Case {
    eng::FillMethod method;
    eng::FillOrigin origin;
    eng::UiRect rect;
    glm::vec2 uv0, uv1;
  };
  // With an amount of 0.3 the visible part is 30 wide or 18 high. From the right it starts at x =
  // 10 + 100 - 30 = 80, and from the bottom at y = 20 + 60 - 18 = 62.
  const eng::UiRect r{10, 20, 100, 60};
  const Case cases[] = {
      {eng::FillMethod::Horizontal, eng::FillOrigin::Default, {10, 20, 30, 60}, {0, 0}, {0.3f, 1}},
      {eng::FillMethod::Horizontal, eng::FillOrigin::Right, {80, 20, 30, 60}, {0.7f, 0}, {1, 1}},
      {eng::FillMethod::Vertical,
       eng::FillOrigin::Default,
       {10, 62, 100, 18},
       {0, 0.7f},
       {1, 1}},  // bottom up
      {eng::FillMethod::Vertical, eng::FillOrigin::Top, {10, 20, 100, 18}, {0, 0}, {1, 0.3f}},
  };
  for (const auto& c : cases) {
    const eng::FilledQuad q = eng::linearFill(r, {0, 0}, {1, 1}, 0.3f, c.method, c.origin);
    EXPECT_NEAR(q.rect.x, c.rect.x, 1e-4f);
    EXPECT_NEAR(q.rect.y, c.rect.y, 1e-4f);
    EXPECT_NEAR(q.rect.width, c.rect.width, 1e-4f);
    EXPECT_NEAR(q.rect.height, c.rect.height, 1e-4f);
    // The uv range is cut by the same share as the rectangle, so the texture is cropped and not
    // squeezed.
    EXPECT_NEAR(q.uv0.x, c.uv0.x, 1e-5f);
    EXPECT_NEAR(q.uv0.y, c.uv0.y, 1e-5f);
    EXPECT_NEAR(q.uv1.x, c.uv1.x, 1e-5f);
    EXPECT_NEAR(q.uv1.y, c.uv1.y, 1e-5f);
  }
}

// ---- nine-slice ---------------------------------------------------------------

// Bounds of the vertices of the quad that contains `uv` (a texture point).
eng::UiRect quadAtUv(const eng::UiDrawList& list, glm::vec2 uv) {
  const auto& v = list.vertices();
  // Relies on the list holding six vertices for each quad, one quad after another.
  for (std::size_t i = 0; i + 5 < v.size(); i += 6) {
    glm::vec2 lo = v[i].uv, hi = v[i].uv, plo = v[i].position, phi = v[i].position;
    for (std::size_t k = i; k < i + 6; ++k) {
      lo = glm::min(lo, v[k].uv);
      hi = glm::max(hi, v[k].uv);
      plo = glm::min(plo, v[k].position);
      phi = glm::max(phi, v[k].position);
    }
    // The comparisons are strict, so a uv on the border between two slices belongs to neither.
    // Callers must pick a point inside a slice.
    if (uv.x > lo.x && uv.x < hi.x && uv.y > lo.y && uv.y < hi.y)
      return {plo.x, plo.y, phi.x - plo.x, phi.y - plo.y};
  }
  // No match gives an empty rectangle, which fails the corner size checks.
  return {};
}

TEST(NineSlice, CornersKeepTheirSizeWhenStretched) {
  eng::Image image;
  image.makeRoundedPanel(20.0f);  // 20 canvas units of corner
  // One texel in uv units for a texture 2 * radius + 2 texels wide. One texel in from the
  // texture's edges is inside a corner slice.
  const float texel = 1.0f / (2 * eng::kRoundedPanelRadius + 2);
  struct Case {
    eng::UiRect rect;
    float scale;
    float corner;  // expected corner size in pixels
  };
  const Case cases[] = {
      {{0, 0, 300, 100}, 1.0f, 20.0f},
      {{50, 40, 900, 600}, 1.0f, 20.0f},
      {{0, 0, 300, 100}, 2.0f, 40.0f},  // canvas scale applies to the border
      {{0, 0, 30, 300}, 1.0f, 15.0f},   // too narrow for two corners: both shrink, the height keeps 20
  };
  for (const auto& c : cases) {
    eng::UiDrawList list;
    // Drawn straight into a list with no canvas, so the scale comes from the context given here.
    image.draw(list, c.rect, glm::vec4(1), eng::UiDrawContext{c.scale, std::nullopt});
    const eng::UiRect tl = quadAtUv(list, {texel, texel});
    EXPECT_FLOAT_EQ(tl.x, c.rect.x);
    EXPECT_FLOAT_EQ(tl.y, c.rect.y);
    EXPECT_FLOAT_EQ(tl.width, c.corner) << c.rect.width << "x" << c.rect.height;
    const eng::UiRect br = quadAtUv(list, {1 - texel, 1 - texel});
    EXPECT_FLOAT_EQ(br.x + br.width, c.rect.x + c.rect.width);
    EXPECT_FLOAT_EQ(br.y + br.height, c.rect.y + c.rect.height);
    EXPECT_FLOAT_EQ(br.width, c.corner);
    // Width and height shrink separately. In the 30 by 300 case the corner is 15 wide, but 300 has
    // room for two corners, so the height stays 20.
    const float cornerHeight = c.rect.height >= 2 * c.corner * 1.0f ? c.scale * 20.0f : c.rect.height / 2;
    EXPECT_FLOAT_EQ(br.height, cornerHeight);
    // The middle stretches over the rest.
    const eng::UiRect mid = quadAtUv(list, {0.5f, 0.5f});
    // For the 30 wide case this is 30 - 2 * 15 = 0: the corners leave no middle.
    EXPECT_FLOAT_EQ(mid.width, c.rect.width - 2 * c.corner);
  }
}

TEST(RoundedPanel, CornersAreTransparentAndTheBodyOpaque) {
  // Two corners of 32 leave a straight stretch of 2 pixels in the middle of each side.
  const int size = 66, radius = 32;
  const auto px = eng::roundedRectPixels(size, radius);
  ASSERT_EQ(px.size(), static_cast<std::size_t>(size * size * 4));
  // Four bytes per pixel, row by row, with alpha as the last byte.
  auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * size + x) * 4 + 3]; };
  // Pixel (4, 4) is not at the very corner but still outside the curve: it lies about 39 from the
  // arc's centre near (32, 32), more than the radius.
  for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}, {4, 4}})
    EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
  for (auto [x, y] : {std::pair{size / 2, size / 2}, {0, size / 2}, {size / 2, 0}, {size - 1, size / 2}})
    EXPECT_EQ(alpha(x, y), 255) << x << "," << y;
  // The curve is anti-aliased: some pixels are partly covered.
  int partial = 0;
  for (int x = 0; x < radius; ++x)
    for (int y = 0; y < radius; ++y) partial += alpha(x, y) > 0 && alpha(x, y) < 255 ? 1 : 0;
  // A hard-edged mask would give 0 here. Only the top-left corner is counted.
  EXPECT_GT(partial, radius);
}

TEST(ImageAspect, PreserveAspectCentresTheTextureShape) {
  eng::Image image;
  const std::vector<std::uint8_t> px(200 * 100 * 4, 255);
  image.texture = eng::Texture::fromRgba(200, 100, px.data());
  image.preserveAspect = true;
  eng::UiDrawList list;
  // The 200x100 texture fits the 100x100 square at half size, 100x50, which leaves 25 above and
  // below.
  image.draw(list, {0, 0, 100, 100}, glm::vec4(1), {});
  ASSERT_EQ(list.vertices().size(), 6u);
  // The bounds start inside out, so the first vertex sets both.
  glm::vec2 lo{1e9f}, hi{-1e9f};
  for (const auto& v : list.vertices()) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  EXPECT_FLOAT_EQ(lo.x, 0);
  EXPECT_FLOAT_EQ(hi.x, 100);
  EXPECT_FLOAT_EQ(lo.y, 25);
  EXPECT_FLOAT_EQ(hi.y, 75);
}

}  // namespace
