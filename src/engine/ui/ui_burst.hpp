// UiBurst: a burst of confetti drawn as part of the UI, in its place among its
// siblings, so it can fly in front of a dimming layer that a 3D burst stays behind.
// Two cannons at the bottom corners of its rectangle shoot inward and up; the
// pieces fall, spin and fade. Units are canvas units; it runs on real time by
// default (a panel over a paused or slowed game still celebrates).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/graphic.hpp"

namespace eng {

class UiBurst : public Graphic {
 public:
  int count = 90;               // pieces per play, split between the two cannons
  float lifeSeconds = 2.2f;     // each piece lives lifeSeconds * (0.75 .. 1.25)
  float speed = 1500.0f;        // canvas units per second at the muzzle (+- 35 %)
  float spreadDegrees = 28.0f;  // around each cannon's aim
  float aimDegrees = 22.0f;     // each cannon's tilt from straight up toward the middle
  glm::vec2 gravity{0.0f, 1500.0f};
  float drag = 1.2f;  // velocity lost per second, as a share
  glm::vec2 pieceSize{22.0f, 34.0f};
  std::vector<glm::vec4> tints;  // empty: white
  bool playOnEnable = true;
  bool useRealTime = true;
  std::uint32_t seed = 0;  // 0: a different seed for every burst

  void play();
  bool isPlaying() const { return !pieces_.empty(); }
  std::size_t pieceCount() const { return pieces_.size(); }
  // Advances the pieces by dt seconds (onFrame calls it; tests may too).
  void simulate(float dt);

  void draw(UiDrawList& out, const UiRect& rect, glm::vec4 colour, const UiDrawContext& ctx) override;

 protected:
  // Room for two plays at once, made with the scene so a play allocates nothing.
  void onCreated() override {
    raycastTarget = false;
    pieces_.reserve(static_cast<std::size_t>(std::max(0, count)) * 2);
  }
  void onEnabled() override;
  void onFrame() override;

 private:
  struct Piece {
    glm::vec2 position{0.0f};  // canvas units from the rectangle's top left
    glm::vec2 velocity{0.0f};
    glm::vec4 tint{1.0f};
    float age = 0.0f, life = 1.0f, rotation = 0.0f, spin = 0.0f;
  };
  std::vector<Piece> pieces_;
  glm::vec2 area_{0.0f};  // the rectangle's size in canvas units at the last draw
  std::minstd_rand random_;
  bool seeded_ = false;
};

}  // namespace eng
