// Colliders authored in a scene file: fields, enum names, mesh triangles, and
// the shapes the world builds from them.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace {

TEST(PhysicsFiles, CollidersBuildFromASceneFile) {
  eng::log::setEcho(false);
  eng::ComponentRegistry registry;
  eng::registerPhysicsComponents(registry);
  eng::Engine engine;
  int problems = -1;
  engine.registerScene("Level", [&](eng::Engine& e, eng::Scene& scene) {
    problems = eng::SceneFiles::buildScene(e, registry, nlohmann::json::parse(R"({"objects": [
      {"name": "Slot", "tag": "objPosition", "position": [0, 0, 5], "components": [
         {"type": "BoxCollider", "fields": {"size": [2, 2, 2], "isTrigger": true}},
         {"type": "RigidBody", "fields": {"isStatic": true}}]},
      {"name": "Pole", "position": [4, 0, 5], "components": [
         {"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 4, "axis": "X"}}]},
      {"name": "Floor", "position": [0, -1, 0], "layer": 6, "components": [
         {"type": "MeshCollider", "fields": {
            "vertices": [[-10, 0, -10], [10, 0, -10], [10, 0, 10], [-10, 0, 10]],
            "indices": [0, 2, 1, 0, 3, 2, 0, 1, 99]}}]},
      {"name": "Bad", "components": [{"type": "SphereCollider", "fields": {"radius": "big"}}]}
    ]})"),
                                           scene, "scene \"Level\"");
    return true;
  });
  eng::LogCapture log;
  ASSERT_TRUE(engine.loadSceneNow("Level"));
  EXPECT_EQ(problems, 1) << "the sphere's radius is the one bad value";
  EXPECT_TRUE(log.contains("radius"));

  auto& physics = eng::PhysicsWorld::of(engine);
  auto slot = physics.raycast({{0, 0, 0}, {0, 0, 1}});
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->object()->tag, "objPosition");
  EXPECT_NEAR(slot->distance, 4.0f, 1e-3f);
  EXPECT_TRUE(slot->object()->getComponent<eng::RigidBody>()->isStatic);

  // The capsule lies along X: from x = 2 to x = 6, so a ray down at x = 5.8 meets it.
  auto pole = physics.raycast({{5.8f, 5, 5}, {0, -1, 0}});
  ASSERT_TRUE(pole);
  EXPECT_EQ(pole->object()->name, "Pole");

  // The floor keeps its two good triangles; the one with index 99 is dropped.
  auto floor = physics.raycast({{3, 5, -3}, {0, -1, 0}}, eng::kUnlimited, eng::layerBit(6));
  ASSERT_TRUE(floor);
  EXPECT_NEAR(floor->distance, 6.0f, 1e-3f);
  EXPECT_EQ(engine.findObject("Floor")->getComponent<eng::MeshCollider>()->triangleCount(), 2u);

  // The sphere kept its default radius of 0.5 at the origin.
  auto bad = physics.raycast({{0, 5, 0}, {0, -1, 0}}, eng::kUnlimited, eng::layerBit(0));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->object()->name, "Bad");
  EXPECT_NEAR(bad->distance, 4.5f, 1e-3f);
}

}  // namespace
