// Fitting the directional light's shadow box to the camera's view (shadow_fit.hpp).
#include "engine/render/shadow_fit.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

ShadowFit::ShadowFit(glm::vec3 dir) {
  dir = glm::dot(dir, dir) > 0 ? glm::normalize(dir) : glm::vec3(0, -1, 0);
  const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // A rotation only (eye at the origin): light space x, y across the beam, -z along it.
  lightView_ = glm::lookAt(glm::vec3(0), dir, up);
}

ShadowFit::Box ShadowFit::toLight(const glm::mat4& model, glm::vec3 lo, glm::vec3 hi) const {
  Box b;
  const glm::mat4 m = lightView_ * model;
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    b.add(glm::vec3(m * glm::vec4(p, 1.0f)));
  }
  return b;
}

void ShadowFit::addView(const std::array<glm::vec3, 8>& corners) {
  for (const glm::vec3& c : corners) view_.add(glm::vec3(lightView_ * glm::vec4(c, 1.0f)));
}

void ShadowFit::addReceiver(const glm::mat4& model, glm::vec3 lo, glm::vec3 hi) {
  const Box b = toLight(model, lo, hi);
  receivers_.add(b.lo);
  receivers_.add(b.hi);
}

void ShadowFit::addCaster(const glm::mat4& model, glm::vec3 lo, glm::vec3 hi) {
  const Box b = toLight(model, lo, hi);
  casters_.add(b.lo);
  casters_.add(b.hi);
  if (casterCount_ < kCasterBoxes) casterBoxes_[static_cast<std::size_t>(casterCount_++)] = b;
}

bool ShadowFit::fit(int mapSize) {
  if (view_.empty() || receivers_.empty() || mapSize <= 0) return false;
  // Across the beam: the view where it has receivers under it.
  glm::vec2 lo = glm::max(glm::vec2(view_.lo), glm::vec2(receivers_.lo));
  glm::vec2 hi = glm::min(glm::vec2(view_.hi), glm::vec2(receivers_.hi));
  if (lo.x >= hi.x || lo.y >= hi.y) return false;
  // Square texels; the side grows in steps of a sixteenth of a power of two so
  // that small view changes keep the texel size (and the shadows' edges) still.
  const auto stepped = [](float side) {
    side = std::max(side, 0.5f);
    const float step = std::exp2(std::ceil(std::log2(side))) / 16.0f;
    return std::ceil(side / step) * step;
  };
  const float tight = stepped(std::max(hi.x - lo.x, hi.y - lo.y));
  const glm::vec2 keptLo = keep_.centre - keep_.side * 0.5f, keptHi = keep_.centre + keep_.side * 0.5f;
  if (keep_.side > 0 && keep_.side <= kMaxKeptTexels * tight && keptLo.x <= lo.x && keptLo.y <= lo.y &&
      keptHi.x >= hi.x && keptHi.y >= hi.y) {
    square_ = keep_;
  } else {
    square_ = {};
    if (keep_.side > 0 && room_ > 0) {
      // The view has left the last square: it is moving, so give it room to move
      // on, where there is something to receive a shadow.
      const float reach = room_ * std::max(hi.x - lo.x, hi.y - lo.y);
      lo = glm::max(lo - reach, glm::vec2(receivers_.lo));
      hi = glm::min(hi + reach, glm::vec2(receivers_.hi));
      square_.roomy = true;
    }
    square_.side = square_.roomy ? stepped(std::max(hi.x - lo.x, hi.y - lo.y)) : tight;
    // The centre moves in whole texels.
    const float texel = square_.side / static_cast<float>(mapSize);
    square_.centre = glm::floor((lo + hi) * 0.5f / texel) * texel;
  }
  const float side = square_.side;
  const glm::vec2 centre = square_.centre;
  texel_ = side / static_cast<float>(mapSize);
  const glm::vec2 a = centre - side * 0.5f, b = centre + side * 0.5f;

  // Along the beam (light space looks down -z: depth is -z). Far: the deepest
  // receiver over the area; near: the nearest caster over it, or the receivers'.
  float nearDepth = -receivers_.hi.z, farDepth = -receivers_.lo.z;
  const bool allCasters = casterCount_ == kCasterBoxes;
  if (allCasters && !casters_.empty()) nearDepth = std::min(nearDepth, -casters_.hi.z);
  for (int i = 0; i < casterCount_ && !allCasters; ++i) {
    const Box& c = casterBoxes_[static_cast<std::size_t>(i)];
    if (c.hi.x < a.x || c.lo.x > b.x || c.hi.y < a.y || c.lo.y > b.y) continue;
    nearDepth = std::min(nearDepth, -c.hi.z);
  }
  const float margin = std::max(0.05f * (farDepth - nearDepth), 0.1f);
  const glm::mat4 proj = glm::ortho(a.x, b.x, a.y, b.y, nearDepth - margin, farDepth + margin);
  viewProjection_ = proj * lightView_;
  return true;
}

std::array<glm::vec3, 8> ShadowFit::viewSlice(const glm::mat4& viewProjection, float nearClip, float farClip,
                                              float distance) {
  const glm::mat4 inv = glm::inverse(viewProjection);
  const float span = farClip - nearClip;
  const float t = span > 0 ? std::clamp((distance - nearClip) / span, 0.0f, 1.0f) : 1.0f;
  std::array<glm::vec3, 8> out;
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f);
    glm::vec4 n = inv * glm::vec4(ndc, -1.0f, 1.0f), f = inv * glm::vec4(ndc, 1.0f, 1.0f);
    const glm::vec3 pn = glm::vec3(n) / n.w, pf = glm::vec3(f) / f.w;
    out[static_cast<std::size_t>(i)] = pn;
    // View depth is linear along each edge of the frustum.
    out[static_cast<std::size_t>(i + 4)] = pn + (pf - pn) * t;
  }
  return out;
}

}  // namespace eng
