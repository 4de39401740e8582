// The GLSL sources of the GL renderer's programs (text in shader_sources.cpp), and
// the per-instance record their instanced vertex shaders read.
#pragma once

#include <cstddef>

namespace eng::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthBatchVertex;
extern const char* const kDepthFragment;
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// The per-instance attributes of the lit and depth shaders: a tightly packed
// record of the model matrix (16 floats, locations 4-7), the normal matrix (9,
// locations 8-10), the colour (4, location 11) and the highlight: gloss and
// specular (2, location 12).
inline constexpr std::size_t kInstanceFloats = 16 + 9 + 4 + 2;

}  // namespace eng::shaders
