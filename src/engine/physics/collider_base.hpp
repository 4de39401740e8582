// Collider: the base of every kind of collider (collider_kinds.hpp), the shape a
// scene object offers to ray casts, sphere sweeps and trigger volumes. While live
// it is part of its engine's PhysicsWorld, which follows the object's transform.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace eng {

class PhysicsWorld;
class RigidBody;
struct ColliderBody;  // the Bullet objects, private to the physics room

// A collider's shape in world units, as its world scale makes it. Two equal
// descriptions give the same Bullet shape, so a change means a rebuild.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  glm::vec3 size{0.0f};        // box: full extents; sphere: x = radius; capsule: x = radius,
                               // y = total height; mesh: the world scale
  int axis = 1;                // capsule axis: 0 = X, 1 = Y, 2 = Z
  std::uint64_t revision = 0;  // mesh data revision
  bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
 public:
  Collider();  // out of line: ColliderBody is complete only in the physics room
  ~Collider() override;

  // Triggers report entering and leaving colliders to TriggerListener components
  // of their object; ray casts and sweeps hit them unless asked not to.
  bool isTrigger = false;

  // The shape for the object's world scale; nullopt while it has no volume (a zero
  // scale or size), and then the collider is not in the world.
  virtual std::optional<ColliderShape> worldShape(const glm::vec3& worldScale) const = 0;
  // Local offset of the shape from the object's origin (before scaling).
  virtual glm::vec3 shapeCenter() const { return glm::vec3(0.0f); }

  // The RigidBody on this collider's object or its nearest ancestor with one (null
  // when none): a body made of several child colliders answers queries as one.
  RigidBody* attachedBody() const;

  // True while Bullet knows the collider (live, with a volume, synced at least once).
  bool inWorld() const;

 protected:
  void onEnabled() override;
  void onDisabled() override;
  void onDestroyed() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<ColliderBody> body_;
};

}  // namespace eng
