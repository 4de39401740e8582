// CasterBatch: the shadow casters' meshes in one vertex buffer, their matrices in
// a float texture (see caster_batch.hpp).
#include "engine/render/caster_batch.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "engine/render/mesh.hpp"

namespace eng {

// Keeps the casters' merged geometry in GL buffers and their matrices in a texture. prepare
// compares the new list with parts_ and calls buildGeometry only when a mesh, its stamp or the
// order differs; the matrices are uploaded on each non-empty call. A caster's index in the list is
// its slot in both, which ties vertices to their matrix. prepare does not check the vertex limit,
// so ask fits first.
void CasterBatch::release() {
  // vao_ answers for all four names, as prepare makes it before the texture. While it is 0 no GL
  // call is made, so releasing twice is harmless.
  if (vao_ != 0) {
    GLuint a = vao_, b[2] = {vbo_, ibo_}, t = models_;
    glDeleteVertexArrays(1, &a);
    glDeleteBuffers(2, b);
    glDeleteTextures(1, &t);
  }
  vao_ = vbo_ = ibo_ = models_ = 0;
  modelRows_ = 0;
  indexCount_ = 0;
  parts_.clear();
}

bool CasterBatch::fits(std::span<const Caster> casters) {
  std::size_t vertices = 0;
  for (const Caster& c : casters) vertices += c.mesh->vertices.size();
  return vertices <= kMaxVertices;
}

void CasterBatch::buildGeometry(std::span<const Caster> casters) {
  // Triangles in caster order, each mesh's in its own order: the depth they leave
  // is the same as drawing the meshes one call each.
  vertices_.clear();
  indices_.clear();
  parts_.clear();
  for (std::size_t slot = 0; slot < casters.size(); ++slot) {
    const Mesh& m = *casters[slot].mesh;
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (const MeshVertex& v : m.vertices)
      vertices_.push_back({v.position, static_cast<std::uint32_t>(slot)});
    // Indices count from their own mesh's first vertex: after a mesh of 24 vertices, the next
    // one's index 0 becomes 24.
    for (std::uint32_t i : m.indices) indices_.push_back(base + i);
    parts_.push_back({&m, m.contentStamp()});
  }
  if (vao_ == 0) {
    GLuint b[2] = {0, 0};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(2, b);
    vbo_ = b[0];
    ibo_ = b[1];
  }
  // Bound before the index buffer, because the vertex array records that binding as well as the
  // attributes.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
               indices_.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribIPointer(1, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(offsetof(Vertex, slot)));
  indexCount_ = static_cast<int>(indices_.size());
  ++builds_;
}

int CasterBatch::prepare(std::span<const Caster> casters, int unit) {
  if (casters.empty()) return 0;
  bool same = parts_.size() == casters.size() && vao_ != 0;
  for (std::size_t k = 0; same && k < casters.size(); ++k)
    same = parts_[k].mesh == casters[k].mesh && parts_[k].stamp == casters[k].mesh->contentStamp();
  if (same) {
    glBindVertexArray(vao_);
  } else {
    buildGeometry(casters);
  }

  // Rounds up: 256 casters fill one row, 257 need two.
  const int rows = static_cast<int>((casters.size() + kSlotsPerRow - 1) / kSlotsPerRow);
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  if (models_ == 0) glGenTextures(1, &models_);
  glBindTexture(GL_TEXTURE_2D, models_);
  if (rows > modelRows_) {
    // At least doubles, so a slowly growing list seldom reallocates: going from 2 rows to 3 makes
    // 4.
    modelRows_ = std::max(rows, 2 * modelRows_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 4 * kSlotsPerRow, modelRows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    // Read with texelFetch only; float textures filter nearest.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  // Whole rows: the last one padded with what the buffer held, never read.
  modelData_.resize(static_cast<std::size_t>(rows) * kSlotsPerRow);
  // Slot 300 lands in row 1 from texel 176, that is 4 * (300 - 256).
  for (std::size_t k = 0; k < casters.size(); ++k) modelData_[k] = casters[k].model;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4 * kSlotsPerRow, rows, GL_RGBA, GL_FLOAT, modelData_.data());
  // GlRenderer's bindTexture0 binds to whichever unit is active, so unit 0 is selected again.
  glActiveTexture(GL_TEXTURE0);
  return indexCount_;
}

}  // namespace eng
