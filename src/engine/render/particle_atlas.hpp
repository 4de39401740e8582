// The sprite atlas of particle effects: one row of 64x64 cells, drawn by code
// (no image files), in the order of ParticleSprite.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/render/particle_burst.hpp"
#include "engine/render/texture.hpp"

namespace eng {

inline constexpr int kParticleCellSize = 64;

// The shared atlas texture (made when a renderer is installed, or on first use).
std::shared_ptr<Texture> particleAtlas();
// uv rectangle of a sprite: (u0, v0, u1, v1).
glm::vec4 particleSpriteUv(ParticleSprite sprite);

}  // namespace eng
