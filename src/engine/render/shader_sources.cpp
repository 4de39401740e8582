// GLSL ES 3.00 sources of the GL renderer's programs: lit surfaces with a PCF
// shadow lookup, the depth-only shadow pass, the screen-space outline hull,
// particles and the UI. Their uniforms are looked up in program_uniforms.cpp.
#include "engine/render/shader_sources.hpp"

namespace eng::shaders {

// Per-instance attributes (locations 4..11) carry what differs between the
// copies of one instanced draw: where each is and its colour. See
// kInstanceFloats (shader_sources.hpp) for the layout.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
layout(location = 11) in vec4 aColour;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
out vec4 vColour;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv;
  vShadow = uLightViewProjection * world;
  vColour = aColour;
  gl_Position = uViewProjection * world;
}
)";

const char* const kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
in vec4 vColour;
uniform sampler2D uTexture;
uniform float uHasTexture;
uniform float uUnlit;
uniform float uGloss;
uniform float uSpecular;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowStrength;
uniform float uShadowTexel;
out vec4 fragColour;

float shadowFactor(float ndotl) {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
  // The light's box is fitted to the casters; receivers beyond its far side (the
  // floor) compare as lying at the far side: shadowed wherever a caster is above.
  p.z = min(p.z, 1.0);
  float bias = max(0.004 * (1.0 - ndotl), 0.0008);
  // Four taps half a texel off centre; each is a bilinear 2x2 comparison, so
  // together they cover a 3x3 texel footprint at under half the lookups.
  float z = p.z - bias;
  vec2 o = vec2(0.5 * uShadowTexel);
  float lit = texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), z)) + texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), z)) + texture(uShadowMap, vec3(p.xy + o, z));
  return lit * 0.25;
}

void main() {
  vec4 base = vColour;
  if (uHasTexture > 0.5) base *= texture(uTexture, vUv);
  if (uUnlit > 0.5) {
    fragColour = base;
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndotl = max(dot(n, uToLight), 0.0);
  float lit = 1.0;
  if (uShadowOn > 0.5 && ndotl > 0.0) lit = mix(1.0 - uShadowStrength, 1.0, shadowFactor(ndotl));
  vec3 h = normalize(uToLight + normalize(uEye - vWorld));
  float shininess = mix(4.0, 256.0, clamp(uGloss, 0.0, 1.0));
  float spec = ndotl > 0.0 ? pow(max(dot(n, h), 0.0), shininess) * uSpecular : 0.0;
  vec3 colour = base.rgb * (uAmbient + uLightColour * ndotl * lit) + uLightColour * spec * lit;
  fragColour = vec4(colour, base.a);
}
)";

const char* const kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0); }
)";

const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The hull is pushed out along the smoothed normal by `uWidth` pixels in screen
// space, so the border keeps its width at any distance.
const char* const kOutlineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec3 aSmoothNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec2 uViewportSize;
uniform float uWidth;
void main() {
  vec4 clip = uViewProjection * uModel * vec4(aPosition, 1.0);
  vec3 n = normalize(uNormalMatrix * aSmoothNormal);
  vec2 dir = (uViewProjection * vec4(n, 0.0)).xy;
  float len = length(dir);
  if (len > 1e-6) dir /= len;
  clip.xy += dir * uWidth * 2.0 / uViewportSize * clip.w;
  gl_Position = clip;
}
)";

const char* const kOutlineFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour; }
)";

const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = aUv;
  vColour = aColour;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
  vec4 c = texture(uTexture, vUv) * vColour;
  if (c.a < 0.01) discard;
  fragColour = c;
}
)";

const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uScreen;
uniform float uFlipV;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = vec2(aUv.x, uFlipV > 0.5 ? 1.0 - aUv.y : aUv.y);
  vColour = aColour;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() { fragColour = texture(uTexture, vUv) * vColour; }
)";

}  // namespace eng::shaders
