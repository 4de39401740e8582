// RawImage: one textured quad with a uv rectangle.
#include "engine/ui/raw_image.hpp"

namespace eng {

void RawImage::draw(UiDrawList& out, const UiRect& rect, glm::vec4 colour, const UiDrawContext& ctx) {
  // Without a texture the list would draw a plain rectangle: a missing video frame stays invisible instead.
  if (!texture) return;
  const glm::vec2 uv0{uvRect.x, uvRect.y};
  const glm::vec2 uv1 = uv0 + glm::vec2{uvRect.z, uvRect.w};
  out.addRect(rect, toBytes(colour), texture, uv0, uv1, ctx.clip);
}

}  // namespace eng
