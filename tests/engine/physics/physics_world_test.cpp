// PhysicsWorld queries against small scenes: ray casts and sphere sweeps (masks,
// triggers, scaled and parented shapes), trigger contacts, pointer exits, and
// colliders leaving with their objects.
#include "engine/physics/physics_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider_kinds.hpp"
#include "engine/physics/listeners.hpp"
#include "engine/physics/rigid_body.hpp"

namespace {

using eng::PhysicsWorld;
using eng::TriggerQuery;

constexpr float kTol = 1e-3f;
// Starts at the origin and runs along +Z, so an expected distance is simply the z of the face or
// surface that is hit first.
const eng::Ray kForward{{0, 0, 0}, {0, 0, 1}};

// An engine with its physics world and builders for small scenes.
struct TestWorld {
  TestWorld() { eng::log::setEcho(false); }

  // The position is written after the parent is set and goes to localPosition, so it is relative
  // to the parent when there is one and a world position otherwise.
  eng::SceneObject* object(const std::string& name, glm::vec3 position, int layer = 0,
                           eng::SceneObject* parent = nullptr) {
    auto* o = engine.createObject(name);
    if (parent) o->setParent(parent, false);
    o->transform().localPosition = position;
    o->layer = layer;
    return o;
  }
  // The default size is a unit cube, whose near face lies half a unit before its centre: a box at
  // z = 5 is hit at 4.5.
  eng::BoxCollider* box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1),
                        int layer = 0) {
    auto* c = object(name, position, layer)->addComponent<eng::BoxCollider>();
    c->size = size;
    return c;
  }
  eng::SphereCollider* sphere(const std::string& name, glm::vec3 position, float radius) {
    auto* c = object(name, position)->addComponent<eng::SphereCollider>();
    c->radius = radius;
    return c;
  }
  void frame() { engine.frame(1.0 / 60.0); }

  // Members are initialised in declaration order, and the physics reference is taken from the
  // engine, so the engine has to stay declared first.
  eng::Engine engine;
  PhysicsWorld& physics = PhysicsWorld::of(engine);
};

// Gives a miss a printable name, so a table can hold hits and misses in one column and a failed
// comparison shows both names.
std::string hitName(const std::optional<eng::RaycastHit>& hit) {
  return hit ? hit->object()->name : "<miss>";
}

// Inheriting TestWorld lets tests call the builders directly. GoogleTest makes a new fixture for
// each test, so no collider carries over from one test to the next.
class PhysicsTest : public ::testing::Test, public TestWorld {};

TEST_F(PhysicsTest, RaycastTakesTheClosestHitThatPassesMaskAndTriggerFilter) {
  auto* trigger = box("Trigger", {0, 0, 3});
  trigger->isTrigger = true;
  box("Near", {0, 0, 5});
  box("Far", {0, 0, 10}, glm::vec3(1), 3);
  box("Hidden", {0, 0, 1}, glm::vec3(1), eng::kIgnoreQueriesLayer);

  struct Case {
    const char* what;
    eng::Ray ray;
    float maxDistance;
    std::uint32_t mask;
    TriggerQuery triggers;
    const char* expected;
    float distance;
  };
  const float inf = eng::kUnlimited;
  // Clearing layer 0 drops both Trigger and Near, which leaves Far on layer 3 at 10 - 0.5 = 9.5.
  // The lengths 4.0 and 4.6 lie on either side of Near's face at 4.5. The ray beside the boxes
  // runs at x = 2, while they end at x = 0.5. From z = -5000 the way to Near is 5000 + 4.5.
  const Case cases[] = {
      {"default query hits the trigger first", kForward, inf, eng::kDefaultQueryLayers, TriggerQuery::Hit,
       "Trigger", 2.5f},
      {"triggers ignored", kForward, inf, eng::kDefaultQueryLayers, TriggerQuery::Ignore, "Near", 4.5f},
      {"layer 0 masked out", kForward, inf, eng::kDefaultQueryLayers & ~eng::layerBit(0), TriggerQuery::Hit,
       "Far", 9.5f},
      {"every layer includes the query-ignoring one", kForward, inf, eng::kAllLayers, TriggerQuery::Hit,
       "Hidden", 0.5f},
      {"no layer in the mask", kForward, inf, eng::layerBit(7), TriggerQuery::Hit, "<miss>", 0},
      {"too short", kForward, 4.0f, eng::kDefaultQueryLayers, TriggerQuery::Ignore, "<miss>", 0},
      {"just long enough", kForward, 4.6f, eng::kDefaultQueryLayers, TriggerQuery::Ignore, "Near", 4.5f},
      {"pointing away", {{0, 0, 0}, {0, 0, -1}}, inf, eng::kAllLayers, TriggerQuery::Hit, "<miss>", 0},
      {"passing beside", {{2, 0, 0}, {0, 0, 1}}, inf, eng::kAllLayers, TriggerQuery::Hit, "<miss>", 0},
      {"from far behind, unlimited",
       {{0, 0, -5000}, {0, 0, 1}},
       inf,
       eng::kDefaultQueryLayers,
       TriggerQuery::Ignore,
       "Near",
       5004.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto hit = physics.raycast(c.ray, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(hitName(hit), c.expected);
    // An expected miss has passed by now and has no hit data to read.
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, c.distance, kTol);
    // The rays that hit run along +Z, so the point's z is the start plus the distance, for example
    // -5000 + 5004.5 = 4.5, and the face that is met looks back along -Z.
    EXPECT_NEAR(hit->point.z, c.ray.origin.z + c.distance, kTol);
    EXPECT_NEAR(hit->normal.z, -1.0f, kTol);
    // None of these boxes has a RigidBody, so the hit's transform is that of the collider's own
    // object.
    EXPECT_EQ(hit->transform(), &hit->object()->transform());
    EXPECT_EQ(hit->collider->object().name, c.expected);
  }
}

// Each case builds one small scene and casts one ray along +Z (or +X) from the origin.
TEST_F(PhysicsTest, ShapesFollowWorldTransformsScaleAndParents) {
  struct Case {
    const char* what;
    std::function<void(TestWorld&)> build;
    eng::Ray ray;
    float distance;  // < 0: must miss
  };
  const eng::Ray alongX{{0, 0, 0}, {1, 0, 0}};
  const Case cases[] = {
      {"sphere scaled by 2",
       [](TestWorld& t) {
         t.sphere("S", {0, 0, 5}, 0.5f)->object().transform().localScale = glm::vec3(2);
       },
       kForward, 4.0f},
      {"sphere takes the largest scale component",
       [](TestWorld& t) {
         // A sphere stays a sphere under uneven scale: the largest component, 3, gives a radius of
         // 0.5 * 3 = 1.5, and the hit is at 5 - 1.5 = 3.5.
         t.sphere("S", {0, 0, 5}, 0.5f)->object().transform().localScale = {1, 3, 1};
       },
       kForward, 3.5f},
      {"box stretched along z",
       [](TestWorld& t) {
         // The half depth becomes 0.5 * 4 = 2, so the near face is at z = 3.
         t.box("B", {0, 0, 5})->object().transform().localScale = {1, 1, 4};
       },
       kForward, 3.0f},
      {"box centre offset is scaled",
       [](TestWorld& t) {
         auto* b = t.box("B", {0, 0, 5});
         // The offset is in local units and doubles with the object: the centre lands at 5 - 2 =
         // 3, the half depth is 1 and the face is at 2.
         b->center = {0, 0, -1};
         b->object().transform().localScale = glm::vec3(2);
       },
       kForward, 2.0f},
      {"child of a turned, scaled parent",
       [](TestWorld& t) {
         auto* parent = t.object("Parent", {0, 0, 0});
         // A quarter turn about Y carries local +Z onto world +X. With the scale of 2 the child
         // stands at x = 10 with a half size of 1, so the ray along X meets it at 9.
         parent->transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
         parent->transform().localScale = glm::vec3(2);
         t.object("Child", {0, 0, 5}, 0, parent)->addComponent<eng::BoxCollider>();
       },
       alongX, 9.0f},
      {"capsule along z",
       [](TestWorld& t) {
         auto* c = t.object("C", {0, 0, 5})->addComponent<eng::CapsuleCollider>();
         // The height counts the round caps: half of 3 is 1.5, so the tip is at 5 - 1.5 = 3.5.
         c->height = 3.0f;
         c->axis = eng::CapsuleCollider::Axis::Z;
       },
       kForward, 3.5f},
      {"capsule along y is hit on its side",
       [](TestWorld& t) {
         auto* c = t.object("C", {0, 0, 5})->addComponent<eng::CapsuleCollider>();
         // The axis is left at its default here, so the ray meets the side and the distance
         // depends on the radius, 5 - 0.5, and not on the height.
         c->height = 3.0f;
       },
       kForward, 4.5f},
      {"mesh quad reached only through its scale",
       [](TestWorld& t) {
         auto* m = t.object("M", {0, 0, 6})->addComponent<eng::MeshCollider>();
         // The quad reaches x = 1 unscaled and x = 3 at scale 3, so the ray at x = 2 tells whether
         // the scale was applied. The next case casts the same ray without it and has to miss.
         m->setMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
         m->object().transform().localScale = glm::vec3(3);
       },
       {{2, 0, 0}, {0, 0, 1}},
       6.0f},
      {"mesh quad without scale is missed beside it",
       [](TestWorld& t) {
         auto* m = t.object("M", {0, 0, 6})->addComponent<eng::MeshCollider>();
         m->setTriangles({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
       },
       {{2, 0, 0}, {0, 0, 1}},
       -1.0f},
      {"object scaled to nothing",
       [](TestWorld& t) {
         // A scale of zero leaves no volume, and the query has to report a miss rather than a hit
         // at a point.
         t.box("B", {0, 0, 5})->object().transform().localScale = glm::vec3(0);
       },
       kForward, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;  // each case in a world of its own
    c.build(w);
    auto hit = w.physics.raycast(c.ray);
    if (c.distance < 0) {
      EXPECT_EQ(hitName(hit), "<miss>");
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, c.distance, kTol);
    EXPECT_NEAR(glm::length(hit->point - c.ray.pointAt(c.distance)), 0.0f, kTol);
    // The rays meet the shapes head on, so the normal points straight back along the ray. For the
    // mesh this holds for the side the ray comes from.
    EXPECT_NEAR(glm::dot(hit->normal, -c.ray.direction), 1.0f, kTol);
  }
}

// No frame is run in this test, so the ray cast itself has to pick up the new poses. The child is
// never touched: moving its parent to z = 2 takes the face from 4.5 to 6.5, and moving it to x = 3
// puts the box, half a unit wide each way, off the ray.
TEST_F(PhysicsTest, QueriesSeeMovesMadeEarlierInTheFrame) {
  auto* parent = object("Parent", {0, 0, 0});
  object("Child", {0, 0, 5}, 0, parent)->addComponent<eng::BoxCollider>();
  ASSERT_NEAR(physics.raycast(kForward)->distance, 4.5f, kTol);
  parent->transform().localPosition = {0, 0, 2};  // no frame in between
  EXPECT_NEAR(physics.raycast(kForward)->distance, 6.5f, kTol);
  parent->transform().localPosition = {3, 0, 0};
  EXPECT_FALSE(physics.raycast(kForward));
}

// Each case builds a collider on the forward ray, casts once (the world records
// the pose it synced), changes one thing the collider's world pose depends on and
// expects the next ray to find it at its new place.
TEST_F(PhysicsTest, AMovedColliderIsHitAtItsNewPlaceByTheNextRay) {
  struct Case {
    const char* what;
    float expected;  // distance of the second hit; negative: a miss
    void (*change)(TestWorld& w, eng::SceneObject* root, eng::SceneObject* leaf, eng::BoxCollider* box);
  };
  // Expected distances are the new centre less the new half depth. Moving the leaf by 3 gives 8 -
  // 0.5 = 7.5, scaling the root by 2 gives 10 - 1 = 9, and a depth of 3 gives 5 - 1.5 = 3.5.
  // Turning the root swings the leaf out to x = 5, away from the ray.
  const Case cases[] = {
      {"the object itself moves", 7.5f,
       [](TestWorld&, eng::SceneObject*, eng::SceneObject* leaf, eng::BoxCollider*) {
         leaf->transform().localPosition.z += 3.0f;
       }},
      {"the root ancestor moves", 2.5f,
       [](TestWorld&, eng::SceneObject* root, eng::SceneObject*, eng::BoxCollider*) {
         root->transform().localPosition.z -= 2.0f;
       }},
      {"the root turns the child off the ray", -1.0f,
       [](TestWorld&, eng::SceneObject* root, eng::SceneObject*, eng::BoxCollider*) {
         root->transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
       }},
      {"the root scales up", 9.0f,
       [](TestWorld&, eng::SceneObject* root, eng::SceneObject*, eng::BoxCollider*) {
         root->transform().localScale = glm::vec3(2.0f);
       }},
      {"the object gets another parent", 10.5f,
       [](TestWorld& w, eng::SceneObject*, eng::SceneObject* leaf, eng::BoxCollider*) {
         // The leaf keeps its local position of z = 5 under the new parent at z = 6, so its centre
         // goes to 11 and not back to 5.
         leaf->setParent(w.object("Elsewhere", {0, 0, 6}), false);
       }},
      {"the collider's centre moves", 5.5f,
       [](TestWorld&, eng::SceneObject*, eng::SceneObject*, eng::BoxCollider* box) {
         box->center = {0, 0, 1};
       }},
      {"the collider grows", 3.5f,
       [](TestWorld&, eng::SceneObject*, eng::SceneObject*, eng::BoxCollider* box) {
         box->size = {1, 1, 3};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    // Root at the origin, a middle link, the collider 5 ahead: first hit at 4.5.
    auto* root = w.object("Root", {0, 0, 0});
    // The leaf hangs two links below the root, so a change to the root reaches it through a parent
    // whose own local values did not change.
    auto* leaf = w.object("Leaf", {0, 0, 5}, 0, w.object("Middle", {0, 0, 0}, 0, root));
    auto* box = leaf->addComponent<eng::BoxCollider>();
    ASSERT_NEAR(w.physics.raycast(kForward)->distance, 4.5f, kTol);
    ASSERT_NEAR(w.physics.raycast(kForward)->distance, 4.5f, kTol) << "an unchanged pose stays in place";
    c.change(w, root, leaf, box);
    const auto hit = w.physics.raycast(kForward);
    if (c.expected < 0) {
      EXPECT_FALSE(hit) << hitName(hit);
    } else {
      ASSERT_TRUE(hit);
      EXPECT_NEAR(hit->distance, c.expected, kTol);
    }
  }
}

// The return value of syncTransforms is the number of colliders it had to place again, so the
// counts show which changes are noticed.
TEST_F(PhysicsTest, OnlyCollidersThatMovedAreSynced) {
  auto* parent = object("Parent", {0, 0, 0});
  object("A", {0, 0, 5}, 0, parent)->addComponent<eng::BoxCollider>();
  object("B", {0, 0, 8}, 0, parent)->addComponent<eng::BoxCollider>();
  auto* still = box("Still", {4, 0, 5});
  // The first call places the three new colliders; the second finds nothing changed.
  EXPECT_EQ(physics.syncTransforms(), 3u);
  EXPECT_EQ(physics.syncTransforms(), 0u);
  parent->transform().localPosition.x = 1.0f;  // moves both children
  EXPECT_EQ(physics.syncTransforms(), 2u);
  // A change of scale alone counts as a move, and it concerns this one collider.
  still->object().transform().localScale = glm::vec3(2.0f);
  EXPECT_EQ(physics.syncTransforms(), 1u);
  frame();
  EXPECT_EQ(physics.syncTransforms(), 0u) << "a frame with no move syncs nothing";

  // A chain deeper than the recorded one is synced every time, and still right.
  eng::SceneObject* link = object("Link 0", {0, 0, 0});
  // Keeps hold of the first link while the loop below moves on to the twelfth, so the change can
  // be made at the far end of the chain.
  eng::SceneObject* top = link;
  for (int i = 1; i < 12; ++i) link = object("Link " + std::to_string(i), {0, 0, 0}, 0, link);
  object("Deep", {0, 3, 5}, 0, link)->addComponent<eng::BoxCollider>();
  // Runs upwards at x = 0. The earlier boxes at this depth stand clear of it, A from x = 0.5 and
  // Still from x = 3, so Deep is the first thing met, at 3 - 0.5 = 2.5.
  const eng::Ray up{{0, 0, 5}, {0, 1, 0}};
  EXPECT_NEAR(physics.raycast(up)->distance, 2.5f, kTol);
  top->transform().localPosition.y = 1.0f;
  EXPECT_NEAR(physics.raycast(up)->distance, 3.5f, kTol);
}

// A hit answers two questions: its object is the one carrying the collider, while its transform is
// that of the ancestor with the RigidBody, here two levels up.
TEST_F(PhysicsTest, HitOnAChildColliderNamesTheBodyItBelongsTo) {
  auto* body = object("Item", {0, 0, 0});
  body->addComponent<eng::RigidBody>();
  auto* part = object("Handle", {0, 0, 5}, 0, object("Grip", {0, 0, 0}, 0, body));
  part->addComponent<eng::BoxCollider>();
  auto* loose = box("Loose", {0, 0, 8});

  auto hit = physics.raycast(kForward);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object(), part);
  EXPECT_EQ(hit->transform(), &body->transform());

  // Takes Handle off the ray, so the next cast reaches Loose behind it.
  part->setActive(false);
  hit = physics.raycast(kForward);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->transform(), &loose->object().transform()) << "no body: the collider's own transform";
}

TEST_F(PhysicsTest, ShapeChangesAfterTheFirstQueryAreFollowed) {
  // An offered object grows into view from nothing.
  auto* item = box("Item", {0, 0, 5});
  // The collider exists but has no size at the first query. It must come back once the scale does,
  // so a miss at zero scale may not drop it for good.
  item->object().transform().localScale = glm::vec3(0);
  EXPECT_FALSE(physics.raycast(kForward));
  item->object().transform().localScale = glm::vec3(1);
  EXPECT_NEAR(physics.raycast(kForward)->distance, 4.5f, kTol);
  // The shape changes while the transform stays as it was, so the new size has to be noticed by
  // itself: 5 - 1.5 = 3.5.
  item->size = {1, 1, 3};
  EXPECT_NEAR(physics.raycast(kForward)->distance, 3.5f, kTol);

  auto* floor = object("Floor", {0, -2, 0})->addComponent<eng::MeshCollider>();
  // Seen from above, the triangle covers the half of the square where x is greater than z, which
  // holds the ray's x = 0.5, z = 0. It lies at the object's height, 2 below the ray's start.
  floor->setTriangles({{-1, 0, -1}, {1, 0, 1}, {1, 0, -1}});
  const eng::Ray down{{0.5f, 0, 0}, {0, -1, 0}};
  EXPECT_NEAR(physics.raycast(down)->distance, 2.0f, kTol);
  floor->setTriangles({{-1, -1, -1}, {1, -1, 1}, {1, -1, -1}});  // new triangles, a unit lower
  EXPECT_NEAR(physics.raycast(down)->distance, 3.0f, kTol);
  // An empty list is valid and leaves a collider that nothing can hit.
  floor->setTriangles({});
  EXPECT_FALSE(physics.raycast(down));
}

// The distance of a sweep is how far the sphere's centre travels, so a flat wall is met one radius
// early: the face at 9.5 stops a sphere of radius 0.4 at 9.1, and a limit of 9.0 ends the sweep
// before that.
TEST_F(PhysicsTest, SphereSweepSkipsWhatItStartsInAndStopsAtTheFirstWall) {
  // The sweep starts inside its own target, as an orbit camera's does.
  box("Target", {0, 0, 0}, glm::vec3(1), 8);
  box("Wall", {0, 0, 10}, {10, 10, 1}, 4);
  // Its near side is at x = 0.6 - 0.1 = 0.5, between the two radii used below: a sphere of 0.6
  // catches it and one of 0.4 goes by.
  box("Pillar", {0.6f, 0, 5}, {0.2f, 0.2f, 0.2f}, 5);

  struct Case {
    const char* what;
    float radius;
    float maxDistance;
    std::uint32_t mask;
    const char* expected;
    float distance;
  };
  const Case cases[] = {
      // Touches the pillar's near edge (x 0.5, z 4.9): 0.6^2 = 0.5^2 + d^2.
      {"wide sphere grazes the pillar", 0.6f, 20.0f, eng::kAllLayers, "Pillar", 4.9f - std::sqrt(0.11f)},
      {"thin sphere passes the pillar", 0.4f, 20.0f, eng::kAllLayers, "Wall", 9.5f - 0.4f},
      {"pillar's layer ignored", 0.6f, 20.0f, ~eng::layerBit(5), "Wall", 9.5f - 0.6f},
      {"both layers ignored", 0.6f, 20.0f, ~(eng::layerBit(5) | eng::layerBit(4)), "<miss>", 0},
      {"stops short of the wall", 0.4f, 9.0f, eng::kAllLayers, "<miss>", 0},
      {"unlimited", 0.4f, eng::kUnlimited, eng::kAllLayers, "Wall", 9.5f - 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto hit = physics.sphereCast({0, 0, 0}, c.radius, {0, 0, 1}, c.maxDistance, c.mask);
    ASSERT_EQ(hitName(hit), c.expected);
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
    // The contact point lies on the sphere's surface, so it is one radius from the centre at the
    // moment of contact, whichever way it was touched.
    const glm::vec3 centreAtHit(0, 0, hit->distance);
    EXPECT_NEAR(glm::length(hit->point - centreAtHit), c.radius, 2e-3f);
  }
  // A ray from inside the target does not stop there either.
  EXPECT_EQ(hitName(physics.raycast(kForward, eng::kUnlimited, ~eng::layerBit(8))), "Wall");
}

// Disabling the component, deactivating its object and destroying it each take the collider out of
// the queries. The first two can be undone, and the same collider must then be hit again.
TEST_F(PhysicsTest, DisabledDeactivatedAndDestroyedCollidersAreNotHit) {
  auto* b = box("Box", {0, 0, 5});
  ASSERT_EQ(hitName(physics.raycast(kForward)), "Box");

  b->setEnabled(false);
  EXPECT_EQ(hitName(physics.raycast(kForward)), "<miss>");
  b->setEnabled(true);
  EXPECT_EQ(hitName(physics.raycast(kForward)), "Box");

  b->object().setActive(false);
  EXPECT_EQ(hitName(physics.raycast(kForward)), "<miss>");
  b->object().setActive(true);
  EXPECT_EQ(hitName(physics.raycast(kForward)), "Box");

  // Held across the destruction on purpose: the checks below read it afterwards and expect a null
  // collider and object instead of stale pointers.
  auto hit = physics.raycast(kForward);
  // Removal is checked after one frame has run, both through a ray and through the collider count.
  engine.destroy(&b->object());
  frame();
  EXPECT_EQ(hitName(physics.raycast(kForward)), "<miss>");
  EXPECT_EQ(physics.colliderCount(), 0u);
  EXPECT_FALSE(hit->collider);  // an old hit reads as absent
  EXPECT_EQ(hit->object(), nullptr);

  // A destroyed component alone leaves its object in place but out of the world.
  auto* other = box("Other", {0, 0, 7});
  engine.destroy(other);
  frame();
  EXPECT_EQ(hitName(physics.raycast(kForward)), "<miss>");
  EXPECT_NE(engine.findObject("Other"), nullptr);
}

// Records what it hears, as "enter X" / "exit X" / "pointer exit".
class Recorder : public eng::Component, public eng::TriggerListener, public eng::PointerExitListener {
 public:
  std::vector<std::string> events;
  // Both trigger callbacks record the name of the other side's object, so an entry in the zone's
  // log names the visitor and the visitor's log names the zone.
  void onTriggerEnter(eng::Collider& other) override { events.push_back("enter " + other.object().name); }
  void onTriggerExit(eng::Collider& other) override { events.push_back("exit " + other.object().name); }
  void onPointerExit() override { events.push_back("pointer exit"); }
  // Hands over the events and leaves the list empty, so each expectation covers just what happened
  // since the previous take.
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

using Events = std::vector<std::string>;

TEST_F(PhysicsTest, TriggerReportsEntryAndExitToBothSidesOnce) {
  // The faces are at 1 in each direction and the ball's radius is 0.5. At z = 1.2 the ball reaches
  // in to 0.7, which is an entry; at z = 1.6 it ends at 1.1, beyond the face, which is an exit.
  auto* zone = box("Zone", {0, 0, 0}, glm::vec3(2));
  zone->isTrigger = true;
  zone->object().addComponent<eng::BoxCollider>()->size = glm::vec3(0.5f);  // its own solid part
  auto* zoneLog = zone->object().addComponent<Recorder>();
  auto* ball = sphere("Ball", {0, 0, 5}, 0.5f);
  auto* ballLog = ball->object().addComponent<Recorder>();

  // The ball is still far off, but the zone's two colliders already overlap. Colliders of one
  // object must not report each other, so the log stays empty.
  frame();
  EXPECT_EQ(zoneLog->take(), Events{});

  ball->object().transform().localPosition = {0, 0, 1.2f};  // overlapping the face
  frame();
  EXPECT_EQ(zoneLog->take(), Events{"enter Ball"});
  EXPECT_EQ(ballLog->take(), Events{"enter Zone"});

  // Now the ball also overlaps the small solid box on the zone's object. That must not add a
  // second entry.
  ball->object().transform().localPosition = {0.3f, 0, 0};
  frame();
  frame();
  EXPECT_EQ(zoneLog->take(), Events{}) << "staying inside is no new entry";

  ball->object().transform().localPosition = {0, 0, 1.6f};  // just touching: not inside
  frame();
  EXPECT_EQ(zoneLog->take(), Events{"exit Ball"});
  EXPECT_EQ(ballLog->take(), Events{"exit Zone"});

  ball->object().transform().localPosition = {0, 0, 0};
  frame();
  EXPECT_EQ(zoneLog->take(), Events{"enter Ball"});
  // The ball's recorder goes with it, so from here on the zone's log is read alone. The exit
  // callback still reads the ball's name, so the object has to be readable when the exit is
  // delivered.
  engine.destroy(&ball->object());
  frame();
  EXPECT_EQ(zoneLog->take(), Events{"exit Ball"}) << "a destroyed visitor leaves the volume";
  // A further frame must not report the same exit again.
  frame();
  EXPECT_EQ(zoneLog->take(), Events{});
}

TEST_F(PhysicsTest, TriggerSeesAChildMovedByItsParent) {
  auto* zone = box("Zone", {0, 0, 0}, glm::vec3(2));
  zone->isTrigger = true;
  auto* zoneLog = zone->object().addComponent<Recorder>();
  auto* tray = object("Tray", {0, 5, 0});
  // The item sits at its parent's origin and is never moved itself. Lowering the tray to y = 0.5
  // brings it wholly inside the zone, whose top face is at 1.
  object("Item", {0, 0, 0}, 0, tray)->addComponent<eng::SphereCollider>()->radius = 0.25f;

  frame();
  tray->transform().localPosition = {0, 0.5f, 0};
  frame();
  EXPECT_EQ(zoneLog->take(), Events{"enter Item"});
  zone->setEnabled(false);  // the trigger itself goes away
  // No frame lies between disabling the trigger and this check: the exit is delivered within
  // setEnabled, and the frame after it must not repeat it.
  EXPECT_EQ(zoneLog->take(), Events{"exit Item"});
  frame();
  EXPECT_EQ(zoneLog->take(), Events{});
}

TEST_F(PhysicsTest, PointerExitIsReportedOnceWhenTheRayLeavesACollider) {
  eng::Ray pointer = kForward;
  bool pointerPresent = true;
  // The provider reads the two locals by reference, so the test moves or lifts the pointer by
  // assigning to them. It must not be called once the test body has returned. No value means there
  // is no pointer.
  physics.setPointerRayProvider([&]() -> std::optional<eng::Ray> {
    if (!pointerPresent) return std::nullopt;
    return pointer;
  });
  auto* a = box("A", {0, 0, 5});
  auto* aLog = a->object().addComponent<Recorder>();
  auto* b = box("B", {3, 0, 5});
  auto* bLog = b->object().addComponent<Recorder>();

  frame();
  // Coming onto a collider is tracked but not reported, so the log is still empty.
  EXPECT_EQ(physics.colliderUnderPointer(), a);
  EXPECT_EQ(aLog->take(), Events{});

  // The ray goes from one collider to the other with no gap between them. A hears of it once
  // although two frames run, and B, newly reached, hears nothing.
  pointer.origin = {3, 0, 0};  // from A straight onto B
  frame();
  frame();
  EXPECT_EQ(aLog->take(), Events{"pointer exit"});
  EXPECT_EQ(bLog->take(), Events{});

  // The pointer rests while the collider leaves, which counts as an exit just the same.
  b->object().transform().localPosition = {8, 0, 5};  // B moves out from under it
  frame();
  EXPECT_EQ(bLog->take(), Events{"pointer exit"});
  EXPECT_EQ(physics.colliderUnderPointer(), nullptr);

  // Puts the pointer back on A, so that its disappearance below has something to leave.
  pointer.origin = {0, 0, 0};
  frame();
  pointerPresent = false;  // finger lifted
  frame();
  EXPECT_EQ(aLog->take(), Events{"pointer exit"});

  pointerPresent = true;
  frame();
  // A is destroyed while it is the collider under the pointer, and its recorder goes with it. What
  // can still be checked is that the world no longer names it after further frames.
  engine.destroy(&a->object());
  frame();
  frame();
  EXPECT_EQ(physics.colliderUnderPointer(), nullptr);
}

}  // namespace
