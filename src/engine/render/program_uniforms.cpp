// Looks up the uniforms of the GL renderer's programs by their GLSL names.
#include "engine/render/program_uniforms.hpp"

namespace eng {

// Asks the linked program for each location by its GLSL name, so renaming a uniform in the shader
// means changing the string here too; the compiler cannot notice a mismatch. The locations hold
// for the program passed in, as it is linked now: after a relink, or for another variant, lookUp
// must run again.
LitUniforms LitUniforms::lookUp(const GlProgram& p) {
  LitUniforms u;
  u.viewProjection = p.uniform("uViewProjection");
  u.lightViewProjection = p.uniform("uLightViewProjection");
  u.texture = p.uniform("uTexture");
  u.hasTexture = p.uniform("uHasTexture");
  u.unlit = p.uniform("uUnlit");
  u.toLight = p.uniform("uToLight");
  u.lightColour = p.uniform("uLightColour");
  u.ambient = p.uniform("uAmbient");
  u.eye = p.uniform("uEye");
  u.shadowMap = p.uniform("uShadowMap");
  u.shadowOn = p.uniform("uShadowOn");
  u.shadowStrength = p.uniform("uShadowStrength");
  u.shadowTexel = p.uniform("uShadowTexel");
  u.normalOffset = p.uniform("uNormalOffset");
  u.shadowRadius = p.uniform("uShadowRadius");
  u.time = p.uniform("uTime");
  u.waves = p.uniform("uWaves");
  u.pointCount = p.uniform("uPointCount");
  u.pointPosition = p.uniform("uPointPosition");
  u.pointColour = p.uniform("uPointColour");
  u.pointRange = p.uniform("uPointRange");
  u.fogColour = p.uniform("uFogColour");
  u.fog = p.uniform("uFog");
  u.instances = p.uniform("uInstances");
  return u;
}

// A name that is misspelt here looks the same as a uniform the driver dropped: the member is -1
// and setting it has no effect.
SkyUniforms SkyUniforms::lookUp(const GlProgram& p) {
  SkyUniforms u;
  u.inverseViewProjection = p.uniform("uInverseViewProjection");
  u.zenith = p.uniform("uZenith");
  u.horizon = p.uniform("uHorizon");
  u.ground = p.uniform("uGround");
  return u;
}

// uLightViewProjection is also a uniform of the lit program, but its location there means nothing
// here, so each struct looks up its own.
DepthUniforms DepthUniforms::lookUp(const GlProgram& p) {
  DepthUniforms u;
  u.lightViewProjection = p.uniform("uLightViewProjection");
  u.models = p.uniform("uModels");
  return u;
}

// A new uniform needs both a member in the struct and a line here; without the line the member
// keeps its default of -1.
OutlineUniforms OutlineUniforms::lookUp(const GlProgram& p) {
  OutlineUniforms u;
  u.model = p.uniform("uModel");
  u.normalMatrix = p.uniform("uNormalMatrix");
  u.viewProjection = p.uniform("uViewProjection");
  u.viewportSize = p.uniform("uViewportSize");
  u.width = p.uniform("uWidth");
  u.colour = p.uniform("uColour");
  return u;
}

ParticleUniforms ParticleUniforms::lookUp(const GlProgram& p) {
  ParticleUniforms u;
  u.viewProjection = p.uniform("uViewProjection");
  u.texture = p.uniform("uTexture");
  return u;
}

// The two textures have separate sampler uniforms, so each can be pointed at its own texture unit.
UiUniforms UiUniforms::lookUp(const GlProgram& p) {
  UiUniforms u;
  u.screen = p.uniform("uScreen");
  u.flipV = p.uniform("uFlipV");
  u.texture = p.uniform("uTexture");
  u.texture2 = p.uniform("uTexture2");
  return u;
}

}  // namespace eng
