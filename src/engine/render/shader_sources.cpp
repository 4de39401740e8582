// GLSL ES 3.00 sources of the GL renderer's programs: lit surfaces (directional
// light with a filtered shadow lookup, point lights, fog, moving water), the sky,
// the depth-only shadow pass, the screen-space outline hull, particles and the UI. Their uniforms are looked
// up in program_uniforms.cpp.
#include "engine/render/shader_sources.hpp"

namespace eng::shaders {

// The lit program is built twice: as it is, and with WATER defined (after the
// version line) for materials with waves, so only water pays for their motion.
// Leaner copies, with NO_LAMPS and/or NO_FOG defined, are for passes that no
// point light or no fog reaches: a CPU rasterizer pays for a loop even when it
// runs no time, and for the fog's distance on every pixel.
// Per-instance attributes (locations 4..12) carry what differs between the
// copies of one instanced draw: where each is, its colour and its highlight
// (gloss, specular), so objects of one mesh in different colours and shines
// share a call. See
// kInstanceFloats (shader_sources.hpp) for the layout.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef BATCHED
// Several meshes in one call (MeshBatch): each vertex names its draw's slot, and
// the slot's nine texels of uInstances hold what the attributes below hold in an
// instanced draw: model (4), normal matrix (3, xyz), colour, highlight (xy).
layout(location = 13) in uint aSlot;
uniform highp sampler2D uInstances;
#else
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
layout(location = 11) in vec4 aColour;
layout(location = 12) in vec2 aHighlight;
#endif
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalOffset;
uniform float uTime;
uniform float uWaves;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
out vec4 vColour;
flat out vec2 vHighlight;
void main() {
#ifdef BATCHED
  ivec2 at = ivec2(int(aSlot % 112u) * 9, int(aSlot / 112u));
  mat4 aModel = mat4(texelFetch(uInstances, at, 0), texelFetch(uInstances, at + ivec2(1, 0), 0),
                     texelFetch(uInstances, at + ivec2(2, 0), 0), texelFetch(uInstances, at + ivec2(3, 0), 0));
  mat3 aNormalMatrix = mat3(texelFetch(uInstances, at + ivec2(4, 0), 0).xyz,
                            texelFetch(uInstances, at + ivec2(5, 0), 0).xyz,
                            texelFetch(uInstances, at + ivec2(6, 0), 0).xyz);
  vec4 aColour = texelFetch(uInstances, at + ivec2(7, 0), 0);
  vec2 aHighlight = texelFetch(uInstances, at + ivec2(8, 0), 0).xy;
#endif
  vec4 world = aModel * vec4(aPosition, 1.0);
  vec3 n = normalize(aNormalMatrix * aNormal);
#ifdef WATER
  {
    // Two crossing swells; the normal follows their slope. Their rates repeat
    // together every 20 pi seconds, where the renderer wraps uTime.
    float a1 = world.x * 0.55 + world.z * 0.25 + uTime * 1.3;
    float a2 = world.z * 0.7 - world.x * 0.2 + uTime * 0.9;
    world.y += uWaves * 0.5 * (sin(a1) + 0.6 * sin(a2));
    float dx = uWaves * 0.5 * (0.55 * cos(a1) - 0.12 * cos(a2));
    float dz = uWaves * 0.5 * (0.25 * cos(a1) + 0.42 * cos(a2));
    n = normalize(vec3(-dx, 1.0, -dz));
  }
#endif
  vWorld = world.xyz;
  vNormal = n;
  vUv = aUv;
  // Looked up a little off the surface, along its normal: a lit face never meets
  // its own depth in the map (no acne), and contact shadows stay attached.
  vShadow = uLightViewProjection * vec4(world.xyz + n * uNormalOffset, 1.0);
  vColour = aColour;
  vHighlight = aHighlight;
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
flat in vec2 vHighlight;  // gloss, specular
uniform sampler2D uTexture;
uniform float uHasTexture;
uniform float uUnlit;
uniform float uTime;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uShadowRadius;  // of the softening, in map coordinates
uniform int uPointCount;
uniform vec3 uPointPosition[8];
uniform vec3 uPointColour[8];
uniform float uPointRange[8];
uniform vec3 uFogColour;
uniform vec2 uFog;  // start, end; end 0: none
out vec4 fragColour;

float shadowFactor(float ndotl) {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
  // Receivers beyond the light box's far side compare as lying at the far side:
  // shadowed wherever a caster is above.
  p.z = min(p.z, 1.0);
  float z = p.z - max(0.0015 * (1.0 - ndotl), 0.0004);
  // Bilinear 2x2 comparisons on a rotated grid over a disc of the light's
  // softness: the edge fades over it instead of stepping from texel to texel.
  // A CPU rasterizer runs every tap on every pixel, so they are few.
  float r = max(uShadowRadius, uShadowTexel);
  vec2 a = vec2(0.25, 0.75) * r, b = vec2(0.75, -0.25) * r;
  // The map has one level: an explicit level 0 spares the rasterizer the
  // derivatives it would take to pick one.
  float lit = textureLod(uShadowMap, vec3(p.xy + a, z), 0.0) + textureLod(uShadowMap, vec3(p.xy - a, z), 0.0) +
              textureLod(uShadowMap, vec3(p.xy + b, z), 0.0) + textureLod(uShadowMap, vec3(p.xy - b, z), 0.0);
  return lit * 0.25;
}

void main() {
  vec4 base = vColour;
  if (uHasTexture > 0.5) base *= texture(uTexture, vUv);
#ifdef NO_FOG
  const float fog = 0.0;
#else
  float fog = uFog.y > 0.0 ? clamp((length(uEye - vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) : 0.0;
#endif
  if (uUnlit > 0.5) {
    fragColour = vec4(mix(base.rgb, uFogColour, fog), base.a);
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
#ifdef WATER
  {
    // Small ripples drifting over the swell, for glints that move.
    vec2 q = vWorld.xz * 2.3;
    n = normalize(n + 0.12 * vec3(sin(q.x + uTime * 2.0) + sin(q.y * 1.3 - uTime * 1.6), 0.0,
                                  cos(q.y - uTime * 1.8) + cos(q.x * 0.7 + q.y * 0.6 + uTime * 1.1)));
  }
#endif
  vec3 toEye = normalize(uEye - vWorld);
  float ndotl = max(dot(n, uToLight), 0.0);
  float lit = 1.0;
  if (uShadowOn > 0.5 && ndotl > 0.0) lit = mix(1.0 - uShadowStrength, 1.0, shadowFactor(ndotl));
  vec3 h = normalize(uToLight + toEye);
  float shininess = mix(4.0, 256.0, clamp(vHighlight.x, 0.0, 1.0));
  float spec = ndotl > 0.0 ? pow(max(dot(n, h), 0.0), shininess) * vHighlight.y : 0.0;
  vec3 diffuse = uAmbient + uLightColour * ndotl * lit;
  vec3 highlight = uLightColour * spec * lit;
  // The bound is the uniform itself, not 8 with an early break: a CPU rasterizer
  // unrolls a constant-bound loop and runs every copy under a mask, so a scene
  // without lamps would pay for all eight.
#ifndef NO_LAMPS
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPosition[i] - vWorld;
    float dist = length(d);
    // Smooth to zero at the range, so a lamp's pool has no rim.
    float k = clamp(1.0 - (dist * dist) / (uPointRange[i] * uPointRange[i]), 0.0, 1.0);
    k *= k;
    vec3 l = d / max(dist, 1e-4);
    float nl = max(dot(n, l), 0.0);
    diffuse += uPointColour[i] * nl * k;
    if (nl > 0.0) highlight += uPointColour[i] * pow(max(dot(n, normalize(l + toEye)), 0.0), shininess) * vHighlight.y * k;
  }
#endif
  vec3 colour = base.rgb * diffuse + highlight;
  fragColour = vec4(mix(colour, uFogColour, fog), base.a);
}
)";

// The sky behind a camera that clears to it: one triangle over the viewport; each
// pixel's view direction picks its colour between the horizon and the zenith (or
// the ground colour below the horizon).
const char* const kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColour;
void main() {
  vec4 a = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.55)) : mix(uHorizon, uGround, smoothstep(0.0, 0.3, -dir.y));
  fragColour = vec4(c, 1.0);
}
)";

const char* const kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0); }
)";

// The shadow pass's casters in one draw (CasterBatch): the meshes share one vertex
// buffer, each vertex names its caster's slot, and the slot's model matrix is four
// texels of uModels (256 slots a row). The sum is the one above, so the depth is too.
const char* const kDepthBatchVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in uint aSlot;
uniform mat4 uLightViewProjection;
uniform highp sampler2D uModels;
void main() {
  ivec2 at = ivec2(int(aSlot % 256u) * 4, int(aSlot / 256u));
  mat4 model = mat4(texelFetch(uModels, at, 0), texelFetch(uModels, at + ivec2(1, 0), 0),
                    texelFetch(uModels, at + ivec2(2, 0), 0), texelFetch(uModels, at + ivec2(3, 0), 0));
  gl_Position = uLightViewProjection * model * vec4(aPosition, 1.0);
}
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
layout(location = 3) in float aPage;
uniform vec2 uScreen;
uniform float uFlipV;
out vec2 vUv;
out vec4 vColour;
flat out float vPage;
void main() {
  vUv = vec2(aUv.x, uFlipV > 0.5 ? 1.0 - aUv.y : aUv.y);
  vColour = aColour;
  vPage = aPage;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
flat in float vPage;  // 1: the batch's second texture (UiDrawList page sharing)
uniform sampler2D uTexture;
uniform sampler2D uTexture2;
out vec4 fragColour;
// The UI's textures have no mip levels and one filter both ways, so the lookup
// needs no derivatives and may sit under the choice.
void main() { fragColour = (vPage > 0.5 ? texture(uTexture2, vUv) : texture(uTexture, vUv)) * vColour; }
)";

}  // namespace eng::shaders
