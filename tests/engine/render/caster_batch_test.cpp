// The shadow pass draws all its casters, whatever their meshes, in one call: the
// map it leaves is the one of a call per mesh, a caster moved, turned, reshaped,
// hidden or added is drawn at its new place, and a set of casters too large to
// copy is drawn per mesh as before.
#include <functional>
#include <ostream>

#include "gl_fixture.hpp"

namespace render_test {
namespace {

class CasterBatchTest : public GlFixture {
 public:
  using GlFixture::addShape;
  using GlFixture::frame;
  // The floor under `x` (z = 0) is darker than open floor beside the row.
  bool shadowUnder(float x) const {
    const int under = atScreen(camera->worldToScreenPoint({x, 0, 0})).brightness();
    const int open = atScreen(camera->worldToScreenPoint({x, 0, 2.2f})).brightness();
    return under + 150 < open;
  }

 protected:
  // Light straight down, the main camera looking down at a floor from in front;
  // four casters of four meshes hang over it in a row, so their shadows lie in view.
  void SetUp() override {
    GlFixture::SetUp();
    const ShadowStage stage = addShadowStage();
    light = stage.light;
    camera = stage.camera;
    const eng::PrimitiveShape shapes[] = {eng::PrimitiveShape::Box, eng::PrimitiveShape::Sphere,
                                          eng::PrimitiveShape::Cylinder, eng::PrimitiveShape::RoundedBox};
    for (int i = 0; i < 4; ++i) {
      casters[i] = addShape(shapes[i], {kXs[i], 3, 0}, glm::vec3(1.0f), {0.8f, 0.3f, 0.2f, 1});
      casters[i]->transform().setEulerAngles({0, 20.0f * static_cast<float>(i), 0});
    }
  }

  // The picture of a new renderer that draws the shadow pass one call per mesh.
  std::vector<std::uint8_t> perMeshPicture() {
    EXPECT_TRUE(installFreshRenderer());
    if (!renderer) return {};
    renderer->setShadowCasterBatch(false);
    frame();
    EXPECT_EQ(renderer->stats().shadowMapDraws, 1);
    perMeshShadowDraws = renderer->stats().shadowDrawCalls;
    return pixels;
  }

  static int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
    return n;
  }

  static constexpr float kXs[4] = {-2.4f, -0.8f, 0.8f, 2.4f};
  eng::Light* light = nullptr;
  eng::Camera* camera = nullptr;
  eng::SceneObject* casters[4] = {};
  int perMeshShadowDraws = -1;
};

TEST_F(CasterBatchTest, FourMeshesCastInOneCallTheShadowsOfOneCallPerMesh) {
  frame();
  EXPECT_EQ(renderer->stats().shadowMapDraws, 1);
  EXPECT_EQ(renderer->stats().shadowCastersDrawn, 4);
  EXPECT_EQ(renderer->stats().shadowDrawCalls, 1);
  EXPECT_EQ(renderer->casterBatchBuilds(), 1);
  for (float x : kXs) EXPECT_TRUE(shadowUnder(x)) << "under the caster at x " << x;
  EXPECT_FALSE(shadowUnder(0.0f)) << "between two casters";
  const std::vector<std::uint8_t> batched = pixels;
  const std::vector<std::uint8_t> perMesh = perMeshPicture();
  EXPECT_EQ(perMeshShadowDraws, 4);
  EXPECT_EQ(differing(batched, perMesh), 0);
}

struct Change {
  const char* what;
  std::function<void(CasterBatchTest&, eng::SceneObject* casters[4])> apply;
  bool meshesCopiedAgain;  // the list of meshes changed, not only where they are
  int castersAfter = 4;
  friend void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }
};

class CasterBatchChangeTest : public CasterBatchTest, public ::testing::WithParamInterface<Change> {};

TEST_P(CasterBatchChangeTest, TheRedrawnMapIsTheOneOfOneCallPerMesh) {
  const Change& c = GetParam();
  frame();
  ASSERT_EQ(renderer->casterBatchBuilds(), 1);
  c.apply(*this, casters);
  frame();
  ASSERT_EQ(renderer->stats().shadowMapDraws, 1) << c.what;
  EXPECT_EQ(renderer->stats().shadowDrawCalls, 1) << c.what;
  EXPECT_EQ(renderer->stats().shadowCastersDrawn, c.castersAfter) << c.what;
  EXPECT_EQ(renderer->casterBatchBuilds(), c.meshesCopiedAgain ? 2 : 1) << c.what;
  const std::vector<std::uint8_t> batched = pixels;
  EXPECT_EQ(differing(batched, perMeshPicture()), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CasterBatchChangeTest,
    ::testing::Values(
        Change{"a caster moves (its shadow goes with it)",
               [](CasterBatchTest& t, eng::SceneObject* c[4]) {
                 c[0]->transform().setPosition({-3.8f, 3, 0});
                 t.frame();
                 EXPECT_FALSE(t.shadowUnder(-2.4f)) << "the old place is lit";
                 EXPECT_TRUE(t.shadowUnder(-3.8f)) << "the new place is shadowed";
                 c[0]->transform().setPosition({-4.0f, 3, 0.2f});  // and once more for the checks
               },
               false},
        Change{"a caster turns and grows",
               [](CasterBatchTest&, eng::SceneObject* c[4]) {
                 c[2]->transform().setEulerAngles({30, 45, 10});
                 c[2]->transform().localScale = {1.5f, 0.5f, 1.2f};
               },
               false},
        Change{"a caster's mesh is edited in place",
               [](CasterBatchTest&, eng::SceneObject* c[4]) {
                 auto* mr = c[1]->getComponent<eng::MeshRenderer>();
                 mr->mesh = eng::Mesh::makePrimitive(eng::PrimitiveShape::Sphere);
                 for (auto& v : mr->mesh->vertices) v.position.z += 1.0f;
                 mr->mesh->finish();
               },
               true},
        Change{"a caster is deactivated",
               [](CasterBatchTest&, eng::SceneObject* c[4]) { c[3]->setActive(false); }, true, 3},
        Change{"a caster is added",
               [](CasterBatchTest& t, eng::SceneObject* [4]) {
                 t.addShape(eng::PrimitiveShape::Capsule, {0, 2, 1}, glm::vec3(1.0f), {0.2f, 0.8f, 0.2f, 1});
               },
               true, 5}),
    [](const ::testing::TestParamInfo<Change>& info) { return "Case" + std::to_string(info.index); });

TEST_F(CasterBatchTest, CastersTooLargeToCopyAreDrawnOneCallPerMesh) {
  // A mesh past the batch's vertex limit (its extra vertices unused by any triangle).
  auto big = eng::Mesh::makePrimitive(eng::PrimitiveShape::Box);
  big->vertices.resize(eng::MeshBatch::kMaxVertices + 1, big->vertices.front());
  big->finish();
  casters[0]->getComponent<eng::MeshRenderer>()->mesh = big;
  frame();
  EXPECT_EQ(renderer->stats().shadowDrawCalls, 4);
  EXPECT_EQ(renderer->casterBatchBuilds(), 0);
  EXPECT_TRUE(shadowUnder(kXs[0]));
  const std::vector<std::uint8_t> perMeshAnyway = pixels;
  EXPECT_EQ(differing(perMeshAnyway, perMeshPicture()), 0);
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

TEST_F(CasterBatchTest, ALongListIsCopiedOnlyOnceItComesTwiceInARow) {
  // Past the quick limit (yet within the batch's): a new list is drawn per mesh
  // the first time, and copied once the next redraw brings the same list.
  auto big = eng::Mesh::makePrimitive(eng::PrimitiveShape::Box);
  big->vertices.resize(eng::MeshBatch::kQuickVertices + 1, big->vertices.front());
  big->finish();
  casters[0]->getComponent<eng::MeshRenderer>()->mesh = big;
  float pitch = 90;
  const auto redraw = [&] {
    light->object().transform().setEulerAngles({pitch -= 0.5f, 0, 0});  // a turn: the map is redrawn
    frame();
    EXPECT_EQ(renderer->stats().shadowMapDraws, 1);
  };
  redraw();
  EXPECT_EQ(renderer->stats().shadowDrawCalls, 4) << "a list not seen before";
  redraw();
  EXPECT_EQ(renderer->stats().shadowDrawCalls, 1) << "the same list again: copied";
  EXPECT_EQ(renderer->casterBatchBuilds(), 1);
  casters[3]->setActive(false);
  redraw();
  EXPECT_EQ(renderer->stats().shadowDrawCalls, 3);
  casters[3]->setActive(true);
  redraw();
  EXPECT_EQ(renderer->stats().shadowDrawCalls, 1) << "back to the list it holds";
  EXPECT_EQ(renderer->casterBatchBuilds(), 1);
  EXPECT_TRUE(shadowUnder(kXs[0]));
}

}  // namespace
}  // namespace render_test
