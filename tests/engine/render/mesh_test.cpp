// Primitive meshes: each fits the unit cube and faces outwards, and the copies of
// a corner share one smooth normal (the outline pushes along it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/mesh.hpp"

namespace {

TEST(Mesh, PrimitivesFitTheUnitCubeAndFaceOutwards) {
  struct Case {
    eng::PrimitiveShape shape;
    glm::vec3 halfExtent;  // what the header promises
  };
  const Case cases[] = {
      {eng::PrimitiveShape::Box, glm::vec3(0.5f)},       {eng::PrimitiveShape::Sphere, glm::vec3(0.5f)},
      {eng::PrimitiveShape::Cylinder, glm::vec3(0.5f)},  {eng::PrimitiveShape::Cone, glm::vec3(0.5f)},
      {eng::PrimitiveShape::Torus, {0.5f, 0.15f, 0.5f}}, {eng::PrimitiveShape::Capsule, {0.25f, 0.5f, 0.25f}},
      {eng::PrimitiveShape::Plane, {0.5f, 0.0f, 0.5f}},  {eng::PrimitiveShape::RoundedBox, glm::vec3(0.5f)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(eng::primitiveShapeName(k.shape)));
    const auto shared = eng::Mesh::primitive(k.shape);
    EXPECT_EQ(eng::Mesh::primitive(k.shape), shared) << "shared, not rebuilt";
    // The shared mesh and each of its coarser copies.
    for (const eng::Mesh* m = shared.get(); m; m = m->coarser.get()) {
      SCOPED_TRACE(m->name);
      ASSERT_FALSE(m->indices.empty());
      ASSERT_EQ(m->indices.size() % 3, 0u);
      for (int axis = 0; axis < 3; ++axis) {
        // Round shapes reach their extent only at a vertex on the axis: allow the facets.
        EXPECT_NEAR(m->boundsMax()[axis], k.halfExtent[axis], 2e-2f) << "axis " << axis;
        EXPECT_NEAR(-m->boundsMin()[axis], k.halfExtent[axis], 2e-2f) << "axis " << axis;
      }
      int inward = 0;
      for (std::size_t i = 0; i < m->indices.size(); i += 3) {
        const auto& a = m->vertices[m->indices[i]];
        const auto& b = m->vertices[m->indices[i + 1]];
        const auto& c = m->vertices[m->indices[i + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // Counter-clockwise seen from outside: the face normal agrees with the vertex
        // normals, and for these convex-ish shapes points away from the centre axis.
        if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++inward;
      }
      EXPECT_EQ(inward, 0);
      for (const auto& v : m->vertices) ASSERT_NEAR(glm::length(v.smoothNormal), 1.0f, 1e-3f);
    }
  }
}

TEST(Mesh, RoundPrimitivesHaveCoarserCopiesForSmallSizesOnScreen) {
  struct Case {
    eng::PrimitiveShape shape;
    int copies;  // coarser copies behind the shared mesh
  };
  const Case cases[] = {
      {eng::PrimitiveShape::Box, 0},     {eng::PrimitiveShape::Plane, 0},
      {eng::PrimitiveShape::Sphere, 4},  {eng::PrimitiveShape::Cylinder, 4},
      {eng::PrimitiveShape::Cone, 4},    {eng::PrimitiveShape::Torus, 3},
      {eng::PrimitiveShape::Capsule, 4}, {eng::PrimitiveShape::RoundedBox, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(eng::primitiveShapeName(k.shape)));
    auto shared = eng::Mesh::primitive(k.shape);
    int copies = 0;
    for (const eng::Mesh* m = shared.get(); m->coarser; m = m->coarser.get()) {
      ++copies;
      const eng::Mesh& c = *m->coarser;
      // Fewer triangles, the same box (culling and the shadow fit use the mesh's own).
      EXPECT_LT(c.indices.size(), m->indices.size()) << "fewer triangles";
      EXPECT_LT(glm::length(c.boundsMax() - m->boundsMax()), 2e-2f);
      EXPECT_LT(glm::length(c.boundsMin() - m->boundsMin()), 2e-2f);
      if (c.coarser) {
        EXPECT_LT(c.coarserBelowPixels, m->coarserBelowPixels) << "smaller still for the next";
      }
      EXPECT_GT(m->coarserBelowPixels, 0.0f);
    }
    EXPECT_EQ(copies, k.copies);
    // Picking by size on screen: the finest mesh down to each threshold, then the next.
    const float first = shared->coarserBelowPixels;
    EXPECT_EQ(shared->forScreenRadius(1e6f), shared.get());
    if (k.copies == 0) {
      EXPECT_EQ(shared->forScreenRadius(0.0f), shared.get());
      continue;
    }
    EXPECT_EQ(shared->forScreenRadius(first), shared.get()) << "at the threshold: still the finest";
    EXPECT_EQ(shared->forScreenRadius(first - 0.01f), shared->coarser.get());
    const eng::Mesh* coarsest = shared.get();
    while (coarsest->coarser) coarsest = coarsest->coarser.get();
    EXPECT_EQ(shared->forScreenRadius(0.0f), coarsest);
    // Each level in its own band: just above a threshold the finer mesh, just below the coarser.
    for (const eng::Mesh* m = shared.get(); m->coarser; m = m->coarser.get()) {
      EXPECT_EQ(shared->forScreenRadius(m->coarserBelowPixels), m) << m->name;
      EXPECT_EQ(shared->forScreenRadius(m->coarserBelowPixels - 0.01f), m->coarser.get()) << m->name;
    }
    // Far objects end at a few dozen triangles.
    EXPECT_LE(coarsest->indices.size() / 3, 64u) << coarsest->name;
    // A fresh copy (for editing its vertices) has none: an edited mesh has no coarser twin.
    EXPECT_FALSE(eng::Mesh::makePrimitive(k.shape)->coarser);
  }
}

// How far below its round surface a mesh of `shape` reaches, as a fraction of its
// bounding radius (the radius the renderer measures on screen). Sampled at the
// middle of every edge, the quads' diagonals included, which is where a faceted
// outline falls furthest inside the true one.
float deepestDip(eng::PrimitiveShape shape, const eng::Mesh& m) {
  const auto insideBy = [shape](glm::vec3 p) {
    const float across = glm::length(glm::vec2(p.x, p.z));
    switch (shape) {
      case eng::PrimitiveShape::Sphere:
        return 0.5f - glm::length(p);
      case eng::PrimitiveShape::Cylinder:
        // The side only: the caps are flat in every copy.
        return std::abs(p.y) < 0.499f ? 0.5f - across : 0.0f;
      case eng::PrimitiveShape::Capsule: {
        const glm::vec3 axis(0.0f, std::clamp(p.y, -0.25f, 0.25f), 0.0f);
        return 0.25f - glm::length(p - axis);
      }
      case eng::PrimitiveShape::Torus:
        return 0.15f - glm::length(glm::vec2(across - 0.35f, p.y));
      default:
        return 0.0f;
    }
  };
  float deepest = 0.0f;
  for (std::size_t i = 0; i < m.indices.size(); i += 3)
    for (int e = 0; e < 3; ++e) {
      const glm::vec3 a = m.vertices[m.indices[i + e]].position;
      const glm::vec3 b = m.vertices[m.indices[i + (e + 1) % 3]].position;
      deepest = std::max(deepest, insideBy((a + b) * 0.5f));
    }
  return deepest / (glm::length(m.boundsMax() - m.boundsMin()) * 0.5f);
}

TEST(Mesh, EveryCoarserCopyStaysWithinHalfAPixelOfTheRoundShapeAcrossItsBand) {
  // A copy is drawn up to its finer mesh's threshold: there, on the screen, its
  // facets may fall no more than about half a pixel inside the true shape.
  for (const eng::PrimitiveShape shape : {eng::PrimitiveShape::Sphere, eng::PrimitiveShape::Cylinder,
                                          eng::PrimitiveShape::Capsule, eng::PrimitiveShape::Torus}) {
    SCOPED_TRACE(std::string(eng::primitiveShapeName(shape)));
    const auto shared = eng::Mesh::primitive(shape);
    ASSERT_TRUE(shared->coarser);
    for (const eng::Mesh* finer = shared.get(); finer->coarser; finer = finer->coarser.get()) {
      SCOPED_TRACE(finer->coarser->name);
      const float pixels = deepestDip(shape, *finer->coarser) * finer->coarserBelowPixels;
      EXPECT_GT(pixels, 0.0f) << "faceted: it does dip";
      EXPECT_LE(pixels, 0.6f);
    }
  }
}

TEST(Mesh, BoxCornersShareOneSmoothNormal) {
  // The outline pushes along smooth normals: the three copies of a corner must
  // move together or the outline opens at the corners.
  auto m = eng::Mesh::primitive(eng::PrimitiveShape::Box);
  int corners = 0;
  for (const auto& v : m->vertices)
    if (glm::all(glm::equal(v.position, glm::vec3(0.5f)))) {
      ++corners;
      EXPECT_NEAR(glm::dot(v.smoothNormal, glm::normalize(glm::vec3(1))), 1.0f, 1e-4f);
    }
  EXPECT_EQ(corners, 3);
}

}  // namespace
