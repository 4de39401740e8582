// Transforms: world values through the parent, reparenting that keeps the world
// pose, euler angles round-tripping through quaternions, and lookAt.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"

namespace {

// Compares component by component with an absolute tolerance: each of x, y and z must differ by
// less than eps. Rotations and scales leave rounding errors, so exact equality would be too strict
// here.
bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  return glm::all(glm::epsilonEqual(a, b, eps));
}

TEST(Transform, WorldValuesFollowTheParentAndReparentingKeepsTheWorldPose) {
  eng::Engine engine;
  auto* parent = engine.createObject("p");
  auto* child = engine.createObject("c");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().setLocalEulerAngles({0, 90, 0});
  parent->transform().localScale = glm::vec3(2.0f);
  // With false the child's world pose is not kept, and the local position set next is read in the
  // parent's space: (0, 0, 1) scaled to 2, turned to +X and added to 10 gives 12.
  child->setParent(parent, false);
  child->transform().localPosition = {0, 0, 1};
  // +Z of a parent yawed 90 degrees points along +X; scale 2 doubles the offset.
  EXPECT_TRUE(near(child->transform().position(), {12, 0, 0}));
  EXPECT_TRUE(near(parent->transform().forward(), {1, 0, 0}));

  // Keeping the world pose means rewriting the local values. Without that the child would fall
  // back to its local (0, 0, 1) and scale 1.
  child->setParent(nullptr, true);
  EXPECT_TRUE(near(child->transform().position(), {12, 0, 0}));
  EXPECT_TRUE(near(child->transform().lossyScale(), {2, 2, 2}));
  // With no parent left, world and local space are the same, so the position arrives unchanged in
  // localPosition.
  child->transform().setPosition({1, 2, 3});
  EXPECT_TRUE(near(child->transform().localPosition, {1, 2, 3}));
}

TEST(Transform, EulerAnglesRoundTripAndLookAtFacesTheTarget) {
  struct Case {
    glm::vec3 euler;
  };
  for (const Case& c : {Case{{0, 0, 0}}, Case{{30, 45, 0}}, Case{{10, 200, 5}}, Case{{350, 90, 0}}}) {
    const glm::vec3 back = eng::eulerFromQuat(eng::quatFromEuler(c.euler));
    const glm::quat q1 = eng::quatFromEuler(c.euler), q2 = eng::quatFromEuler(back);
    // The quaternions are compared, not the angles, since one rotation has several euler triples
    // (350 and -10 degrees). The absolute dot product is used because q and -q are the same
    // rotation.
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-4f) << c.euler.x << "," << c.euler.y;
  }
  eng::Engine engine;
  auto* o = engine.createObject("o");
  // Looking from z = -5 to the origin gives +Z. The second target shares y and z with the object,
  // so the direction (3, 0, 0) normalises to +X.
  o->transform().localPosition = {0, 0, -5};
  o->transform().lookAt({0, 0, 0});
  EXPECT_TRUE(near(o->transform().forward(), {0, 0, 1}));
  o->transform().lookAt({3, 0, -5});
  EXPECT_TRUE(near(o->transform().forward(), {1, 0, 0}));
}

}  // namespace
