// GlProgram: compiles and links one GLSL ES 3.00 program; the shader sources of
// the renderer's passes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // False (with the compiler's log in a log line) when it does not compile or link.
  bool build(std::string_view name, const char* vertexSource, const char* fragmentSource);
  unsigned id() const { return id_; }
  int uniform(const char* name) const;

 private:
  unsigned id_ = 0;
  unsigned generation_ = 0;
};

namespace shaders {
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// The per-instance attributes of the lit and depth shaders: a tightly packed
// record of the model matrix (16 floats, locations 4-7), the normal matrix (9,
// locations 8-10) and the colour (4, location 11).
inline constexpr std::size_t kInstanceFloats = 16 + 9 + 4;
// Points the bound vertex array's instance attributes at `buffer`, starting at
// record `firstInstance`.
void bindInstanceAttributes(unsigned buffer, std::size_t firstInstance);
}  // namespace shaders

}  // namespace eng
