// SceneObject: a named node of a scene with a transform, tag, layer, active flag,
// children and components. Objects are owned by their scene and reached through
// Ref handles; destroy() takes effect at the end of the frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace eng {

class Scene;
class Engine;

namespace detail {
// One address per type: the key of a cached component lookup.
template <typename T>
inline constexpr char kLookupKey = 0;
// Entries of an object's component lookup cache.
inline constexpr std::uint8_t kLookupSlots = 16;
// The next type's home slot in an object's lookup cache, handed out in first-use order,
// so the few types asked most often get slots of their own.
std::uint8_t nextLookupSlot();
template <typename T>
std::uint8_t lookupSlot() {
  static const std::uint8_t slot = nextLookupSlot();
  return slot;
}
}  // namespace detail

// Position, rotation and scale relative to the parent; world values are derived.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  glm::mat4 localMatrix() const;
  glm::mat4 worldMatrix() const;

  glm::vec3 position() const;  // world
  void setPosition(const glm::vec3& world);
  glm::quat rotation() const;  // world
  void setRotation(const glm::quat& world);
  // Approximate world scale (product of local scales; exact without rotated, non-uniform parents).
  glm::vec3 lossyScale() const;

  // Euler angles in degrees, applied Z then X then Y (yaw last), as orbit cameras expect.
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(const glm::vec3& degrees);
  glm::vec3 eulerAngles() const;
  void setEulerAngles(const glm::vec3& degrees);

  glm::vec3 forward() const;  // +Z of the object in world space
  glm::vec3 right() const;    // +X
  glm::vec3 up() const;       // +Y
  void lookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});
  void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }

  glm::vec3 transformPoint(const glm::vec3& local) const;
  glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 transformDirection(const glm::vec3& local) const;

  SceneObject& object() const { return owner_; }

 private:
  SceneObject& owner_;
};

// Euler helpers shared by transforms, files and cameras (degrees, Z-X-Y order).
glm::quat quatFromEuler(const glm::vec3& degrees);
glm::vec3 eulerFromQuat(const glm::quat& q);

class SceneObject {
 public:
  SceneObject(Engine& engine, Scene* scene, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;  // 0..31, matched against camera culling and physics masks

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Engine& engine() const { return engine_; }
  Scene* scene() const { return scene_; }

  // Own flag / effective flag (own and every ancestor's). The effective flag is kept
  // up to date by setActive and setParent, for this object and its subtree, before
  // any hook runs: the frame loop and the UI ask it of every object twice a frame.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  // keepWorld: keep the world pose (true) or the local values (false).
  void setParent(SceneObject* newParent, bool keepWorld = true);
  SceneObject* findChild(std::string_view childName) const;       // direct children
  SceneObject* findDescendant(std::string_view childName) const;  // depth first

  template <typename T, typename... A>
  T* addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  // Adds an already-built component (used by the registry).
  Component* attach(std::unique_ptr<Component> c);

  // First component of type T that is not destroyed. Answers are cached per type
  // (the UI asks every element for the same few types twice a frame, and a
  // dynamic_cast that fails compares type names); adding or destroying a component
  // clears the cache. Each type looks in two fixed slots only: its home slot and the
  // one half the cache away, so a hit costs two compares at most.
  template <typename T>
  T* getComponent() const {
    if (isDestroyed()) return nullptr;  // every component of a destroyed object reads as destroyed
    const void* key = &detail::kLookupKey<T>;
    const std::uint8_t home = detail::lookupSlot<T>();
    const std::uint8_t other = (home + detail::kLookupSlots / 2) % detail::kLookupSlots;
    if (lookups_[home].key == key) return static_cast<T*>(lookups_[home].found);
    if (lookups_[other].key == key) return static_cast<T*>(lookups_[other].found);
    T* found = nullptr;
    for (auto& c : components_)
      if (!c->isDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) {
          found = t;
          break;
        }
    remember(key, home, found);
    return found;
  }
  template <typename T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  const Lifetime& lifetime() const { return lifetime_; }
  bool isDestroyed() const { return !lifetime_.alive() || destroyRequested_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class Component;
  template <typename T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (!c->isDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : children_) ch->collectInChildren<T>(out, includeInactive);
  }
  void refreshLiveRecursive();
  // Recomputes the effective active flag from the parent's, here and below (no hooks).
  void refreshActiveInHierarchy();
  // Into the home slot when it is free, else the other one when that is free, else
  // over the home slot's answer (two types sharing both slots take turns).
  void remember(const void* key, std::uint8_t home, void* found) const {
    const std::uint8_t other = (home + detail::kLookupSlots / 2) % detail::kLookupSlots;
    const std::uint8_t at = lookups_[home].key && !lookups_[other].key ? other : home;
    lookups_[at] = {key, found};
  }
  // The components changed: every cached answer may be stale.
  void forgetLookups() const { lookups_.fill({}); }

  struct Lookup {
    const void* key;
    void* found;  // the T* itself (null: none), so no cast is needed on a hit
  };

  Engine& engine_;
  Scene* scene_;
  Transform transform_;
  Lifetime lifetime_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // Beside the components: the frame loop reads these and the list of every object.
  bool active_ = true;
  bool activeInHierarchy_ = true;  // active_ and every ancestor's
  bool destroyRequested_ = false;
  bool dead_ = false;  // hooks done, storage freed at the end of the flush
  mutable std::array<Lookup, detail::kLookupSlots> lookups_{};  // an empty slot has no key
};

}  // namespace eng
