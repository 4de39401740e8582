// Image: simple, nine-slice and filled drawing.
#include "engine/ui/image.hpp"

#include <array>

namespace eng {

void Image::onCreated() {
  // Runs after the scene's fields are set, so a radius above 0 replaces the texture, type, border
  // and borderScale given there.
  if (roundedRadius > 0.0f) makeRoundedPanel(roundedRadius);
}

void Image::makeRoundedPanel(float radius) {
  roundedRadius = radius;
  texture = roundedPanelTexture();
  type = ImageType::Sliced;
  const float b = static_cast<float>(kRoundedPanelRadius);
  border = {b, b, b, b};
  // Scales the border so that its corners come out at `radius` canvas units: were the texture's
  // border 16 pixels, a radius of 24 would give 24 / 16 = 1.5.
  borderScale = radius / b;
}

void Image::draw(UiDrawList& out, const UiRect& rect, glm::vec4 colour, const UiDrawContext& ctx) {
  const glm::u8vec4 c = toBytes(colour);
  const glm::vec2 uv0{0.0f}, uv1{1.0f};
  UiRect r = rect;
  const bool sized = texture && texture->width() > 0 && texture->height() > 0;
  // Sliced images keep the full rectangle, since their corners do not stretch with it.
  if (preserveAspect && sized && type != ImageType::Sliced)
    r = fitAspect(rect, static_cast<float>(texture->width()) / static_cast<float>(texture->height()));

  switch (type) {
    case ImageType::Simple:
      out.addRect(r, c, texture, uv0, uv1, ctx.clip);
      return;
    case ImageType::Sliced: {
      // Without a texture size the uv borders below would divide by zero, so a plain rectangle is
      // drawn.
      if (!sized) {
        out.addRect(r, c, texture, uv0, uv1, ctx.clip);
        return;
      }
      const glm::vec2 ts{static_cast<float>(texture->width()), static_cast<float>(texture->height())};
      const glm::vec4 uvBorder{border.x / ts.x, border.y / ts.y, border.z / ts.x, border.w / ts.y};
      std::array<UiVertex, kSlicedVertexLimit> v;
      // Texture pixels become screen pixels here: a border of 16 at borderScale 1.5 and a canvas
      // scale of 2 is 48 pixels wide. Only the first n vertices are filled.
      const std::size_t n = slicedVertices(r, border * borderScale * ctx.scale, uvBorder, uv0, uv1, c, v);
      out.addTriangles(std::span(v.data(), n), texture, ctx.clip);
      return;
    }
    case ImageType::Filled: {
      if (fillAmount <= 0.0f) return;
      if (fillMethod == FillMethod::Radial360) {
        std::array<UiVertex, kRadialVertexLimit> v;
        const std::size_t n = radialVertices(r, uv0, uv1, fillAmount, fillOrigin, fillClockwise, c, v);
        out.addTriangles(std::span(v.data(), n), texture, ctx.clip);
        return;
      }
      const FilledQuad q = linearFill(r, uv0, uv1, fillAmount, fillMethod, fillOrigin);
      out.addRect(q.rect, c, texture, q.uv0, q.uv1, ctx.clip);
      return;
    }
  }
}

}  // namespace eng
