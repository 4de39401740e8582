// The uniform locations of each of the GL renderer's shader programs, one struct
// per program, looked up once after it builds (names as in shader_sources.cpp).
#pragma once

#include "engine/render/gl_program.hpp"

namespace eng {

// A location of -1 is a uniform the driver dropped as unused; setting it does nothing.

struct LitUniforms {
  int viewProjection = -1, lightViewProjection = -1;
  int texture = -1, hasTexture = -1, unlit = -1;  // the look (gloss and specular are per instance)
  int toLight = -1, lightColour = -1, ambient = -1, eye = -1;
  int shadowMap = -1, shadowOn = -1, shadowStrength = -1, shadowTexel = -1, normalOffset = -1,
      shadowRadius = -1;
  int time = -1, waves = -1;
  int pointCount = -1, pointPosition = -1, pointColour = -1, pointRange = -1;
  int fogColour = -1, fog = -1;
  int instances = -1;  // BATCHED only: the MeshBatch's texture
  static LitUniforms lookUp(const GlProgram& lit);
};

struct SkyUniforms {
  int inverseViewProjection = -1, zenith = -1, horizon = -1, ground = -1;
  static SkyUniforms lookUp(const GlProgram& sky);
};

struct DepthUniforms {
  int lightViewProjection = -1;
  int models = -1;  // the batched casters' matrices (kDepthBatchVertex only)
  static DepthUniforms lookUp(const GlProgram& depth);
};

struct OutlineUniforms {
  int model = -1, normalMatrix = -1, viewProjection = -1, viewportSize = -1, width = -1, colour = -1;
  static OutlineUniforms lookUp(const GlProgram& outline);
};

struct ParticleUniforms {
  int viewProjection = -1, texture = -1;
  static ParticleUniforms lookUp(const GlProgram& particle);
};

struct UiUniforms {
  int screen = -1, flipV = -1, texture = -1, texture2 = -1;
  static UiUniforms lookUp(const GlProgram& ui);
};

}  // namespace eng
