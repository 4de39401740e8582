// MeshBatch: draws of several meshes as a single call. Their meshes are copied one
// after another into one vertex buffer, each vertex tagged with its draw's slot,
// and what differs per draw (the model matrix; for lit draws also the normal
// matrix, colour and highlight) goes into a small float texture the vertex shader
// reads by slot. A call with the same meshes in the same order as the last one
// only refreshes the texture: a swaying tree or a moved object copies nothing.
// Triangles keep the draws' order, so the pixels are those of one call per draw.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Mesh;

class MeshBatch {
 public:
  enum class Layout {
    DepthOnly,  // position; per slot the model matrix (4 texels, 256 slots a row)
    Lit,        // position, normal, uv; per slot model, normal matrix, colour and
                // highlight (9 texels, 112 slots a row; see kLitVertex)
  };
  // More vertices than this (a scene of thousands of casters, whose list changes
  // as the view moves) are drawn one call per mesh instead: copying them would
  // cost more than the calls it saves.
  static constexpr std::size_t kMaxVertices = 1u << 17;
  // Up to this many vertices a new list is copied at once; a longer one only once
  // it came twice in a row, so a list that changes every frame (objects crossing
  // the view's edge in a large scene) is drawn per mesh, not copied each frame.
  static constexpr std::size_t kQuickVertices = 1u << 15;

  explicit MeshBatch(Layout layout) : layout_(layout) {}
  MeshBatch(const MeshBatch&) = delete;
  MeshBatch& operator=(const MeshBatch&) = delete;
  ~MeshBatch() { release(); }
  void release();  // GL context current

  int texelsPerSlot() const { return layout_ == Layout::DepthOnly ? 4 : 9; }
  int slotsPerRow() const { return layout_ == Layout::DepthOnly ? 256 : 112; }
  // Whether `meshes` can be one call (their vertex count is within the limit).
  static bool fits(std::span<Mesh* const> meshes);
  // Whether to draw `meshes` with this batch now (see kQuickVertices): they are
  // what it holds, few, or the list of the last call. Remembers the list.
  bool worthPreparing(std::span<Mesh* const> meshes);
  // Makes the buffers hold `meshes`, one slot each in order (copying them only
  // when the list changed), fills the texture with `texels` (texelsPerSlot() a
  // slot) and binds the vertex array, and the texture on `unit`. The index count
  // to draw, 0 when nothing is to be drawn.
  int prepare(std::span<Mesh* const> meshes, std::span<const glm::vec4> texels, int unit);
  int geometryBuilds() const { return builds_; }  // times the meshes were copied

 private:
  struct Part {
    const Mesh* mesh;
    std::uint64_t stamp;
  };
  void buildGeometry(std::span<Mesh* const> meshes);

  Layout layout_;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
  int textureRows_ = 0;  // rows the texture has room for
  int indexCount_ = 0;
  int builds_ = 0;
  static bool same(const std::vector<Part>& parts, std::span<Mesh* const> meshes);
  std::vector<Part> parts_;      // what the buffers hold, in slot order
  std::vector<Part> lastAsked_;  // the list of the last worthPreparing()
  std::vector<float> vertices_;  // the copied vertices, reused
  std::vector<std::uint32_t> indices_;
  std::vector<glm::vec4> rowData_;  // the texture's whole rows, reused
};

}  // namespace eng
