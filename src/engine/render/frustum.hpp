// Frustum: the six planes of a view-projection, for skipping what a camera or the
// shadow map cannot show. Tests are conservative: "outside" is only said of
// what is surely outside.
#pragma once

#include <array>

#include <glm/glm.hpp>

namespace eng {

struct Frustum {
  // Inward-facing planes (xyz unit normal, w offset): a point p is inside when
  // dot(n, p) + w >= 0 for all six.
  std::array<glm::vec4, 6> planes{};

  // From a matrix that maps the view into clip space -w..w (GL's convention; a
  // 0..w depth range only makes the near plane looser).
  static Frustum of(const glm::mat4& viewProjection) {
    Frustum f;
    const glm::mat4 t = glm::transpose(viewProjection);  // rows of the matrix
    f.planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& p : f.planes) {
      const float length = glm::length(glm::vec3(p));
      p = length > 0.0f ? p / length : glm::vec4(0, 0, 0, 1);  // a degenerate plane excludes nothing
    }
    return f;
  }

  // True when the sphere lies wholly behind one of the planes.
  bool excludesSphere(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
    return false;
  }

  // True when the sphere, swept from `from` to `to`, stays wholly behind one of
  // the planes: nothing inside the swept volume comes into view.
  bool excludesSweptSphere(const glm::vec3& from, const glm::vec3& to, float radius) const {
    for (const glm::vec4& p : planes) {
      const glm::vec3 n(p);
      if (glm::dot(n, from) + p.w < -radius && glm::dot(n, to) + p.w < -radius) return true;
    }
    return false;
  }
};

}  // namespace eng
