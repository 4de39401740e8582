// CasterBatch: every shadow caster of one shadow-map redraw as a single depth-only
// draw. Their meshes are copied one after another into one vertex buffer, each
// vertex tagged with its caster's slot, and the casters' model matrices go into a
// small float texture the vertex shader reads by that slot. A redraw whose casters
// have the same meshes in the same order as the last one only refreshes the
// matrices: a swaying tree or a moved object costs no copy.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Mesh;

class CasterBatch {
 public:
  // More vertices than this (a scene of thousands of casters, whose list changes
  // as the view moves) are drawn per mesh instead: copying them would cost more
  // than the calls it saves.
  static constexpr std::size_t kMaxVertices = 1u << 17;
  static constexpr int kSlotsPerRow = 256;  // four texels (matrix columns) a slot

  struct Caster {
    Mesh* mesh;
    glm::mat4 model;
  };

  CasterBatch() = default;
  CasterBatch(const CasterBatch&) = delete;
  CasterBatch& operator=(const CasterBatch&) = delete;
  ~CasterBatch() { release(); }
  void release();  // GL context current

  // Whether `casters` can be one draw (their vertex count is within the limit).
  static bool fits(std::span<const Caster> casters);
  // Makes the buffers hold `casters` (copying the meshes only when their list
  // changed) and binds the vertex array and the matrices' texture on `unit`.
  // The index count to draw, 0 when nothing is to be drawn.
  int prepare(std::span<const Caster> casters, int unit);
  int geometryBuilds() const { return builds_; }  // times the meshes were copied

 private:
  struct Part {
    const Mesh* mesh;
    std::uint64_t stamp;
  };
  struct Vertex {
    glm::vec3 position;
    std::uint32_t slot;
  };
  void buildGeometry(std::span<const Caster> casters);

  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, models_ = 0;
  int modelRows_ = 0;  // rows the matrices' texture has room for
  int indexCount_ = 0;
  int builds_ = 0;
  std::vector<Part> parts_;  // what the buffers hold, in slot order
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<glm::mat4> modelData_;  // the matrices' texels, reused
};

}  // namespace eng
