// Camera maths: view and projection matrices, rays and projections of points.
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

// Finds the main camera and converts between world space, viewport points and target pixels. The
// conversions share pixelRect, which gives aspect its ratio and so shapes the projection that rays
// and projected points go through. Nothing is cached, so a result holds for the transform,
// viewport and target size at the time of the call. In main a tagged camera ends the search, while
// a flagged one is only remembered, since a later object or scene may still hold a tagged one.
Camera* Camera::main(const Engine& engine) {
  Camera* flagged = nullptr;
  Camera* tagged = nullptr;
  engine.forEachLoadedScene([&](const Scene& s) {
    if (tagged) return;
    for (auto& o : s.objects()) {
      if (o->isDestroyed() || !o->activeInHierarchy()) continue;
      for (auto& c : o->components()) {
        auto* cam = dynamic_cast<Camera*>(c.get());
        if (!cam || !cam->isLive() || cam->isDestroyed()) continue;
        if (o->tag == "MainCamera") {
          tagged = cam;
          return;
        }
        if (cam->isMain && !flagged) flagged = cam;
      }
    }
  });
  return tagged ? tagged : flagged;
}

glm::ivec2 Camera::targetSize() const {
  if (targetTexture) return {targetTexture->width(), targetTexture->height()};
  return screenSize(engine());
}

glm::vec4 Camera::pixelRect() const {
  const glm::vec2 t = targetSize();
  // Clamped to the target, as a viewport partly off the screen draws the part on it.
  float x0 = std::clamp(viewport.x, 0.0f, 1.0f), y0 = std::clamp(viewport.y, 0.0f, 1.0f);
  float x1 = std::clamp(viewport.x + viewport.width, 0.0f, 1.0f);
  float y1 = std::clamp(viewport.y + viewport.height, 0.0f, 1.0f);
  // Both edges are clamped before subtracting: x = -0.25 with width 0.5 leaves 0 to 0.25, which is
  // 200 pixels of an 800 pixel target.
  return {x0 * t.x, y0 * t.y, std::max(0.0f, x1 - x0) * t.x, std::max(0.0f, y1 - y0) * t.y};
}

float Camera::aspect() const {
  glm::vec4 r = pixelRect();
  // An empty rectangle counts as square, which keeps the projection finite.
  return r.w > 0 && r.z > 0 ? r.z / r.w : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
  const Transform& t = object().transform();
  // Rigid part only: a scaled camera object must not scale the view.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(glm::normalize(t.rotation()));
  return glm::inverse(m);
}

glm::mat4 Camera::projectionMatrix() const {
  const float a = aspect();
  const float n = std::max(1e-4f, nearClip);
  // Far stays beyond near, so the depth range is never zero: both clips at 0 give 0.0001 and
  // 0.0011.
  const float f = std::max(n + 1e-3f, farClip);
  if (orthographic) {
    const float h = orthographicSize;
    return glm::orthoLH_NO(-h * a, h * a, -h, h, n, f);
  }
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), a, n, f);
}

Ray Camera::viewportPointToRay(glm::vec2 vp) const {
  const glm::mat4 inv = glm::inverse(viewProjection());
  // Viewport y runs down and clip y up, so the corner (0, 0) becomes (-1, 1).
  const glm::vec2 ndc(vp.x * 2.0f - 1.0f, 1.0f - vp.y * 2.0f);
  glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
  a /= a.w;
  b /= b.w;
  Ray r;
  // The ray starts on the near plane, not at the camera's position.
  r.origin = glm::vec3(a);
  glm::vec3 d = glm::vec3(b) - glm::vec3(a);
  r.direction = glm::dot(d, d) > 0 ? glm::normalize(d) : object().transform().forward();
  return r;
}

glm::vec2 Camera::screenToViewportPoint(glm::vec2 p) const {
  glm::vec4 r = pixelRect();
  return {r.z > 0 ? (p.x - r.x) / r.z : 0.0f, r.w > 0 ? (p.y - r.y) / r.w : 0.0f};
}

Ray Camera::screenPointToRay(glm::vec2 p) const { return viewportPointToRay(screenToViewportPoint(p)); }

glm::vec3 Camera::worldToViewportPoint(const glm::vec3& world) const {
  glm::vec4 clip = viewProjection() * glm::vec4(world, 1.0f);
  const Transform& t = object().transform();
  const float z = glm::dot(world - t.position(), t.forward());
  // In perspective w is 0 on the plane through the eye, where the division has no result; the
  // viewport's centre stands in.
  if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, z};
  // Behind a perspective camera w is negative and mirrors x and y, so callers should check the
  // sign of z first.
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x + 1.0f) * 0.5f, (1.0f - ndc.y) * 0.5f, z};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
  glm::vec3 v = worldToViewportPoint(world);
  glm::vec4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

}  // namespace eng
