// Scene-file support for the physics room: the collider types and RigidBody by name.
//
//   "BoxCollider"      size, center, isTrigger
//   "SphereCollider"   radius, center, isTrigger
//   "CapsuleCollider"  radius, height, axis ("X", "Y", "Z" or 0..2), center, isTrigger
//   "MeshCollider"     vertices ([[x, y, z], ...]), indices (three per triangle), isTrigger
//   "RigidBody"        isStatic, freezeRotation
#pragma once

#include "engine/io/component_registry.hpp"
#include "engine/physics/collider_kinds.hpp"

namespace eng {

template <>
struct EnumNames<CapsuleCollider::Axis> {
  static constexpr std::pair<CapsuleCollider::Axis, std::string_view> entries[] = {
      {CapsuleCollider::Axis::X, "X"}, {CapsuleCollider::Axis::Y, "Y"}, {CapsuleCollider::Axis::Z, "Z"}};
};

void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace eng
