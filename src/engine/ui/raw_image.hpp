// RawImage: any texture as it is, e.g. a decoded picture, a video's frames or a
// camera's render target, showing the part of it given by a uv rectangle.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/render/texture.hpp"
#include "engine/ui/graphic.hpp"

namespace eng {

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;  // none: nothing is drawn
  // (x, y, width, height) in uv units, (0,0) the image's top left; a negative
  // height shows the image upside down (e.g. a target rendered bottom-up).
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};

  void draw(UiDrawList& out, const UiRect& rect, glm::vec4 colour, const UiDrawContext& ctx) override;
};

}  // namespace eng
