// Events, random numbers and transforms.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/event.hpp"
#include "engine/core/random.hpp"

namespace {

// Both members append the object's name, a member tag and the raised value to one shared log, so a
// single vector shows who ran, through which member and in what order: y.onA(1) logs "y.a1".
struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void onA(int v) { log->push_back(name + ".a" + std::to_string(v)); }
  void onB(int v) { log->push_back(name + ".b" + std::to_string(v)); }
};

TEST(Event, RemovesExactlyTheHandlerOfThatObjectAndMember) {
  std::vector<std::string> log;
  Listener x{&log, "x"}, y{&log, "y"};
  eng::Event<int> e;
  // The three registrations overlap on purpose: the one removed below shares its object with the
  // second and its member with the third, so a match on only one half would take out too many.
  e.add(&x, &Listener::onA);
  e.add(&x, &Listener::onB);
  e.add(&y, &Listener::onA);
  EXPECT_TRUE(e.remove(&x, &Listener::onA));
  EXPECT_FALSE(e.remove(&x, &Listener::onA)) << "already gone";
  e.raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"x.b1", "y.a1"}));
}

TEST(Event, HandlerRemovedDuringRaiseDoesNotRunAfterwardsAndAddedOnesWait) {
  std::vector<std::string> log;
  Listener late{&log, "late"}, added{&log, "added"};
  eng::Event<int> e;
  // Registered ahead of late, so its body runs while late is still to come in the same raise.
  e.add([&](int) {
    log.push_back("first");
    e.remove(&late, &Listener::onA);
    e.add(&added, &Listener::onA);
  });
  e.add(&late, &Listener::onA);
  e.raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  log.clear();
  // The first handler adds the same pair again during this raise, and that second registration
  // waits as the first did, so "added.a2" appears once and not twice.
  e.raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added.a2"}));
}

TEST(Event, SelfRemovingHandlerAndIdsAndAddUnique) {
  eng::Event<> e;
  int runs = 0;
  // Declared before the lambda, which captures it by reference and reads it only when it runs,
  // after add() has stored the real id.
  eng::Event<>::Id id = 0;
  id = e.add([&] {
    ++runs;
    e.remove(id);
  });
  e.raise();
  e.raise();
  EXPECT_EQ(runs, 1);
  std::vector<std::string> log;
  Listener x{&log, "x"};
  eng::Event<int> f;
  f.addUnique(&x, &Listener::onA);
  f.addUnique(&x, &Listener::onA);
  f.raise(3);
  EXPECT_EQ(log, (std::vector<std::string>{"x.a3"}));
}

TEST(Event, AHandlerMayDestroyTheEventItIsRaisedFrom) {
  auto owner = std::make_unique<eng::Event<>>();
  int later = 0;
  // Frees the event while its raise() is still on the stack. The handler behind it is there to
  // show that the rest of the round is dropped.
  owner->add([&] { owner.reset(); });
  owner->add([&] { ++later; });
  owner->raise();  // must not touch the freed event (the address sanitizer checks it)
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(later, 0) << "handlers of a destroyed event do not run";
}

TEST(Random, RangesStayInBoundsAndRepeatWithASeed) {
  eng::Random r(42);
  std::set<int> seen;
  // With five possible values, 2000 draws leave practically no chance of missing one, and the
  // fixed seed gives the same draws on each run.
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(0, 5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5) << "the upper bound is exclusive";
    seen.insert(v);
    const float f = r.range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(r.range(3, 3), 3) << "an empty range returns its minimum";
  // Separate generators with equal seeds must agree draw by draw, so neither may depend on state
  // shared with the other.
  eng::Random a(7), b(7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

// Compares component by component: each of x, y and z has to differ by less than eps, which
// absorbs the rounding of rotations built from degrees.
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
  // With false the child's local scale of 1 is left alone, so the parent's scale of 2 shows in the
  // child's world scale.
  child->setParent(parent, false);
  child->transform().localPosition = {0, 0, 1};
  // +Z of a parent yawed 90 degrees points along +X; scale 2 doubles the offset.
  EXPECT_TRUE(near(child->transform().position(), {12, 0, 0}));
  EXPECT_TRUE(near(parent->transform().forward(), {1, 0, 0}));

  // With true the world pose is written into the local values: with no parent left, the position
  // (12, 0, 0) and the scale of 2 have to come from the child itself.
  child->setParent(nullptr, true);
  EXPECT_TRUE(near(child->transform().position(), {12, 0, 0}));
  EXPECT_TRUE(near(child->transform().lossyScale(), {2, 2, 2}));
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
    // Quaternions are compared because different angle triples can describe one rotation. The
    // absolute value is needed since q and -q are also the same rotation, with a dot product of
    // -1.
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-4f) << c.euler.x << "," << c.euler.y;
  }
  eng::Engine engine;
  auto* o = engine.createObject("o");
  o->transform().localPosition = {0, 0, -5};
  o->transform().lookAt({0, 0, 0});
  EXPECT_TRUE(near(o->transform().forward(), {0, 0, 1}));
  // From (0, 0, -5) the offset to the target is (3, 0, 0), which normalises to +X.
  o->transform().lookAt({3, 0, -5});
  EXPECT_TRUE(near(o->transform().forward(), {1, 0, 0}));
}

TEST(SceneObject, ReparentingRefusesCyclesAndMovesIntoTheParentsScene) {
  eng::Engine engine;
  auto* a = engine.createObject("a");
  auto* b = engine.createObject("b");
  b->setParent(a);
  a->setParent(b);  // would be a cycle
  // The refused call must leave the existing link whole: a stays a root and b stays its child.
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->findChild("b"), b);
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  engine.loadSceneNow("S");
  auto* c = engine.createObject("c");
  // Marked persistent before d is attached, so it is setParent() that has to carry d out of scene
  // S.
  engine.keepAcrossLoads(c);
  auto* d = engine.createObject("d");
  d->setParent(c);
  EXPECT_TRUE(d->scene()->isPersistent());
}

}  // namespace
