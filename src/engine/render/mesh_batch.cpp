// MeshBatch: several meshes in one vertex buffer, what differs per draw in a
// float texture (see mesh_batch.hpp).
#include "engine/render/mesh_batch.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "engine/render/mesh.hpp"

namespace eng {

// Packs a list of meshes into one vertex buffer and one index buffer, with the values that differ
// per draw in a float texture. Each vertex carries its mesh's place in the list, the slot.
// Preparing a list rebuilds the geometry only when the list or a mesh's stamp has changed, but
// uploads the texels every time, and leaves the vertex array and texture bound for the draw.
// Building, preparing and releasing need the GL context current.
void MeshBatch::release() {
  if (vao_ != 0) {
    GLuint a = vao_, b[2] = {vbo_, ibo_};
    glDeleteVertexArrays(1, &a);
    glDeleteBuffers(2, b);
  }
  if (texture_ != 0) {
    GLuint t = texture_;
    glDeleteTextures(1, &t);
  }
  vao_ = vbo_ = ibo_ = texture_ = 0;
  // With zero rows on record, the next prepare allocates storage for its new texture before
  // writing to it.
  textureRows_ = 0;
  indexCount_ = 0;
  parts_.clear();
}

bool MeshBatch::fits(std::span<Mesh* const> meshes) {
  std::size_t vertices = 0;
  for (const Mesh* m : meshes) vertices += m->vertices.size();
  return vertices <= kMaxVertices;
}

// Order counts, since a mesh's place in the list is baked into its vertices as the slot. The kept
// pointer is only compared, never followed; the stamp tells apart an edited mesh or a new one at a
// reused address.
bool MeshBatch::same(const std::vector<Part>& parts, std::span<Mesh* const> meshes) {
  if (parts.size() != meshes.size()) return false;
  for (std::size_t k = 0; k < meshes.size(); ++k)
    if (parts[k].mesh != meshes[k] || parts[k].stamp != meshes[k]->contentStamp()) return false;
  return true;
}

// A large list gets false the first time and true when asked again unchanged, so one that differs
// on every call does not cause a big rebuild each time.
bool MeshBatch::worthPreparing(std::span<Mesh* const> meshes) {
  if (vao_ != 0 && same(parts_, meshes)) return true;
  if (same(lastAsked_, meshes)) return true;
  lastAsked_.clear();
  for (const Mesh* m : meshes) lastAsked_.push_back({m, m->contentStamp()});
  std::size_t vertices = 0;
  for (const Mesh* m : meshes) vertices += m->vertices.size();
  return vertices <= kQuickVertices;
}

void MeshBatch::buildGeometry(std::span<Mesh* const> meshes) {
  // A vertex: its floats, then the slot as the bits of one more.
  const bool lit = layout_ == Layout::Lit;
  const std::size_t floats = lit ? 3 + 3 + 2 + 1 : 3 + 1;
  vertices_.clear();
  indices_.clear();
  parts_.clear();
  std::uint32_t base = 0;
  for (std::size_t slot = 0; slot < meshes.size(); ++slot) {
    const Mesh& m = *meshes[slot];
    const auto s = static_cast<std::uint32_t>(slot);
    float slotBits;
    // Keeps the integer's bits: a cast would turn slot 1 into 1.0f, which the integer attribute
    // would read as 1065353216.
    std::memcpy(&slotBits, &s, sizeof s);
    for (const MeshVertex& v : m.vertices) {
      vertices_.insert(vertices_.end(), {v.position.x, v.position.y, v.position.z});
      if (lit) vertices_.insert(vertices_.end(), {v.normal.x, v.normal.y, v.normal.z, v.uv.x, v.uv.y});
      vertices_.push_back(slotBits);
    }
    // Shifts by the vertices already packed: after a 24-vertex box, the next mesh's index 0
    // becomes 24.
    for (std::uint32_t i : m.indices) indices_.push_back(base + i);
    base += static_cast<std::uint32_t>(m.vertices.size());
    parts_.push_back({&m, m.contentStamp()});
  }
  if (vao_ == 0) {
    GLuint b[2] = {0, 0};
    glGenVertexArrays(1, &vao_);
    glGenBuffers(2, b);
    vbo_ = b[0];
    ibo_ = b[1];
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
               GL_STATIC_DRAW);
  // This binding is recorded in the vertex array, which therefore has to be bound first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
               indices_.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(floats * sizeof(float));
  const auto at = [](std::size_t f) { return reinterpret_cast<void*>(f * sizeof(float)); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(0));
  if (lit) {
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(3));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(6));
  }
  // The slot: location 1 in the depth shader, 13 in the lit one.
  const GLuint slotLocation = lit ? 13 : 1;
  glEnableVertexAttribArray(slotLocation);
  // The slot is the vertex's last value, at byte 32 of 36 when lit and 12 of 16 otherwise.
  glVertexAttribIPointer(slotLocation, 1, GL_UNSIGNED_INT, stride, at(floats - 1));
  indexCount_ = static_cast<int>(indices_.size());
  ++builds_;
}

int MeshBatch::prepare(std::span<Mesh* const> meshes, std::span<const glm::vec4> texels, int unit) {
  if (meshes.empty()) return 0;
  if (vao_ != 0 && same(parts_, meshes)) {
    glBindVertexArray(vao_);
  } else {
    buildGeometry(meshes);
  }

  const int perRow = slotsPerRow(), width = perRow * texelsPerSlot();
  const int rows = static_cast<int>((meshes.size() + static_cast<std::size_t>(perRow) - 1) / perRow);
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  if (texture_ == 0) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  if (rows > textureRows_) {
    // At least doubles, so a slowly growing list seldom reallocates: from 4 rows, needing 5 gives
    // 8. The old contents are lost, but every row in use is written below.
    textureRows_ = std::max(rows, 2 * textureRows_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, textureRows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    // Read with texelFetch only; float textures filter nearest.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  // Whole rows: the last one padded with what was there before, never read.
  rowData_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(width));
  // The caller must pass no more texels than the rows hold, as the copy does not check.
  std::copy(texels.begin(), texels.end(), rowData_.begin());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, rows, GL_RGBA, GL_FLOAT, rowData_.data());
  glActiveTexture(GL_TEXTURE0);
  return indexCount_;
}

}  // namespace eng
