// ShadowFit: the directional light's box for the shadow map, fitted to the part
// of the camera's view that has something in it. The box spans the view slice
// (up to the light's shadow distance) where it overlaps the receivers, reaches
// back towards the light for every caster over that area, and moves in whole
// texels, so shadows stay put while the camera turns or pans. Given the last
// frame's square, it stays put as long as that still covers the area; once the
// view leaves it, the new square can leave room around the view (within the
// receivers), so that a moving camera keeps one square for many frames.
#pragma once

#include <algorithm>
#include <array>

#include <glm/glm.hpp>

namespace eng {

class ShadowFit {
 public:
  // `lightDirection`: where the light shines to (need not be normalised).
  explicit ShadowFit(glm::vec3 lightDirection);

  // Corners of the part of the view to cover (camera near plane to the shadow distance).
  void addView(const std::array<glm::vec3, 8>& corners);
  // Boxes (local bounds and the model matrix) of what is drawn lit (receivers)
  // and of what casts.
  void addReceiver(const glm::mat4& model, glm::vec3 lo, glm::vec3 hi);
  void addCaster(const glm::mat4& model, glm::vec3 lo, glm::vec3 hi);

  // The square the box spans across the beam, in light space.
  struct Square {
    glm::vec2 centre{0.0f};
    float side = 0.0f;
    // Fitted with room around the view: the view was moving and may go anywhere
    // in it, so whatever casts a shadow into the square belongs in the map.
    bool roomy = false;
    bool operator==(const Square&) const = default;
  };
  // A square to keep (usually the last frame's) while it still covers what the
  // fit needs, with texels at most kMaxKeptTexels times a fresh fit's: the box
  // then stays where it is while the camera turns, so the map drawn for it can
  // be used again.
  void keep(const Square& previous) { keep_ = previous; }
  // When there is a square to keep but it no longer covers the view, the new one
  // reaches `fraction` of the view's width further on every side (never past the
  // receivers). 0: fitted tight, as without a kept square.
  void room(float fraction) { room_ = std::max(fraction, 0.0f); }
  static constexpr float kMaxKeptTexels = 2.0f;

  // False when there is no view or no receiver in it.
  bool fit(int mapSize);
  const Square& square() const { return square_; }
  const glm::mat4& viewProjection() const { return viewProjection_; }
  float texelWorld() const { return texel_; }  // world units a texel spans

  // The 8 corners of `camera`'s view between its near plane and `distance` in
  // front of it (capped at its far plane), from its view-projection matrix.
  static std::array<glm::vec3, 8> viewSlice(const glm::mat4& viewProjection, float nearClip, float farClip,
                                            float distance);

 private:
  struct Box {
    glm::vec3 lo{1e30f}, hi{-1e30f};
    bool empty() const { return lo.x > hi.x; }
    void add(glm::vec3 p) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  };
  Box toLight(const glm::mat4& model, glm::vec3 lo, glm::vec3 hi) const;

  glm::mat4 lightView_;
  Box view_, receivers_, casters_;
  // Caster boxes are kept to see which overlap the fitted area; a fixed number is
  // enough for the depth range (the rest widen it as a whole).
  static constexpr int kCasterBoxes = 256;
  std::array<Box, kCasterBoxes> casterBoxes_;
  int casterCount_ = 0;
  glm::mat4 viewProjection_{1.0f};
  float texel_ = 0.0f;
  Square keep_, square_;
  float room_ = 0.0f;
};

}  // namespace eng
