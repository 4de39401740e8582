// SceneObject and Transform.
#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"

namespace eng {

// ---- euler helpers ----------------------------------------------------------
glm::quat quatFromEuler(const glm::vec3& d) {
  // Z first, then X, then Y: q = qy * qx * qz.
  const glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Reads the angles from the entries of Ry * Rx * Rz: the third column is (sin y cos x, -sin x, cos
// y cos x), and the middle row starts with cos x sin z, cos x cos z. The same rotation may come
// back as other angles: (100, 0, 0) returns as (80, 180, 180), because asin keeps x within 90
// degrees of zero.
glm::vec3 eulerFromQuat(const glm::quat& q) {
  // Inverse of quatFromEuler (R = Ry * Rx * Rz); angles wrapped into [0, 360).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Column-major: m[col][row].
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  // The clamp above matters here: rounding can push the sine just past 1, where asin gives NaN.
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x at 90 or -90 degrees, y and z turn about the same axis and only their combination is
    // known. z is set to 0 and y takes all of it: (90, 30, 10) reads back as (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    // A tiny negative such as -0.0001 has just become 359.9999; it is snapped to 0 so that
    // rounding noise does not read as a full turn.
    if (deg >= 359.9995f) deg = 0.0f;
    return deg;
  };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

// ---- Transform --------------------------------------------------------------
glm::mat4 Transform::localMatrix() const {
  // Builds translate * rotate * scale, so a point is scaled first, then rotated, then moved.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

// Recurses to the root on each call and caches nothing, so a change to an ancestor's local fields
// shows at once, at a cost that grows with depth.
glm::mat4 Transform::worldMatrix() const {
  const SceneObject* p = owner_.parent();
  return p ? p->transform().worldMatrix() * localMatrix() : localMatrix();
}

// Needs the parent's matrix only: an object's own rotation and scale do not move its origin.
glm::vec3 Transform::position() const {
  const SceneObject* p = owner_.parent();
  if (!p) return localPosition;
  return glm::vec3(p->transform().worldMatrix() * glm::vec4(localPosition, 1.0f));
}

void Transform::setPosition(const glm::vec3& world) {
  const SceneObject* p = owner_.parent();
  // Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) is stored as local (2,
  // 0, 0).
  localPosition = p ? glm::vec3(glm::inverse(p->transform().worldMatrix()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
  const SceneObject* p = owner_.parent();
  return p ? p->transform().rotation() * localRotation : localRotation;
}

void Transform::setRotation(const glm::quat& world) {
  const SceneObject* p = owner_.parent();
  localRotation = p ? glm::inverse(p->transform().rotation()) * world : world;
  // Keeps the stored quaternion at unit length, so rounding from repeated products does not build
  // up.
  localRotation = glm::normalize(localRotation);
}

// Multiplies scales axis by axis and ignores rotation, so under a rotated parent with uneven scale
// the result is only an approximation.
glm::vec3 Transform::lossyScale() const {
  const SceneObject* p = owner_.parent();
  return p ? p->transform().lossyScale() * localScale : localScale;
}

glm::vec3 Transform::localEulerAngles() const { return eulerFromQuat(localRotation); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { localRotation = quatFromEuler(d); }
glm::vec3 Transform::eulerAngles() const { return eulerFromQuat(rotation()); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(quatFromEuler(d)); }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  const glm::vec3 dir = target - position();
  // A target within about a millionth of a unit gives no usable direction to normalise; the
  // rotation stays as it was.
  if (glm::dot(dir, dir) < 1e-12f) return;
  // +Z looks at the target (quatLookAtLH maps +Z onto the direction).
  setRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

glm::vec3 Transform::transformPoint(const glm::vec3& p) const {
  return glm::vec3(worldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(glm::inverse(worldMatrix()) * glm::vec4(p, 1.0f));
}
// Rotation only: unlike transformPoint, neither position nor scale applies, so the length of d is
// kept.
glm::vec3 Transform::transformDirection(const glm::vec3& d) const { return rotation() * d; }

// ---- SceneObject ------------------------------------------------------------
std::uint8_t detail::nextLookupSlot() {
  // Relaxed order is enough, since callers need distinct counter values and nothing else is
  // published through it. Slots repeat after kLookupSlots calls.
  static std::atomic<unsigned> next{0};
  return static_cast<std::uint8_t>(next.fetch_add(1, std::memory_order_relaxed) % kLookupSlots);
}

SceneObject::SceneObject(Engine& engine, Scene* scene, std::string n)
    : name(std::move(n)), engine_(engine), scene_(scene), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::refreshActiveInHierarchy() {
  // Reads the parent's cached flag, so the parent must be up to date first; the recursion runs
  // top-down for that reason.
  const bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;  // the subtree below depends on nothing else
  activeInHierarchy_ = now;
  for (SceneObject* c : children_) c->refreshActiveInHierarchy();
}

void SceneObject::setActive(bool on) {
  if (active_ == on) return;
  active_ = on;
  // Flags of the whole subtree are settled before refreshLiveRecursive reaches any component, so a
  // hook does not see a half-updated hierarchy.
  refreshActiveInHierarchy();
  engine_.noteChange();
  refreshLiveRecursive();
}

void SceneObject::refreshLiveRecursive() {
  // Index loops: a hook may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->refreshLive();
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshLiveRecursive();
}

// Moves the object under newParent, or makes it a root when that is null. With keepWorld the local
// values are recomputed to hold its world placement; otherwise they stay and the object may jump.
void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  for (SceneObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Taken before parent_ changes, because these getters work through the current parent.
  const glm::vec3 pos = transform_.position();
  const glm::quat rot = transform_.rotation();
  const glm::vec3 scl = transform_.lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  refreshActiveInHierarchy();
  engine_.noteChange();
  if (parent_) {
    parent_->children_.push_back(this);
    // Only a new parent can change the scene; an object detached to a root stays in the one it
    // had.
    if (parent_->scene_ != scene_) engine_.moveToScene(this, parent_->scene_);
  }
  if (keepWorld) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
    const glm::vec3 ps = parent_ ? parent_->transform_.lossyScale() : glm::vec3(1.0f);
    // World scale 2 under a parent scale of 4 becomes local 0.5. An axis where the parent's scale
    // is 0 takes the world value, avoiding a division by zero.
    transform_.localScale = glm::vec3(ps.x != 0 ? scl.x / ps.x : scl.x, ps.y != 0 ? scl.y / ps.y : scl.y,
                                      ps.z != 0 ? scl.z / ps.z : scl.z);
  }
  // Last, so that hooks find the links, active flags, scene and transform already final.
  refreshLiveRecursive();
}

SceneObject* SceneObject::findChild(std::string_view n) const {
  for (auto* c : children_)
    if (c->name == n && !c->isDestroyed()) return c;
  return nullptr;
}

// Depth-first: a match below the first child wins over a later direct child. A destroyed child is
// skipped with everything under it.
SceneObject* SceneObject::findDescendant(std::string_view n) const {
  for (auto* c : children_) {
    if (c->isDestroyed()) continue;
    if (c->name == n) return c;
    if (auto* d = c->findDescendant(n)) return d;
  }
  return nullptr;
}

Component* SceneObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner is set and the component stored before the engine hears of it, so code run from
  // componentAttached can already reach the object. The raw pointer stays valid after the move,
  // but ownership rests with components_.
  raw->object_ = this;
  components_.push_back(std::move(c));
  forgetLookups();
  engine_.componentAttached(*raw);
  return raw;
}

// Builds a new list on each call, in creation order; the pointers are borrowed from objects_.
std::vector<SceneObject*> Scene::roots() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->parent() && !o->dead_) out.push_back(o.get());
  return out;
}

}  // namespace eng
