// Meshes: indexed triangle lists with normals and uvs, generated primitives that
// are built once and shared, and a lazy one-time GPU upload.
//
// Every primitive fits the unit cube [-0.5, 0.5]^3 centred on its origin, so an
// object's scale is its size: a box 1x1x1, a sphere of diameter 1, a cylinder and
// a cone of height 1 (along Y) and diameter 1, a capsule of height 1 and
// diameter 0.5, a torus of outer diameter 1 lying in the XZ plane, a 1x1 plane
// facing +Y, a rounded box 1x1x1 with corner radius 0.1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
  // Normal averaged over vertices at the same position: the outline pushes along
  // it so hard edges (a box's corners) leave no gaps.
  glm::vec3 smoothNormal{0.0f, 1.0f, 0.0f};
};

enum class PrimitiveShape { Box, Sphere, Cylinder, Cone, Torus, Capsule, Plane, RoundedBox };

class Mesh {
 public:
  Mesh() = default;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  ~Mesh();

  // The shared instance of a primitive (built on first use, never rebuilt).
  static std::shared_ptr<Mesh> primitive(PrimitiveShape shape);
  // A fresh copy (for code that wants to edit the vertices).
  static std::shared_ptr<Mesh> makePrimitive(PrimitiveShape shape);

  std::string name;
  // A generated mesh's recipe as scene files write it (mesh_shapes.hpp); empty for a primitive.
  std::string recipe;
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside

  // Call after editing vertices: recomputes bounds and smooth normals, and marks
  // the GPU copy for re-upload.
  void finish();
  glm::vec3 boundsMin() const { return boundsMin_; }
  glm::vec3 boundsMax() const { return boundsMax_; }

  // A coarser copy of the same shape and bounds, drawn in the lit passes instead
  // of this one where the object's bounding sphere spans fewer than
  // `coarserBelowPixels` pixels (its radius on the screen): a far sphere then
  // costs a few dozen triangles, not a thousand. Shared primitives have a chain
  // of them; the shadow pass and outlines always use the mesh itself.
  std::shared_ptr<Mesh> coarser;
  float coarserBelowPixels = 0.0f;
  // The mesh of this chain to draw for a bounding sphere of `radiusPixels`.
  Mesh* forScreenRadius(float radiusPixels) {
    Mesh* m = this;
    while (m->coarser && radiusPixels < m->coarserBelowPixels) m = m->coarser.get();
    return m;
  }

  // ---- renderer side (GL context current) ----------------------------------
  // Binds the vertex array, uploading on first use (or after finish()).
  bool bind();
  int uploadCount() const { return uploadCount_; }  // how many times it went to the GPU
  int indexCount() const { return static_cast<int>(indices.size()); }
  // Changes with every finish(), and no two meshes ever share one: what was drawn
  // from a mesh is still good while its stamp is the same.
  std::uint64_t contentStamp() const { return stamp_; }

 private:
  void deleteGpu();
  glm::vec3 boundsMin_{0.0f};
  glm::vec3 boundsMax_{0.0f};
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  unsigned generation_ = 0;
  std::uint64_t stamp_ = nextStamp();
  static std::uint64_t nextStamp();
  bool dirty_ = true;
  int uploadCount_ = 0;
};

std::string_view primitiveShapeName(PrimitiveShape shape);

}  // namespace eng
