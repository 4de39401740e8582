// Coarser meshes for objects small on screen: which objects get them, that they
// batch like any other mesh, that the shadow pass and outlines keep the full
// mesh, and that a coarser sphere covers nearly the pixels the full one does.
#include <cstdlib>
#include <vector>

#include "engine/render/outline.hpp"
#include "gl_fixture.hpp"

namespace render_test {
namespace {

// The fixture's camera (field of view 50, 120 rows) sees a unit sphere's bounding
// sphere (radius 0.87) at about 51 px radius from 2.2 units, 28 px from 4, 17 px
// from 6.5, 11 px from 10, 4.5 px from 25 and 2.8 px from 40: full detail, then
// the sphere's four coarser levels (the last one for the farthest two).
constexpr float kNear = 2.2f, kClose = 4.0f, kHalfway = 6.5f, kMiddle = 10.0f, kFar = 25.0f, kVeryFar = 40.0f;

class DetailTest : public GlFixture {
 protected:
  // The counts below are of instanced runs per detail level: runs of different
  // meshes are not joined into one draw here (lit_join_test.cpp does that).
  void SetUp() override {
    GlFixture::SetUp();
    if (renderer) renderer->setLitRunJoining(false);
  }
  eng::SceneObject* sphereAt(
      float distance, float x, std::shared_ptr<eng::Material> mat,
      std::shared_ptr<eng::Mesh> mesh = eng::Mesh::primitive(eng::PrimitiveShape::Sphere)) {
    auto* o = engine.createObject("Sphere");
    o->transform().setPosition({x, 0, distance});
    o->addComponent<eng::MeshRenderer>(std::move(mesh), std::move(mat));
    return o;
  }
  std::shared_ptr<eng::Material> white() {
    auto m = eng::Material::make({1, 1, 1, 1});
    m->specular = 0.0f;
    return m;
  }
};

TEST_F(DetailTest, ObjectsSmallOnScreenDrawCoarserAndStillBatchByMesh) {
  struct Case {
    const char* name;
    std::vector<float> distances;
    int draws;    // lit pass draw calls (one per mesh of the chain in use)
    int coarser;  // objects drawn coarser
  };
  const Case cases[] = {
      {"all near: full detail, one draw", {kNear, kNear, kNear}, 1, 0},
      {"all far: one coarser draw", {kFar, kFar, kFar}, 1, 3},
      {"all very far: one draw of the coarsest", {kVeryFar, kVeryFar, kVeryFar}, 1, 3},
      {"near and far: one draw per level", {kNear, kFar, kFar}, 2, 2},
      {"three levels", {kNear, kMiddle, kFar}, 3, 2},
      {"every level, mixed",
       {kVeryFar, kNear, kMiddle, kFar, kVeryFar, kClose, kMiddle, kFar, kNear, kClose, kHalfway},
       5,
       9},
  };
  addCamera({0, 0, 0}, {0, 0, 1});
  auto mat = white();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<eng::SceneObject*> made;
    for (std::size_t i = 0; i < c.distances.size(); ++i) {
      const float across = (static_cast<float>(i % 4) - 1.5f) * 0.2f, up = i < 4 ? -0.1f : 0.1f;
      made.push_back(sphereAt(c.distances[i], across * c.distances[i], mat));
      made.back()->transform().setPosition({across * c.distances[i], up * c.distances[i], c.distances[i]});
    }
    frame();
    const eng::RenderStats& s = renderer->stats();
    EXPECT_EQ(s.objectsDrawn, static_cast<int>(c.distances.size()));
    EXPECT_EQ(s.coarserObjectsDrawn, c.coarser);
    EXPECT_EQ(s.drawCalls, c.draws);
    for (auto* o : made) engine.destroy(o);
    frame();  // the destroyed objects go at the end of this frame
  }
}

TEST_F(DetailTest, ShadowsAndOutlinesKeepTheFullMesh) {
  addCamera({0, 0, 0}, {0, 0, 1});
  addLight({50, 30, 0});
  auto mat = white();
  sphereAt(kNear, -1.0f, mat);
  sphereAt(kFar, 2.0f, mat);
  auto* outlined = sphereAt(kFar, -2.0f, mat);
  auto* floor = engine.createObject("Floor");
  floor->transform().setPosition({0, -1, 15});
  floor->transform().localScale = {40, 1, 40};
  floor->addComponent<eng::MeshRenderer>(eng::Mesh::primitive(eng::PrimitiveShape::Plane), white());
  frame();
  // Lit: the floor, the near sphere, the two far ones as one coarser draw. Shadow
  // pass: the three spheres as one draw of the full mesh.
  EXPECT_EQ(renderer->stats().coarserObjectsDrawn, 2);
  EXPECT_EQ(renderer->stats().shadowCastersDrawn, 3);
  EXPECT_EQ(renderer->stats().drawCalls, 3 + 1);

  outlined->addComponent<eng::Outline>();
  frame();
  EXPECT_EQ(renderer->stats().coarserObjectsDrawn, 1)
      << "the outlined sphere's hull is made from its own mesh";
}

TEST_F(DetailTest, ACoarserSphereCoversNearlyThePixelsOfTheFullOneAndANearOneExactlyThem) {
  // The same spheres once through the shared primitive (coarser copies in play)
  // and once through a fresh copy of it (no coarser copies): the images agree
  // exactly where the spheres are large, and nearly where one is drawn coarser.
  struct Case {
    const char* name;
    float distance;
    bool exact;
  };
  const Case cases[] = {{"near: full detail", kNear, true},
                        {"close: the first coarser copy", kClose, false},
                        {"halfway: the second", kHalfway, false},
                        {"middle: the third", kMiddle, false},
                        {"far: coarser", kFar, false},
                        {"very far: the coarsest", kVeryFar, false}};
  addCamera({0, 0, 0}, {0, 0, 1});
  addLight({50, 30, 0}, false);
  auto mat = white();
  const auto full = eng::Mesh::makePrimitive(eng::PrimitiveShape::Sphere);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* shared = sphereAt(c.distance, 0.0f, mat);
    frame();
    const bool coarser = renderer->stats().coarserObjectsDrawn == 1;
    EXPECT_EQ(coarser, !c.exact);
    const std::vector<std::uint8_t> withShared = pixels;
    engine.destroy(shared);
    auto* fresh = sphereAt(c.distance, 0.0f, mat, full);
    frame();
    frame();
    ASSERT_EQ(renderer->stats().coarserObjectsDrawn, 0);
    // Coverage (a pixel the sphere reaches) and shading, pixel by pixel.
    int differing = 0, coveredFull = 0, coveredShared = 0, worst = 0;
    long total = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      int d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(pixels[i + k]) - int(withShared[i + k])));
      differing += d > 0 ? 1 : 0;
      coveredFull += pixels[i] > 0 ? 1 : 0;
      coveredShared += withShared[i] > 0 ? 1 : 0;
      worst = std::max(worst, d);
      total += d;
    }
    EXPECT_GT(coveredFull, 10) << "the sphere is on screen";
    if (c.exact) {
      EXPECT_EQ(differing, 0);
    } else {
      // The outline moves by a fraction of a pixel and the shading a little.
      EXPECT_LE(std::abs(coveredFull - coveredShared), coveredFull / 4 + 1);
      EXPECT_LT(total / coveredFull, 24) << "mean difference over the sphere";
      EXPECT_LT(worst, 128);
    }
    engine.destroy(fresh);
    frame();
  }
}

}  // namespace
}  // namespace render_test
