// ParticleBurst: a one-shot burst of camera-facing sprites (stars, hearts,
// confetti, faces) from its object's position. play() emits `count` particles at
// once; each flies out with a random direction inside the cone around the
// object's up axis, falls with `gravity`, shrinks or grows from startSize to
// endSize and runs through colourOverLife, then dies after its lifetime. The
// simulation runs in the per-frame phase on scaled time (or real time if asked),
// so it advances headless too; the renderer draws a burst in one draw call.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace eng {

// Cells of the generated sprite atlas.
enum class ParticleSprite { Star, Heart, Confetti, Smile, Sad, Circle, Sparkle, Laugh };
inline constexpr int kParticleSpriteCount = 8;

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  glm::vec4 tint{1.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float rotation = 0.0f;  // radians, in the screen plane
  float spin = 0.0f;      // radians per second
};

class ParticleBurst : public Component {
 public:
  ParticleSprite sprite = ParticleSprite::Star;
  int count = 24;
  float lifeSeconds = 1.0f;        // how long each particle lives, seconds
  float lifetimeVariation = 0.3f;  // fraction: each particle lives lifeSeconds * (1 +- this)
  float speed = 3.0f;              // units per second
  float speedVariation = 0.4f;     // fraction
  float coneAngle = 60.0f;         // degrees around the object's up axis; 180: every way
  float startSize = 0.35f;         // world units
  float endSize = 0.1f;
  glm::vec3 gravity{0.0f, -6.0f, 0.0f};
  // Colours over the life of a particle, spaced evenly from birth to death
  // (linear between keys). Empty: white.
  std::vector<glm::vec4> colourOverLife{{1, 1, 1, 1}, {1, 1, 1, 0}};
  // Per-particle tints picked at random (confetti); empty: white.
  std::vector<glm::vec4> tints;
  float spinSpeed = 0.0f;  // up to this many radians per second, random sign
  bool playOnStart = false;
  bool useRealTime = false;  // run on unscaled time (effects over a paused game)
  std::uint32_t seed = 0;    // 0: a different seed for every burst

  void play();
  // Emits n particles from `origin` (world) instead of the object's position: a
  // trail emits a few each frame along a path. Within the reserved room it does
  // not allocate.
  void emitAt(const glm::vec3& origin, int n);
  void reserve(std::size_t particles) { particles_.reserve(particles); }
  void stop();  // removes every particle
  bool isPlaying() const { return !particles_.empty(); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Colour and size of a particle at its age (the renderer uses these).
  glm::vec4 colourAt(const Particle& p) const;
  float sizeAt(const Particle& p) const;

  // Advances the simulation by dt seconds (onFrame calls it; tests may too).
  void simulate(float dt);

 protected:
  void onStarted() override;
  void onFrame() override;

 private:
  std::vector<Particle> particles_;
  std::minstd_rand random_;
  bool seeded_ = false;
};

}  // namespace eng
