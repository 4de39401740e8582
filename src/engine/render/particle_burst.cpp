// ParticleBurst simulation. Bursts use their own random generator so effects do
// not shift the engine's seeded sequence that game logic and replays rely on.
#include "engine/render/particle_burst.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"

namespace eng {

namespace {
// Emits particles and ages them until they die. play() and emitAt() append to particles_,
// onFrame() passes the frame's time to simulate(), which moves the particles and erases the
// expired ones, and colourAt() and sizeAt() work out the look from age over lifetime without
// storing it. Components without a seed of their own draw one from the sequence here, which
// carries on between calls.
std::uint32_t nextAutoSeed() {
  static std::uint32_t n = 0x9e3779b9u;
  n = n * 1664525u + 1013904223u;
  // Setting the low bit means 0 is never handed out.
  return n | 1u;
}
}  // namespace

void ParticleBurst::play() { emitAt(object().transform().position(), count); }

void ParticleBurst::emitAt(const glm::vec3& origin, int howMany) {
  // Seeded at the first emission only: later bursts continue the sequence and so differ, and
  // changing seed afterwards has no effect.
  if (!seeded_) {
    random_.seed(seed != 0 ? seed : nextAutoSeed());
    seeded_ = true;
  }
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const Transform& t = object().transform();
  const glm::vec3 up = t.up(), right = t.right(), fwd = t.forward();
  const float cone = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
  const int n = std::max(0, howMany);
  const std::size_t needed = particles_.size() + static_cast<std::size_t>(n);
  // Growing at least twofold keeps a trail of small emissions from reallocating each time: with 48
  // of 48 used, 3 more reserve 96, not 51.
  if (needed > particles_.capacity()) particles_.reserve(std::max(needed, 2 * particles_.capacity()));
  for (int i = 0; i < n; ++i) {
    // Uniform direction on the spherical cap of half-angle `cone` around up.
    const float cosTheta = 1.0f - unit(random_) * (1.0f - std::cos(cone));
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = unit(random_) * 2.0f * std::numbers::pi_v<float>;
    const glm::vec3 dir = up * cosTheta + (right * std::cos(phi) + fwd * std::sin(phi)) * sinTheta;
    Particle p;
    p.position = origin;
    p.velocity = dir * speed * (1.0f + speedVariation * (unit(random_) * 2.0f - 1.0f));
    // The minimum keeps age / lifetime from dividing by zero.
    p.lifetime = std::max(0.05f, lifeSeconds * (1.0f + lifetimeVariation * (unit(random_) * 2.0f - 1.0f)));
    if (!tints.empty())
      p.tint = tints[std::min(tints.size() - 1, static_cast<std::size_t>(unit(random_) * tints.size()))];
    p.rotation = unit(random_) * 2.0f * std::numbers::pi_v<float>;
    p.spin = spinSpeed * (unit(random_) * 2.0f - 1.0f);
    particles_.push_back(p);
  }
}

void ParticleBurst::stop() { particles_.clear(); }

glm::vec4 ParticleBurst::colourAt(const Particle& p) const {
  glm::vec4 c(1.0f);
  if (!colourOverLife.empty()) {
    const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    if (colourOverLife.size() == 1) {
      c = colourOverLife[0];
    } else {
      const float f = life * static_cast<float>(colourOverLife.size() - 1);
      // With three keys a life of 0.75 gives f = 1.5, halfway between keys 1 and 2. At life 1 the
      // cap keeps i + 1 on the last key.
      const auto i = std::min(static_cast<std::size_t>(f), colourOverLife.size() - 2);
      c = glm::mix(colourOverLife[i], colourOverLife[i + 1], f - static_cast<float>(i));
    }
  }
  return c * p.tint;
}

float ParticleBurst::sizeAt(const Particle& p) const {
  const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return startSize + (endSize - startSize) * life;
}

void ParticleBurst::simulate(float dt) {
  // A zero step, as on stopped scaled time, leaves the particles as they are.
  if (dt <= 0.0f || particles_.empty()) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

void ParticleBurst::onStarted() {
  // Room for a burst and a replay over its tail, set aside before play, so that
  // playing it on a placement allocates nothing.
  particles_.reserve(2 * static_cast<std::size_t>(std::max(0, count)));
  if (playOnStart) play();
}

void ParticleBurst::onFrame() {
  simulate(static_cast<float>(useRealTime ? time().unscaledDeltaTime : time().deltaTime));
}

}  // namespace eng
