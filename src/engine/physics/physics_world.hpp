// PhysicsWorld: the engine's collision world (Bullet, queries only, no dynamics).
// Created on first use per engine; stepped on FramePhase::AfterFrame, where it
// follows the colliders' transforms, reports trigger contacts and pointer exits.
// Every query first follows the transforms too, so a collider moved earlier in
// the frame is found where it is now; only colliders that moved are synced.
//
//   auto hit = PhysicsWorld::of(engine).raycast(ray);
//   if (hit && hit->object()->tag == "objPosition") ...
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ray.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/collider_base.hpp"

namespace eng {

class Engine;
class SceneObject;
class Transform;
class TriggerListener;

// Layer masks: bit n stands for SceneObject::layer n (0..31).
constexpr std::uint32_t layerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
// Objects on this layer are skipped by queries made with the default mask.
inline constexpr int kIgnoreQueriesLayer = 2;
inline constexpr std::uint32_t kDefaultQueryLayers = kAllLayers & ~layerBit(kIgnoreQueriesLayer);
inline constexpr float kUnlimited = std::numeric_limits<float>::infinity();

enum class TriggerQuery { Hit, Ignore };

struct RaycastHit {
  Ref<Collider> collider;
  glm::vec3 point{0.0f};   // world
  glm::vec3 normal{0.0f};  // world, unit length, facing the query
  float distance = 0.0f;   // along the ray; for sweeps, how far the sphere's centre travelled

  // The hit collider's object; null once it is destroyed.
  SceneObject* object() const;
  // The transform of the body that was hit: the object of the collider's attached
  // RigidBody when it has one (a child collider of a body answers for the body),
  // else the collider's own object. Null once destroyed.
  Transform* transform() const;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The engine's world, created (and hooked on AfterFrame) on first use.
  static PhysicsWorld& of(Engine& engine);

  // Closest collider along the ray within maxDistance (unlimited by default) whose
  // object's layer is in layerMask. A ray starting inside a collider does not hit it.
  std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kUnlimited,
                                    std::uint32_t layerMask = kDefaultQueryLayers,
                                    TriggerQuery triggers = TriggerQuery::Hit);

  // First collider that a sphere of `radius`, moved from `origin` along `direction`
  // up to maxDistance, would touch. Colliders the sphere already overlaps at its
  // start are not hit. To sweep "against every layer outside an ignore mask", pass
  // ~ignoreMask.
  std::optional<RaycastHit> sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                       float maxDistance = kUnlimited,
                                       std::uint32_t layerMask = kDefaultQueryLayers,
                                       TriggerQuery triggers = TriggerQuery::Hit);

  // Follows transforms, then reports trigger entries/exits and the pointer's exit.
  void step();
  // Copies the world pose and shape of every collider whose object (or an
  // ancestor), shape or centre changed since its last sync into Bullet; returns
  // how many it copied.
  std::size_t syncTransforms();

  // Cameras belong to the renderer: it tells the world where the pointer ray is
  // (nullopt when there is no pointer), and step() casts it with the default mask.
  void setPointerRayProvider(std::function<std::optional<Ray>()> provider) {
    pointerRay_ = std::move(provider);
  }
  // The collider the pointer ray hit at the last step, if any.
  Collider* colliderUnderPointer() const { return hovered_.get(); }

  std::size_t colliderCount() const { return colliders_.size(); }  // live colliders

 private:
  friend class Collider;
  struct Bullet;
  struct Contact {
    Ref<Collider> trigger;
    Ref<Collider> other;
  };

  void attach(Collider& c);
  // Leaves no Bullet object behind; `notify`: tell listeners of ended contacts.
  void detach(Collider& c, bool notify = true);
  bool syncOne(Collider& c);  // false: nothing had changed
  void removeFromBullet(Collider& c);
  void updateTriggers();
  void updatePointer();
  // Finite reach that covers every collider from `origin` (keeps Bullet's fractions precise).
  float reachFrom(const glm::vec3& origin) const;
  // Calls `hook` (enter or exit) on the trigger's listeners and, when `other` is no
  // trigger, on other's listeners with the trigger.
  void notifyContact(Collider& trigger, Collider& other, void (TriggerListener::*hook)(Collider&));

  Engine& engine_;
  std::unique_ptr<Bullet> bullet_;
  std::vector<Collider*> colliders_;  // attached, in attach order
  std::vector<Contact> contacts_;     // (trigger, other) pairs touching at the last step
  std::function<std::optional<Ray>()> pointerRay_;
  Ref<Collider> hovered_;
  bool stepping_ = false;
  // Reused per query and per step.
  std::vector<Collider*> scratchColliders_;
  std::vector<Contact> scratchNow_, scratchEntered_, scratchLeft_;
};

}  // namespace eng
