// Image: a plain colour or a texture, drawn simple, nine-sliced (rounded panels)
// or filled (horizontal, vertical or radial, for progress bars and timers).
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/render/texture.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_geometry.hpp"

namespace eng {

enum class ImageType {
  Simple,  // the texture stretched over the rectangle
  Sliced,  // nine-slice: corners keep their size, edges and middle stretch
  Filled,  // only `fillAmount` of the image shows (see fillMethod)
};

class Image : public Graphic {
 public:
  std::shared_ptr<Texture> texture;  // none: a plain colour rectangle
  ImageType type = ImageType::Simple;

  // Sliced: borders (left, top, right, bottom) in texture pixels; on screen each
  // texture pixel is `borderScale` canvas units.
  glm::vec4 border{0.0f};
  float borderScale = 1.0f;

  // Filled.
  FillMethod fillMethod = FillMethod::Radial360;
  FillOrigin fillOrigin = FillOrigin::Default;
  float fillAmount = 1.0f;  // 0..1
  bool fillClockwise = true;

  // Simple and Filled with a texture: keep the texture's width/height ratio,
  // centred in the rectangle.
  bool preserveAspect = false;

  // Makes this a rounded panel: the shared rounded texture, nine-sliced so that
  // its corners have `radius` canvas units whatever the rectangle's size.
  void makeRoundedPanel(float radius);
  // Scene files: a radius above 0 makes the image a rounded panel when it is created.
  float roundedRadius = 0.0f;

  void draw(UiDrawList& out, const UiRect& rect, glm::vec4 colour, const UiDrawContext& ctx) override;

 protected:
  void onCreated() override;
};

}  // namespace eng
