// Scene object hierarchy: reparenting refuses cycles, and a child moves into its
// new parent's scene.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"

namespace {

TEST(SceneObject, ReparentingRefusesCyclesAndMovesIntoTheParentsScene) {
  eng::Engine engine;
  auto* a = engine.createObject("a");
  auto* b = engine.createObject("b");
  b->setParent(a);
  a->setParent(b);  // would be a cycle
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->findChild("b"), b);
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  engine.loadSceneNow("S");
  auto* c = engine.createObject("c");
  engine.keepAcrossLoads(c);
  auto* d = engine.createObject("d");
  d->setParent(c);
  EXPECT_TRUE(d->scene()->isPersistent());
}

}  // namespace
