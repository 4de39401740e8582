// Private to the physics room: the Bullet objects behind one collider.
#pragma once

#include <btBulletCollisionCommon.h>

#include <memory>
#include <optional>

#include "engine/physics/collider_base.hpp"

namespace eng {

struct ColliderBody {
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;               // what `object` uses
  std::unique_ptr<btTriangleMesh> mesh;                  // mesh colliders: triangle data
  std::unique_ptr<btBvhTriangleMeshShape> unscaledMesh;  // its tree, shared by rescales
  std::uint64_t meshRevision = 0;
  std::optional<ColliderShape> built;  // the description `shape` was built from
  bool inBullet = false;
};

inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace eng
