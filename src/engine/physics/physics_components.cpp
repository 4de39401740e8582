// Registration of the physics components with their file fields.
#include "engine/physics/physics_components.hpp"

#include "engine/physics/rigid_body.hpp"

namespace eng {

// Ties scene-file type names and field keys to component classes and their members, so loaded
// values bypass setters; as a friend of MeshCollider it can bind that class's private lists.
void registerPhysicsComponents(ComponentRegistry& registry) {
  registry.add<BoxCollider>("BoxCollider")
      .field("size", &BoxCollider::size)
      .field("center", &BoxCollider::center)
      .field("isTrigger", &BoxCollider::isTrigger);
  // Radius 0.5 under world scale (1, 3, 2) becomes 1.5, since worldShape takes the largest
  // component.
  registry.add<SphereCollider>("SphereCollider")
      .field("radius", &SphereCollider::radius)
      .field("center", &SphereCollider::center)
      .field("isTrigger", &SphereCollider::isTrigger);
  // A height under twice the radius is raised to it: radius 0.5, height 0.4 gives a sphere.
  registry.add<CapsuleCollider>("CapsuleCollider")
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("axis", &CapsuleCollider::axis)
      .field("center", &CapsuleCollider::center)
      .field("isTrigger", &CapsuleCollider::isTrigger);
  // The file's triangles go through setMesh when the collider is created.
  registry.add<MeshCollider>("MeshCollider")
      .field("vertices", &MeshCollider::vertices_)
      .field("indices", &MeshCollider::indices_)
      .field("isTrigger", &MeshCollider::isTrigger);
  // Holds no shape; colliders here or below find the nearest one through attachedBody.
  registry.add<RigidBody>("RigidBody")
      .field("isStatic", &RigidBody::isStatic)
      .field("freezeRotation", &RigidBody::freezeRotation);
}

}  // namespace eng
