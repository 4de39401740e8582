// The Bullet collision world behind PhysicsWorld: syncing colliders, queries,
// trigger contacts and the pointer's exit notice.
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/bullet_body.hpp"
#include "engine/physics/collider_kinds.hpp"
#include "engine/physics/listeners.hpp"
#include "engine/physics/rigid_body.hpp"

namespace eng {

// Queries only: the dispatcher runs single contact tests, never a simulation step.
// The Dbvt broadphase serves AABB tests; triggers take their contacts from real
// narrow-phase tests, so no overlap count can go stale.
struct PhysicsWorld::Bullet {
  // Bullet's default pools (4,096 manifolds and algorithms, about 4 MB, every
  // page written when the free lists are linked) are sized for simulations; a
  // query holds a few at a time and past the pool Bullet takes the heap.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
  }
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
};

namespace {

// Box margins round the corners; a small one keeps boxes true to their size.
constexpr btScalar kBoxMargin = 0.001f;
// Overlaps deeper than this count as contact (touching faces do not).
constexpr btScalar kContactDepth = 0.0f;

Collider* colliderOf(const btCollisionObject* o) {
  return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

// The closest hit of a ray or sweep callback that ran over `length` world units.
template <typename Callback>
RaycastHit closestHit(const Callback& cb, const btCollisionObject* object, float length) {
  RaycastHit hit;
  hit.collider = colliderOf(object);
  hit.point = toGlm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * length;
  return hit;
}

bool accepts(const Collider* c, std::uint32_t layerMask, TriggerQuery triggers) {
  if (!c) return false;
  if (triggers == TriggerQuery::Ignore && c->isTrigger) return false;
  return (layerBit(c->object().layer) & layerMask) != 0;
}

// Collects the colliders a test object overlaps (at depth, not merely touching)
// into a caller's list, so that per-frame tests reuse its storage.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  const SceneObject* skipObject;  // colliders of this object do not count (may be null)
  std::vector<Collider*>& found;

  OverlapCallback(const btCollisionObject* s, const SceneObject* skip, std::vector<Collider*>& out)
      : self(s), skipObject(skip), found(out) {
    found.clear();
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const Collider* c = colliderOf(o);
    return o != self && c && &c->object() != skipObject;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    if (cp.getDistance() >= kContactDepth) return 0;
    const btCollisionObject* other =
        a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
    if (Collider* c = colliderOf(other); c && std::find(found.begin(), found.end(), c) == found.end())
      found.push_back(c);
    return 0;
  }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  std::uint32_t mask;
  TriggerQuery triggers;
  RayCallback(const btVector3& from, const btVector3& to, std::uint32_t m, TriggerQuery t)
      : ClosestRayResultCallback(from, to), mask(m), triggers(t) {
    // GJK casts land on the surface; the default sub-simplex cast can stop short.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return accepts(colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask, triggers);
  }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  std::uint32_t mask;
  TriggerQuery triggers;
  const std::vector<Collider*>& skip;
  SweepCallback(const btVector3& from, const btVector3& to, std::uint32_t m, TriggerQuery t,
                const std::vector<Collider*>& s)
      : ClosestConvexResultCallback(from, to), mask(m), triggers(t), skip(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    Collider* c = colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return accepts(c, mask, triggers) && std::find(skip.begin(), skip.end(), c) == skip.end();
  }
};

// Calls fn on every live component of `object` that implements L.
template <typename L, typename F>
void notifyListeners(SceneObject& object, F&& fn) {
  if (object.isDestroyed()) return;
  std::vector<Ref<Component>> listeners;  // a callback may add or remove components
  for (auto& c : object.components())
    if (c->isLive() && dynamic_cast<L*>(c.get())) listeners.emplace_back(c.get());
  for (auto& ref : listeners)
    if (Component* c = ref.get(); c && c->isLive()) fn(*dynamic_cast<L*>(c));
}

std::unique_ptr<btCollisionShape> buildShape(const ColliderShape& s, ColliderBody& body,
                                             const MeshCollider* mesh) {
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      auto box = std::make_unique<btBoxShape>(toBt(s.size * 0.5f));
      box->setMargin(std::min<btScalar>(kBoxMargin, box->getMargin()));
      return box;
    }
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(s.size.x);
    case ColliderShape::Kind::Capsule: {
      const btScalar r = s.size.x, cylinder = s.size.y - 2.0f * s.size.x;
      if (cylinder <= 0) return std::make_unique<btSphereShape>(r);
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case ColliderShape::Kind::Mesh: {
      if (!mesh) return nullptr;
      // The tree is built once per triangle set; a rescale only wraps it anew.
      if (!body.unscaledMesh || body.meshRevision != s.revision) {
        body.unscaledMesh.reset();
        body.mesh = std::make_unique<btTriangleMesh>();
        const auto& v = mesh->vertices();
        const auto& idx = mesh->indices();
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
          body.mesh->addTriangle(toBt(v[idx[i]]), toBt(v[idx[i + 1]]), toBt(v[idx[i + 2]]));
        body.unscaledMesh = std::make_unique<btBvhTriangleMeshShape>(body.mesh.get(), true);
        body.meshRevision = s.revision;
      }
      return std::make_unique<btScaledBvhTriangleMeshShape>(body.unscaledMesh.get(), toBt(s.size));
    }
  }
  return nullptr;
}

}  // namespace

SceneObject* RaycastHit::object() const {
  Collider* c = collider.get();
  return c ? &c->object() : nullptr;
}

Transform* RaycastHit::transform() const {
  Collider* c = collider.get();
  if (!c) return nullptr;
  if (RigidBody* body = c->attachedBody()) return &body->object().transform();
  return &c->object().transform();
}

// ---- world ---------------------------------------------------------------------
PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), bullet_(std::make_unique<Bullet>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Colliders normally leave first (scenes go before services); any still here
  // lose their Bullet objects now, before the world that references them.
  for (Collider* c : colliders_) {
    removeFromBullet(*c);
    c->body_.reset();
    c->world_ = nullptr;
  }
}

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
  if (auto* w = engine.service<PhysicsWorld>()) return *w;
  PhysicsWorld& w = engine.setService(std::make_unique<PhysicsWorld>(engine));
  engine.hook(FramePhase::AfterFrame, [&w] { w.step(); });
  return w;
}

void PhysicsWorld::attach(Collider& c) {
  if (c.world_ == this) return;
  c.world_ = this;
  c.body_ = std::make_unique<ColliderBody>();
  c.body_->object.setUserPointer(&c);
  colliders_.push_back(&c);
}

void PhysicsWorld::detach(Collider& c, bool notify) {
  if (c.world_ != this) return;
  // Contacts end with the collider: each side hears of it while both still exist.
  std::vector<Contact> ended;
  std::erase_if(contacts_, [&](const Contact& k) {
    const bool involved = k.trigger.get() == &c || k.other.get() == &c;
    if (involved) ended.push_back(k);
    return involved;
  });
  const bool wasHovered = hovered_.get() == &c;
  if (wasHovered) hovered_.reset();

  removeFromBullet(c);
  std::erase(colliders_, &c);
  c.body_.reset();
  c.world_ = nullptr;

  if (!notify) return;
  for (const Contact& k : ended)
    if (k.trigger && k.other) notifyContact(*k.trigger, *k.other, &TriggerListener::onTriggerExit);
  if (wasHovered)
    notifyListeners<PointerExitListener>(c.object(), [](PointerExitListener& l) { l.onPointerExit(); });
}

void PhysicsWorld::removeFromBullet(Collider& c) {
  if (c.body_ && c.body_->inBullet) {
    bullet_->world.removeCollisionObject(&c.body_->object);
    c.body_->inBullet = false;
  }
}

namespace {

// True while the object and every ancestor keep the local pose (and parent) the
// body recorded at its last sync.
bool poseUnchanged(const ColliderBody& body, const SceneObject& object) {
  std::size_t i = 0;
  for (const SceneObject* o = &object; o; o = o->parent(), ++i) {
    if (i == body.chainLength) return false;
    const ColliderBody::Link& link = body.chain[i];
    const Transform& t = o->transform();
    if (link.object != o || link.position != t.localPosition || link.rotation != t.localRotation ||
        link.scale != t.localScale)
      return false;
  }
  return i == body.chainLength;
}

void recordPose(ColliderBody& body, const SceneObject& object) {
  std::size_t i = 0;
  for (const SceneObject* o = &object; o; o = o->parent(), ++i) {
    if (i == ColliderBody::kTrackedDepth) {
      body.chainLength = 0;
      return;
    }
    const Transform& t = o->transform();
    body.chain[i] = {o, t.localPosition, t.localRotation, t.localScale};
  }
  body.chainLength = i;
}

}  // namespace

bool PhysicsWorld::syncOne(Collider& c) {
  ColliderBody& body = *c.body_;
  const Transform& t = c.object().transform();
  // Transform fields are plain members anyone may write, so a move is found by
  // comparing what the pose is made of, which costs far less than rebuilding it.
  const bool samePose = poseUnchanged(body, c.object());
  if (!samePose) body.worldScale = t.lossyScale();
  const std::optional<ColliderShape> shape = c.worldShape(body.worldScale);
  const glm::vec3 center = c.shapeCenter();
  if (samePose && center == body.center && (shape ? body.inBullet && body.built == shape : !body.inBullet))
    return false;
  recordPose(body, c.object());
  body.center = center;
  if (!shape) {
    removeFromBullet(c);
    return true;
  }
  if (!body.built || *body.built != *shape) {
    removeFromBullet(c);
    body.shape = buildShape(*shape, body, dynamic_cast<const MeshCollider*>(&c));
    body.built = shape;
    if (!body.shape) return true;
    body.object.setCollisionShape(body.shape.get());
  }
  const glm::mat4 world = t.worldMatrix();
  const glm::vec3 origin = glm::vec3(world * glm::vec4(center, 1.0f));
  const glm::quat r = t.rotation();
  const btTransform pose(btQuaternion(r.x, r.y, r.z, r.w), toBt(origin));
  if (!body.inBullet) {
    body.object.setWorldTransform(pose);
    bullet_->world.addCollisionObject(&body.object);  // computes its bounds
    body.inBullet = true;
  } else if (!(body.object.getWorldTransform() == pose)) {
    // Only colliders that moved pay for new bounds in the broadphase.
    body.object.setWorldTransform(pose);
    bullet_->world.updateSingleAabb(&body.object);
  }
  return true;
}

std::size_t PhysicsWorld::syncTransforms() {
  std::size_t synced = 0;
  for (Collider* c : colliders_) synced += syncOne(*c) ? 1 : 0;
  return synced;
}

float PhysicsWorld::reachFrom(const glm::vec3& origin) const {
  btVector3 lo, hi;
  bullet_->broadphase.getBroadphaseAabb(lo, hi);
  float far = 0.0f;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                      (corner & 4) ? hi.z() : lo.z());
    far = std::max(far, glm::length(p - origin));
  }
  return far + 1.0f;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                                TriggerQuery triggers) {
  syncTransforms();
  const float dirLength = glm::length(ray.direction);
  if (colliders_.empty() || !(dirLength > 0.0f) || !(maxDistance > 0.0f)) return std::nullopt;
  const glm::vec3 dir = ray.direction / dirLength;
  const float length = std::min(maxDistance, reachFrom(ray.origin));
  const btVector3 from = toBt(ray.origin), to = toBt(ray.origin + dir * length);
  RayCallback cb(from, to, layerMask, triggers);
  bullet_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  return closestHit(cb, cb.m_collisionObject, length);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   std::uint32_t layerMask, TriggerQuery triggers) {
  syncTransforms();
  const float dirLength = glm::length(direction);
  if (colliders_.empty() || !(dirLength > 0.0f) || !(maxDistance > 0.0f) || !(radius > 0.0f))
    return std::nullopt;
  const glm::vec3 dir = direction / dirLength;
  const float length = std::min(maxDistance, reachFrom(origin) + radius);

  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(origin)));
  OverlapCallback overlapping(&probe, nullptr, scratchColliders_);
  bullet_->world.contactTest(&probe, overlapping);

  const btTransform from(btQuaternion::getIdentity(), toBt(origin));
  const btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * length));
  SweepCallback cb(from.getOrigin(), to.getOrigin(), layerMask, triggers, scratchColliders_);
  bullet_->world.convexSweepTest(&sphere, from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  return closestHit(cb, cb.m_hitCollisionObject, length);
}

// ---- per frame -----------------------------------------------------------------
void PhysicsWorld::step() {
  if (stepping_) return;  // a listener asked for a step: this one is still reporting
  stepping_ = true;
  syncTransforms();
  updateTriggers();
  updatePointer();
  stepping_ = false;
}

void PhysicsWorld::updateTriggers() {
  // The lists are members so that a steady frame allocates nothing.
  std::vector<Contact>& now = scratchNow_;
  now.clear();
  for (Collider* t : colliders_) {
    if (!t->isTrigger || !t->inWorld()) continue;
    // Colliders of the trigger's own object are part of it, not visitors.
    OverlapCallback cb(&t->body_->object, &t->object(), scratchColliders_);
    bullet_->world.contactTest(&t->body_->object, cb);
    for (Collider* o : scratchColliders_) now.push_back({t, o});
  }
  auto same = [](const Contact& a, const Contact& b) {
    return a.trigger.get() == b.trigger.get() && a.other.get() == b.other.get();
  };
  std::vector<Contact>& entered = scratchEntered_;
  std::vector<Contact>& left = scratchLeft_;
  entered.clear();
  left.clear();
  for (const Contact& k : now)
    if (std::none_of(contacts_.begin(), contacts_.end(), [&](const Contact& p) { return same(p, k); }))
      entered.push_back(k);
  for (const Contact& k : contacts_)
    if (std::none_of(now.begin(), now.end(), [&](const Contact& n) { return same(n, k); })) left.push_back(k);
  contacts_.swap(now);

  // Listeners may move, disable or destroy colliders: every pair is checked again.
  for (const Contact& k : left)
    if (k.trigger && k.other) notifyContact(*k.trigger, *k.other, &TriggerListener::onTriggerExit);
  for (const Contact& k : entered)
    if (k.trigger && k.other) notifyContact(*k.trigger, *k.other, &TriggerListener::onTriggerEnter);
}

void PhysicsWorld::notifyContact(Collider& trigger, Collider& other,
                                 void (TriggerListener::*hook)(Collider&)) {
  Ref<Collider> t(&trigger), o(&other);
  notifyListeners<TriggerListener>(trigger.object(), [&](TriggerListener& l) {
    if (o) (l.*hook)(*o);
  });
  // A trigger touching a trigger hears of it through its own pair.
  if (o && t && !o->isTrigger)
    notifyListeners<TriggerListener>(o->object(), [&](TriggerListener& l) {
      if (t) (l.*hook)(*t);
    });
}

void PhysicsWorld::updatePointer() {
  if (!pointerRay_) return;
  Collider* now = nullptr;
  if (std::optional<Ray> ray = pointerRay_())
    if (auto hit = raycast(*ray)) now = hit->collider.get();
  Collider* before = hovered_.get();
  if (now == before) return;
  hovered_ = now;
  if (before)
    notifyListeners<PointerExitListener>(before->object(), [](PointerExitListener& l) { l.onPointerExit(); });
}

}  // namespace eng
