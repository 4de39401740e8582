// A collider joins its engine's physics world while live and leaves it, Bullet
// objects and all, when disabled or destroyed.
#include "engine/physics/collider_base.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/physics/bullet_body.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace eng {

Collider::Collider() = default;

Collider::~Collider() {
  // Only reached with a world when the engine skipped the hooks; half destroyed,
  // this collider must not be handed to listeners.
  if (world_) world_->detach(*this, false);
}

RigidBody* Collider::attachedBody() const {
  for (SceneObject* o = &object(); o; o = o->parent())
    if (auto* body = o->getComponent<RigidBody>()) return body;
  return nullptr;
}

bool Collider::inWorld() const { return body_ && body_->inBullet; }

void Collider::onEnabled() { PhysicsWorld::of(engine()).attach(*this); }

void Collider::onDisabled() {
  if (world_) world_->detach(*this);
}

void Collider::onDestroyed() {
  if (world_) world_->detach(*this);
}

}  // namespace eng
