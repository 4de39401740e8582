// Procedural particle sprites: each cell is shaded from a signed distance to a
// shape, with a one-pixel soft edge so sprites stay smooth when scaled.
#include "engine/render/particle_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace eng {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float circle(glm::vec2 p, float r) { return glm::length(p) - r; }

// Five-pointed star: distance in polar form, good enough for a sprite.
float star(glm::vec2 p) {
  float a = std::atan2(p.x, p.y);
  float seg = 2.0f * kPi / 5.0f;
  float f = std::fmod(a + seg * 10.0f, seg) / seg;  // 0..1 across one point
  float tip = std::abs(f - 0.5f) * 2.0f;            // 1 at the tips' sides, 0 mid
  float radius = 0.19f + (0.44f - 0.19f) * (1.0f - tip);
  return glm::length(p) - radius;
}

float heart(glm::vec2 p) {
  // Classic implicit heart, y up; scaled into the cell.
  p *= 2.6f;
  p.y = -p.y + 0.25f;
  float x = p.x, y = p.y;
  float v = std::pow(x * x + y * y - 1.0f, 3.0f) - x * x * y * y * y;
  return v * 0.25f;
}

float roundedRect(glm::vec2 p, glm::vec2 half, float r) {
  glm::vec2 q = glm::abs(p) - half + r;
  return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// Coverage from a distance in cell units (1 pixel is 1/64).
float cover(float d) { return std::clamp(0.5f - d * kParticleCellSize, 0.0f, 1.0f); }

glm::vec4 over(glm::vec4 dst, glm::vec3 colour, float a) {
  glm::vec3 rgb = glm::mix(glm::vec3(dst), colour, a);
  return {rgb, std::max(dst.a, a)};
}

// A yellow face; mouth: +1 smile, -1 frown, 2 open laugh.
glm::vec4 face(glm::vec2 p, int mouth) {
  glm::vec4 c(0);
  c = over(c, {1.0f, 0.82f, 0.2f}, cover(circle(p, 0.46f)));
  c = over(c, {0.35f, 0.2f, 0.05f}, cover(std::abs(circle(p, 0.44f)) - 0.02f));
  for (float ex : {-0.15f, 0.15f})
    c = over(c, {0.25f, 0.15f, 0.05f}, cover(circle(p - glm::vec2(ex, -0.12f), 0.06f)));
  if (mouth == 2) {
    glm::vec2 m = p - glm::vec2(0, 0.1f);
    float d = std::max(circle(m, 0.22f), -m.y);
    c = over(c, {0.45f, 0.1f, 0.1f}, cover(d));
  } else {
    glm::vec2 centre(0, mouth > 0 ? 0.0f : 0.34f);
    float ring = std::abs(circle(p - centre, 0.22f)) - 0.025f;
    float half = mouth > 0 ? -(p.y - 0.08f) : (p.y - 0.26f);
    c = over(c, {0.25f, 0.15f, 0.05f}, cover(std::max(ring, half)));
  }
  return c;
}

glm::vec4 shade(ParticleSprite s, glm::vec2 p) {
  switch (s) {
    case ParticleSprite::Star: {
      // A dark rim keeps a tinted star readable on snow, sand and sky alike.
      glm::vec4 c = over(glm::vec4(0), {0.22f, 0.14f, 0.04f}, cover(star(p)));
      return over(c, {1.0f, 1.0f, 1.0f}, cover(star(p) + 0.045f));
    }
    case ParticleSprite::Heart:
      return {1, 1, 1, cover(heart(p))};
    case ParticleSprite::Confetti:
      return {1, 1, 1, cover(roundedRect(p, {0.2f, 0.36f}, 0.04f))};
    case ParticleSprite::Smile:
      return face(p, 1);
    case ParticleSprite::Sad:
      return face(p, -1);
    case ParticleSprite::Circle: {
      float d = glm::length(p) / 0.48f;
      return {1, 1, 1, std::clamp(1.0f - d * d, 0.0f, 1.0f)};
    }
    case ParticleSprite::Sparkle: {
      float ax = std::abs(p.x), ay = std::abs(p.y);
      float d = std::min(ax * 6.0f + ay, ay * 6.0f + ax) - 0.46f;
      return {1, 1, 1, cover(d / 4.0f)};
    }
    case ParticleSprite::Laugh:
      return face(p, 2);
  }
  return {0, 0, 0, 0};
}

}  // namespace

glm::vec4 particleSpriteUv(ParticleSprite s) {
  const float w = 1.0f / kParticleSpriteCount;
  const float i = static_cast<float>(static_cast<int>(s));
  return {i * w, 0.0f, (i + 1) * w, 1.0f};
}

std::shared_ptr<Texture> particleAtlas() {
  static std::shared_ptr<Texture> atlas;
  if (atlas && !atlas->released()) return atlas;
  const int cell = kParticleCellSize, w = cell * kParticleSpriteCount;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * cell * 4);
  for (int k = 0; k < kParticleSpriteCount; ++k)
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x) {
        glm::vec2 p((x + 0.5f) / cell - 0.5f, (y + 0.5f) / cell - 0.5f);  // y down
        glm::vec4 c = glm::clamp(shade(static_cast<ParticleSprite>(k), p), 0.0f, 1.0f);
        std::uint8_t* o = &px[(static_cast<std::size_t>(y) * w + k * cell + x) * 4];
        for (int i = 0; i < 4; ++i) o[i] = static_cast<std::uint8_t>(std::lround(c[i] * 255.0f));
      }
  atlas = Texture::fromRgba(w, cell, px.data());
  return atlas;
}

}  // namespace eng
