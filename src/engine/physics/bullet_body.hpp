// Private to the physics room: the Bullet objects behind one collider.
#pragma once

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/collider_base.hpp"

namespace eng {

class SceneObject;

struct ColliderBody {
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;               // what `object` uses
  std::unique_ptr<btTriangleMesh> mesh;                  // mesh colliders: triangle data
  std::unique_ptr<btBvhTriangleMeshShape> unscaledMesh;  // its tree, shared by rescales
  std::uint64_t meshRevision = 0;
  std::optional<ColliderShape> built;  // the description `shape` was built from
  bool inBullet = false;

  // What the last sync read: the local pose of the collider's object and of each
  // ancestor up to the root. While none of them changed, the world pose is the
  // same and the sync skips the matrix work. Deeper chains are not recorded and
  // sync every time.
  struct Link {
    const SceneObject* object = nullptr;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  static constexpr std::size_t kTrackedDepth = 8;
  std::array<Link, kTrackedDepth> chain{};
  std::size_t chainLength = 0;  // 0: nothing recorded
  glm::vec3 worldScale{1.0f};   // the object's lossy scale at that sync
  glm::vec3 center{0.0f};       // the collider's shape centre at that sync
};

inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace eng
