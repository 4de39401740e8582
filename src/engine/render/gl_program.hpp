// GlProgram: compiles and links one GLSL ES 3.00 program (the sources are in
// shader_sources.hpp); and the vertex-array side of the instance record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/render/shader_sources.hpp"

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
// Points the bound vertex array's instance attributes at `buffer`, records laid
// out as kInstanceFloats says, starting at record `firstInstance`.
void bindInstanceAttributes(unsigned buffer, std::size_t firstInstance);
}  // namespace shaders

}  // namespace eng
