// Outline: a coloured border drawn around its object's silhouette (the object's
// MeshRenderer). It shows while the component is enabled and `hidden` is false.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace eng {

class Outline : public Component {
 public:
  glm::vec4 colour{1.0f, 0.85f, 0.1f, 1.0f};
  float width = 4.0f;   // pixels
  bool hidden = false;  // the hide flag: the game hides/shows outlines with it

  bool showing() const { return isLive() && !hidden && width > 0.0f; }
};

}  // namespace eng
