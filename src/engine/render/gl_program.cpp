// Compiling and linking shader programs, with the compiler's log on failure; and
// the instance attributes of the instanced shaders.
#include "engine/render/gl_program.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/program_cache.hpp"
#include "engine/render/texture.hpp"

namespace eng {

namespace {
// Turns shader sources into a linked program and describes the per-instance vertex data. build
// tries ProgramCache first; on a miss it runs compile for each stage, links, and stores the result
// when caching is on. id_ is set only on success, so a first build that fails leaves it 0, which
// callers can test. Every step needs a current GL context.
GLuint compile(GLenum type, const char* src, std::string_view name) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed character, so an empty log still reads as a terminated string.
    std::vector<char> text(static_cast<std::size_t>(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, text.data());
    log::error("Renderer: shader '" + std::string(name) +
               (type == GL_VERTEX_SHADER ? "' (vertex)" : "' (fragment)") +
               " does not compile: " + std::string(text.data()));
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GlProgram::~GlProgram() {
  // A name is deleted only in the generation that made it, since a later context may use the same
  // number for another object.
  if (id_ != 0 && generation_ == gpu::generation() && gpu::available()) glDeleteProgram(id_);
}

bool GlProgram::build(std::string_view name, const char* vs, const char* fs) {
  // A binary this driver made from these very sources last time skips the compiler.
  const bool cached = !ProgramCache::folder().empty();
  const std::uint64_t key = cached ? ProgramCache::keyOf(ProgramCache::driver(), vs, fs) : 0;
  if (cached) {
    GLuint p = glCreateProgram();
    if (ProgramCache::load(p, name, key)) {
      id_ = p;
      generation_ = gpu::generation();
      return true;
    }
    // A program that failed to load is dropped, and linking below starts from a fresh one.
    glDeleteProgram(p);
  }
  GLuint v = compile(GL_VERTEX_SHADER, vs, name);
  GLuint f = v ? compile(GL_FRAGMENT_SHADER, fs, name) : 0;
  if (!v || !f) {
    // Only the vertex shader can be left over here: the fragment stage is not tried without it,
    // and compile deletes its own failures.
    if (v) glDeleteShader(v);
    return false;
  }
  GLuint p = glCreateProgram();
  // The hint takes effect at the next link, so it has to come before glLinkProgram.
  if (cached) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion and go with the program, which covers the
  // failure path below too.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[1024] = {0};
    glGetProgramInfoLog(p, sizeof text, nullptr, text);
    log::error("Renderer: shader program '" + std::string(name) + "' does not link: " + text);
    glDeleteProgram(p);
    return false;
  }
  id_ = p;
  generation_ = gpu::generation();
  ++ProgramCache::counts().compiled;
  if (cached) ProgramCache::store(p, name, key);
  return true;
}

// Gives -1 for a name the linked program does not use; glUniform calls ignore that location.
int GlProgram::uniform(const char* name) const { return glGetUniformLocation(id_, name); }

namespace shaders {

void bindInstanceAttributes(unsigned buffer, std::size_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
  // The starting record is reached by shifting the pointers, so a draw that begins at another
  // record must call this again.
  const std::size_t base = firstInstance * kInstanceFloats * sizeof(float);
  auto attribute = [&](GLuint location, GLint size, std::size_t firstFloat) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + firstFloat * sizeof(float)));
    glVertexAttribDivisor(location, 1);
  };
  // A matrix takes one location per column: column 2 of the model is location 6, from float 8.
  for (GLuint c = 0; c < 4; ++c) attribute(4 + c, 4, c * 4);
  for (GLuint c = 0; c < 3; ++c) attribute(8 + c, 3, 16 + c * 3);
  // Follows the 16 model and 9 normal matrix floats, so it starts at float 25 and the last pair at
  // 29.
  attribute(11, 4, 16 + 9);
  attribute(12, 2, 16 + 9 + 4);
}

}  // namespace shaders

}  // namespace eng
