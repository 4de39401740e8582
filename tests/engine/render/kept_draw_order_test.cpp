// The lit passes' order is kept from frame to frame and only fixed up: after any
// change a renderer that has drawn the scene before must draw it as one that sees
// it for the first time (the same runs, so the same calls, and the same pixels).
#include <functional>
#include <string>

#include "gl_fixture.hpp"

namespace render_test {
namespace {

class KeptDrawOrderTest : public GlFixture {
 protected:
  // 24 objects in a 6x4 grid: four meshes, two looks that split runs (lit, unlit).
  void build() {
    addLight({50, 30, 0});
    camera = addCamera({0, 6, -9}, {0, 0, 0});
    camera->isMain = true;
    const eng::PrimitiveShape shapes[] = {eng::PrimitiveShape::Box, eng::PrimitiveShape::Sphere,
                                          eng::PrimitiveShape::Cylinder, eng::PrimitiveShape::Capsule};
    for (int i = 0; i < 24; ++i) {
      const glm::vec3 at{static_cast<float>(i % 6) * 1.4f - 3.5f, 0.0f,
                         static_cast<float>(i / 6) * 1.4f - 2.0f};
      auto* o = addShape(shapes[i % 4], at, glm::vec3(0.8f), {0.2f + 0.1f * (i % 8), 0.5f, 0.3f, 1});
      o->getComponent<eng::MeshRenderer>()->material->unlit = i % 5 == 0;
      objects.push_back(o);
    }
  }

  // A fresh renderer on the same window, with what the fixture's had switched.
  void freshRenderer() {
    ASSERT_TRUE(installFreshRenderer());
    renderer->setLitRunJoining(false);  // one call per run: a split run shows in the count
    renderer->setViewKeeping(false);    // the frame after a change must draw, not reuse its image
  }

  eng::MeshRenderer& mr(int i) {
    return *objects[static_cast<std::size_t>(i)]->getComponent<eng::MeshRenderer>();
  }

  eng::Camera* camera = nullptr;
  std::vector<eng::SceneObject*> objects;
};

TEST_F(KeptDrawOrderTest, AfterEachChangeTheKeptOrderDrawsAsAFreshRendererDoes) {
  struct Change {
    std::string name;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      {"one object's mesh", [this] { mr(7).mesh = eng::Mesh::primitive(eng::PrimitiveShape::Sphere); }},
      {"three meshes at once",
       [this] {
         for (int i : {1, 9, 22}) mr(i).mesh = eng::Mesh::primitive(eng::PrimitiveShape::Box);
       }},
      {"one object's material to another look", [this] { mr(3).material = mr(0).material; }},  // 0 is unlit
      {"a material's look changed in place", [this] { mr(6).material->unlit = true; }},
      {"receives no shadows", [this] { mr(13).receiveShadows = false; }},
      {"one object on a layer the camera does not see",
       [this] {
         objects[4]->layer = 5;
         camera->cullingMask = ~(1u << 5);
       }},
      {"one object added",
       [this] {
         addShape(eng::PrimitiveShape::Cylinder, {0, 1.5f, 0}, glm::vec3(0.5f), {1, 1, 0, 1});
       }},
      {"one object removed", [this] { engine.destroy(objects[10]); }},
      {"one removed and one added (same count)",
       [this] {
         engine.destroy(objects[2]);
         addShape(eng::PrimitiveShape::Capsule, {0, 1.5f, 0}, glm::vec3(0.5f), {0, 1, 1, 1});
       }},
      {"one object disabled", [this] { mr(15).setEnabled(false); }},
      {"one object moved out of view and another into the middle",
       [this] {
         objects[20]->transform().setPosition({0, 0, -30});
         objects[21]->transform().setPosition({0, 1.2f, 0});
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ASSERT_TRUE(engine.loadSceneNow("Test"));
    objects.clear();
    freshRenderer();
    build();
    for (int i = 0; i < 3; ++i) frame();  // an order to keep
    change.apply();
    frame();
    frame();  // destroys are flushed at the end of a frame
    // The kept renderer may keep its shadow map where the fresh one draws it.
    const int keptCalls = renderer->stats().drawCalls - renderer->stats().shadowDrawCalls;
    const int keptObjects = renderer->stats().objectsDrawn;
    const std::vector<std::uint8_t> kept = pixels;

    freshRenderer();
    frame();
    EXPECT_EQ(keptCalls, renderer->stats().drawCalls - renderer->stats().shadowDrawCalls);
    EXPECT_EQ(keptObjects, renderer->stats().objectsDrawn);
    EXPECT_TRUE(kept == pixels) << "the kept order draws other pixels";
  }
}

}  // namespace
}  // namespace render_test
