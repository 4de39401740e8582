// The kinds of collider: box, sphere, capsule and triangle mesh (their common base
// is in collider_base.hpp). Sizes are in the object's local units; the object's
// world scale stretches them.
#pragma once

#include <vector>

#include "engine/physics/collider_base.hpp"

namespace eng {

class ComponentRegistry;

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};  // full extents
  glm::vec3 center{0.0f};

  std::optional<ColliderShape> worldShape(const glm::vec3& worldScale) const override;
  glm::vec3 shapeCenter() const override { return center; }
};

// A non-uniform scale keeps the sphere round, sized by the largest scale component.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  glm::vec3 center{0.0f};

  std::optional<ColliderShape> worldShape(const glm::vec3& worldScale) const override;
  glm::vec3 shapeCenter() const override { return center; }
};

// A cylinder with hemispherical caps; `height` is the total length, caps included,
// along `axis`. A height below twice the radius makes a sphere.
class CapsuleCollider : public Collider {
 public:
  enum class Axis { X = 0, Y = 1, Z = 2 };
  float radius = 0.5f;
  float height = 2.0f;
  Axis axis = Axis::Y;
  glm::vec3 center{0.0f};

  std::optional<ColliderShape> worldShape(const glm::vec3& worldScale) const override;
  glm::vec3 shapeCenter() const override { return center; }
};

// A fixed triangle list in local coordinates (concave shapes, scenery). Two mesh
// colliders never touch each other; a mesh trigger sees the other shapes.
class MeshCollider : public Collider {
 public:
  // Indexed triangles: three indices per triangle; out-of-range triangles are skipped.
  void setMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);
  // A plain triangle list: every three vertices make one triangle.
  void setTriangles(std::vector<glm::vec3> corners);

  const std::vector<glm::vec3>& vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& indices() const { return indices_; }
  std::size_t triangleCount() const { return indices_.size() / 3; }

  std::optional<ColliderShape> worldShape(const glm::vec3& worldScale) const override;

 protected:
  void onCreated() override;  // takes in triangles read from a file

 private:
  friend void registerPhysicsComponents(ComponentRegistry& registry);
  std::vector<glm::vec3> vertices_;
  std::vector<std::uint32_t> indices_;
  std::uint64_t revision_ = 0;
};

}  // namespace eng
