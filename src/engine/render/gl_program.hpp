// GlProgram: compiles and links one GLSL ES 3.00 program; the shader sources of
// the renderer's passes.
#pragma once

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
}  // namespace shaders

}  // namespace eng
