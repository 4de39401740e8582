// Primitive meshes: each fits the unit cube and faces outwards, and the copies of
// a corner share one smooth normal (the outline pushes along it).
#include <gtest/gtest.h>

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
    auto m = eng::Mesh::primitive(k.shape);
    ASSERT_FALSE(m->indices.empty());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    EXPECT_EQ(eng::Mesh::primitive(k.shape), m) << "shared, not rebuilt";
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
