// Camera: projects the scene onto its viewport of the screen (or of a render
// texture). It looks along its object's forward (+Z) axis with +Y up.
//
// Coordinates (all with the origin at the top-left corner, y down, like input):
//   screen point    pixels of the camera's target (the window, or targetTexture)
//   viewport point  0..1 across the camera's own viewport rectangle
//   viewport rect   0..1 of the target; the camera draws only inside it
// The maths needs only the target size, so it works headless.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/ray.hpp"
#include "engine/render/texture.hpp"

namespace eng {

class Engine;

// Sky: the gradient of the scene's SkyGradient (sky_gradient.hpp); without one, as Colour.
enum class CameraClear { Colour, DepthOnly, Nothing, Sky };

struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  ViewportRect viewport;
  int depth = 0;                            // draw order: lower first
  std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n set: objects on layer n are drawn
  CameraClear clear = CameraClear::Colour;
  glm::vec4 backgroundColour{0.19f, 0.30f, 0.47f, 1.0f};
  bool isMain = false;                           // main camera when no camera is tagged "MainCamera"
  std::shared_ptr<RenderTexture> targetTexture;  // none: the screen

  // The main camera: the first live camera tagged "MainCamera", else the first
  // live one with isMain; null when neither exists.
  static Camera* main(const Engine& engine);

  bool sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

  // Size in pixels of what the camera draws into (render texture or screen).
  glm::ivec2 targetSize() const;
  // The viewport in pixels of the target, top-left origin: (x, y, width, height).
  glm::vec4 pixelRect() const;
  float aspect() const;

  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;
  glm::mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

  Ray viewportPointToRay(glm::vec2 viewportPoint) const;
  Ray screenPointToRay(glm::vec2 screenPoint) const;
  // x, y: screen pixels; z: distance in front of the camera along its forward
  // axis (negative behind it).
  glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 worldToViewportPoint(const glm::vec3& world) const;
  glm::vec2 screenToViewportPoint(glm::vec2 screenPoint) const;
};

}  // namespace eng
