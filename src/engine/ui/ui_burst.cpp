// UiBurst: the two-cannon emission, the simulation and the rotated quads.
#include "engine/ui/ui_burst.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/particle_atlas.hpp"

namespace eng {

namespace {
// Simulates a confetti burst on the CPU and emits it as textured triangles. play() appends pieces
// to pieces_, simulate() moves them and drops the expired ones, and draw() turns the survivors
// into quads. draw() also records the rectangle's size in area_, which the next play() uses to
// place its cannons.
std::uint32_t nextSeed() {
  static std::uint32_t n = 0x2545f491u;
  n = n * 1664525u + 1013904223u;
  return n | 1u;
}
}  // namespace

void UiBurst::play() {
  // Seeded once per component: later plays continue the sequence, so they differ from the first
  // even with a fixed seed.
  if (!seeded_) {
    random_.seed(seed != 0 ? seed : nextSeed());
    seeded_ = true;
  }
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const int n = std::max(0, count);
  if (pieces_.capacity() < pieces_.size() + static_cast<std::size_t>(n))
    pieces_.reserve(pieces_.size() + static_cast<std::size_t>(n));
  // Before the first draw the size is unknown: a reference screen's worth.
  const glm::vec2 area = area_.x > 0.0f ? area_ : glm::vec2(1920.0f, 1080.0f);
  for (int i = 0; i < n; ++i) {
    const bool left = (i % 2) == 0;
    const float side = left ? 1.0f : -1.0f;  // the left cannon aims right of straight up
    // Measured from straight up, positive to the right. The defaults give -6 to 50 degrees on the
    // left, mirrored on the right.
    const float angle = glm::radians(aimDegrees * side + spreadDegrees * (unit(random_) * 2.0f - 1.0f));
    Piece p;
    p.position = glm::vec2(left ? area.x * 0.06f : area.x * 0.94f, area.y * 1.02f);
    p.velocity = glm::vec2(std::sin(angle), -std::cos(angle)) * speed * (0.65f + 0.7f * unit(random_));
    p.life = lifeSeconds * (0.75f + 0.5f * unit(random_));
    p.rotation = unit(random_) * 6.2831853f;
    p.spin = (unit(random_) * 2.0f - 1.0f) * 9.0f;
    // The clamp covers a product that rounds up to tints.size().
    if (!tints.empty())
      p.tint = tints[std::min(tints.size() - 1, static_cast<std::size_t>(unit(random_) * tints.size()))];
    pieces_.push_back(p);
  }
}

void UiBurst::simulate(float dt) {
  if (dt <= 0.0f || pieces_.empty()) return;
  // Clamped because a dt above 1 / drag (0.83 s at 1.2) would otherwise reverse the velocity.
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  for (Piece& p : pieces_) {
    p.age += dt;
    p.velocity = p.velocity * keep + gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  // Erasing keeps the vector's capacity, so the reserved room serves later plays.
  std::erase_if(pieces_, [](const Piece& p) { return p.age >= p.life; });
}

void UiBurst::onEnabled() {
  if (playOnEnable) play();
}

void UiBurst::onFrame() {
  simulate(static_cast<float>(useRealTime ? time().unscaledDeltaTime : time().deltaTime));
}

void UiBurst::draw(UiDrawList& out, const UiRect& rect, glm::vec4 colour, const UiDrawContext& ctx) {
  const float scale = ctx.scale > 0.0f ? ctx.scale : 1.0f;
  // Stored before the empty check, so an idle burst already knows its size when play() comes.
  area_ = glm::vec2(rect.width, rect.height) / scale;
  if (pieces_.empty()) return;
  const glm::vec4 uv = particleSpriteUv(ParticleSprite::Confetti);
  const auto atlas = particleAtlas();
  for (const Piece& p : pieces_) {
    // Full opacity until the last 0.4 s, then linear: 0.2 s left gives 0.5.
    const float fade = std::clamp((p.life - p.age) / 0.4f, 0.0f, 1.0f);
    const glm::u8vec4 c = toBytes(colour * p.tint * glm::vec4(1, 1, 1, fade));
    const glm::vec2 centre = glm::vec2(rect.x, rect.y) + p.position * scale;
    // The piece turns in the screen plane and tumbles: its width swings with the spin.
    const glm::vec2 half =
        pieceSize * 0.5f * scale * glm::vec2(std::abs(std::cos(p.rotation * 0.7f)) + 0.2f, 1.0f);
    const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
    // Perpendicular half-axes of the turned quad; its corners are centre ± ax ± ay.
    const glm::vec2 ax(cs * half.x, sn * half.x), ay(-sn * half.y, cs * half.y);
    const std::array<UiVertex, 6> v{{{centre - ax - ay, {uv.x, uv.y}, c},
                                     {centre + ax - ay, {uv.z, uv.y}, c},
                                     {centre + ax + ay, {uv.z, uv.w}, c},
                                     {centre - ax - ay, {uv.x, uv.y}, c},
                                     {centre + ax + ay, {uv.z, uv.w}, c},
                                     {centre - ax + ay, {uv.x, uv.w}, c}}};
    out.addTriangles(v, atlas, ctx.clip);
  }
}

}  // namespace eng
