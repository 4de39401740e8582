// The shadow map is kept from one frame to the next while nothing it shows has
// changed: a still scene draws it once and shows the same picture; moving,
// hiding or reshaping a caster, or turning the light, draws it again, and the
// picture is then the one a renderer drawing everything afresh shows.
#include <functional>
#include <ostream>

#include "gl_fixture.hpp"

namespace render_test {
namespace {

class ShadowReuseTest : public GlFixture {
 protected:
  // Light straight down; the main camera looks down at a floor from in front, so the
  // shadows of the boxes hanging 3 units up lie in plain view in front of them.
  void SetUp() override {
    GlFixture::SetUp();
    const ShadowStage stage = addShadowStage();
    light = stage.light;
    camera = stage.camera;
    left = addShape(eng::PrimitiveShape::Box, {-1.5f, 3, 0}, glm::vec3(1.0f), {0.9f, 0.2f, 0.2f, 1});
    right = addShape(eng::PrimitiveShape::Box, {1.5f, 3, 0}, glm::vec3(1.0f), {0.2f, 0.2f, 0.9f, 1});
  }

  // The floor point under `x` (z = 0) as the camera sees it.
  int floorBrightness(float x) const { return atScreen(camera->worldToScreenPoint({x, 0, 0})).brightness(); }

  // The picture a renderer with no map of its own draws of the scene as it is.
  std::vector<std::uint8_t> freshPicture() {
    EXPECT_TRUE(installFreshRenderer());
    if (!renderer) return {};
    frame();
    EXPECT_EQ(renderer->stats().shadowMapDraws, 1);
    return pixels;
  }

  eng::Light* light = nullptr;
  eng::Camera* camera = nullptr;
  eng::SceneObject* left = nullptr;
  eng::SceneObject* right = nullptr;
};

TEST_F(ShadowReuseTest, AStillSceneDrawsItsMapOnceAndShowsTheSamePicture) {
  frame();
  EXPECT_EQ(renderer->stats().shadowMapDraws, 1);
  EXPECT_EQ(renderer->stats().shadowCastersDrawn, 2);
  const std::vector<std::uint8_t> first = pixels;
  ASSERT_LT(floorBrightness(-1.5f) + 150, floorBrightness(0.0f)) << "the left box's shadow is there";
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_EQ(renderer->stats().shadowMapDraws, 0) << "frame " << i;
    EXPECT_EQ(renderer->stats().shadowCastersDrawn, 2) << "the kept map still holds both";
    ASSERT_EQ(pixels, first) << "frame " << i;
  }
  // A small turn of the camera keeps the light's box, so the map too; the shadow stays.
  camera->object().transform().lookAt({0.05f, 0, 0});
  frame();
  EXPECT_EQ(renderer->stats().shadowMapDraws, 0);
  EXPECT_LT(floorBrightness(-1.5f) + 150, floorBrightness(0.0f));
}

// A camera orbiting boxes that hang over a wide floor, the light straight down:
// the view's part of the floor moves on every frame.
class ShadowOrbitTest : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    light = addLight({90, 0, 0});
    light->shadowSoftness = 0.1f;
    light->shadowDistance = 20.0f;
    camera = addCamera(orbit(0), {0, 0, 0});
    camera->isMain = true;
    addShape(eng::PrimitiveShape::Plane, {0, 0, 0}, {120, 1, 120}, {0.9f, 0.9f, 0.9f, 1})
        ->getComponent<eng::MeshRenderer>()
        ->castShadows = false;
    for (int i = 0; i < 8; ++i) {
      const float a = glm::radians(45.0f * static_cast<float>(i));
      boxes.push_back(addShape(eng::PrimitiveShape::Box, {3 * std::sin(a), 2, -3 * std::cos(a)},
                               glm::vec3(1.0f), {0.9f, 0.2f, 0.2f, 1}));
    }
  }
  static glm::vec3 orbit(float degrees) {
    const float a = glm::radians(degrees);
    return {6 * std::sin(a), 12, -6 * std::cos(a)};
  }
  void orbitTo(float degrees, glm::vec3 centre = glm::vec3(0)) {
    camera->object().transform().setPosition(centre + orbit(degrees));
    camera->object().transform().lookAt(centre);
  }
  int floorBrightness(glm::vec3 p) const {
    return atScreen(camera->worldToScreenPoint({p.x, 0, p.z})).brightness();
  }
  // Whether the floor under `p` is darker than the open floor in the ring's middle.
  bool shadowedUnder(glm::vec3 p) const { return floorBrightness(p) + 60 < floorBrightness({0, 0, 0}); }
  bool onScreen(glm::vec3 p) const {
    const glm::vec3 s = camera->worldToScreenPoint(p);
    return s.z > 0 && s.x >= 1 && s.y >= 1 && s.x < kWidth - 1 && s.y < kHeight - 1;
  }

  eng::Light* light = nullptr;
  eng::Camera* camera = nullptr;
  std::vector<eng::SceneObject*> boxes;
};

TEST_F(ShadowOrbitTest, AnOrbitingCameraKeepsOneMapAndEveryShadowInViewIsInIt) {
  // Behind the camera at first: neither it nor its shadow is in view until the
  // camera has come round.
  eng::SceneObject* behind =
      addShape(eng::PrimitiveShape::Box, {0, 3, -8}, glm::vec3(0.8f), {0.2f, 0.9f, 0.2f, 1});
  boxes.push_back(behind);
  frame();
  ASSERT_FALSE(onScreen({0, 0, -8}));
  int draws = 0, shadowsSeen = 0, behindSeen = 0;
  for (int step = 1; step <= 40; ++step) {
    orbitTo(3.0f * static_cast<float>(step));
    frame();
    draws += renderer->stats().shadowMapDraws;
    // Every box whose shadow is on screen shows it, also those whose shadow was
    // out of view when the map was drawn.
    for (eng::SceneObject* b : boxes) {
      const glm::vec3 p = b->transform().position();
      if (!onScreen({p.x, 0, p.z})) continue;
      ++shadowsSeen;
      behindSeen += b == behind ? 1 : 0;
      EXPECT_TRUE(shadowedUnder(p)) << "step " << step << ", box at " << p.x << "," << p.z;
    }
  }
  EXPECT_GT(shadowsSeen, 40);
  EXPECT_GT(behindSeen, 5);
  EXPECT_LE(draws, 1) << "120 degrees of orbit, 40 frames: one map with room, kept";

  // Leaving the box (the orbit moves 40 units away) draws the map again.
  orbitTo(120.0f, {40, 0, 0});
  frame();
  EXPECT_EQ(renderer->stats().shadowMapDraws, 1);
}

TEST_F(ShadowOrbitTest, ACasterThatMovesWhileTheCameraOrbitsIsShadowedAtItsNewPlace) {
  frame();
  for (int step = 1; step <= 10; ++step) {
    orbitTo(3.0f * static_cast<float>(step));
    frame();
  }
  ASSERT_EQ(renderer->stats().shadowMapDraws, 0) << "kept while the camera orbits";
  // The box in front of the camera moves 2.5 units further out.
  eng::SceneObject* box = boxes[0];
  const glm::vec3 from = box->transform().position();
  const glm::vec3 to = from * (5.5f / 3.0f);
  box->transform().setPosition(to);
  orbitTo(33.0f);
  frame();
  EXPECT_EQ(renderer->stats().shadowMapDraws, 1);
  ASSERT_TRUE(onScreen({to.x, 0, to.z}) && onScreen({from.x, 0, from.z}));
  ASSERT_GT(floorBrightness({0, 0, 0}), 250) << "the ring's middle is lit";
  EXPECT_TRUE(shadowedUnder(to)) << "the shadow went with the box";
  EXPECT_NEAR(floorBrightness(from), floorBrightness({0, 0, 0}), 30) << "no shadow left behind";
  orbitTo(36.0f);
  frame();
  EXPECT_EQ(renderer->stats().shadowMapDraws, 0) << "kept again";
  EXPECT_TRUE(shadowedUnder(to));
}

struct Change {
  const char* what;
  std::function<void(ShadowReuseTest&, eng::SceneObject& left, eng::Light& light)> apply;
  bool leftShadowStays;  // under the left box's old place
  bool rightShadowStays = true;
  friend void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }
};

class ShadowReuseChangeTest : public ShadowReuseTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ShadowReuseChangeTest, RedrawsTheMapAndShowsWhatAFreshRendererShows) {
  const Change& c = GetParam();
  frame();
  frame();
  ASSERT_EQ(renderer->stats().shadowMapDraws, 0) << "kept before the change";
  ASSERT_LT(floorBrightness(-1.5f) + 150, floorBrightness(0.0f));

  c.apply(*this, *left, *light);
  frame();
  EXPECT_EQ(renderer->stats().shadowMapDraws, 1) << c.what;
  const bool shadowed = floorBrightness(-1.5f) + 150 < floorBrightness(0.0f);
  EXPECT_EQ(shadowed, c.leftShadowStays) << c.what;
  EXPECT_EQ(floorBrightness(1.5f) + 150 < floorBrightness(0.0f), c.rightShadowStays)
      << c.what << ": right box";
  const std::vector<std::uint8_t> kept = pixels;
  frame();
  EXPECT_EQ(renderer->stats().shadowMapDraws, 0) << c.what << ": kept again once still";
  EXPECT_EQ(pixels, kept) << c.what;

  const std::vector<std::uint8_t> fresh = freshPicture();
  ASSERT_EQ(fresh.size(), kept.size());
  int differing = 0;
  for (std::size_t i = 0; i < fresh.size(); ++i) differing += fresh[i] != kept[i] ? 1 : 0;
  EXPECT_EQ(differing, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ShadowReuseChangeTest,
    ::testing::Values(
        Change{"the caster moves",
               [](ShadowReuseTest&, eng::SceneObject& o, eng::Light&) {
                 o.transform().setPosition({-4, 3, 0});
               },
               false},
        Change{"the caster is deactivated",
               [](ShadowReuseTest&, eng::SceneObject& o, eng::Light&) { o.setActive(false); }, false},
        Change{"the caster's renderer is disabled",
               [](ShadowReuseTest&, eng::SceneObject& o, eng::Light&) {
                 o.getComponent<eng::MeshRenderer>()->setEnabled(false);
               },
               false},
        Change{"the caster's mesh is swapped for one off to the side",
               [](ShadowReuseTest&, eng::SceneObject& o, eng::Light&) {
                 auto mesh = eng::Mesh::makePrimitive(eng::PrimitiveShape::Box);
                 for (auto& v : mesh->vertices) v.position.x -= 2.5f;
                 mesh->finish();
                 o.getComponent<eng::MeshRenderer>()->mesh = std::move(mesh);
               },
               false},
        Change{"the light turns",
               [](ShadowReuseTest&, eng::SceneObject&, eng::Light& l) {
                 l.object().transform().setEulerAngles({75, 0, 0});  // the shadows shift 0.8 along z
               },
               false, false}),
    [](const ::testing::TestParamInfo<Change>& info) { return "Case" + std::to_string(info.index); });

TEST_F(ShadowReuseTest, AnEditedMeshIsDrawnAgainAtItsNewShape) {
  // The mesh is edited between two frames that both use it: only its content changed.
  auto* mr = left->getComponent<eng::MeshRenderer>();
  mr->mesh = eng::Mesh::makePrimitive(eng::PrimitiveShape::Box);
  mr->mesh->finish();
  frame();
  frame();
  ASSERT_EQ(renderer->stats().shadowMapDraws, 0);
  ASSERT_LT(floorBrightness(-1.5f) + 150, floorBrightness(0.0f));
  // Moved off to the side in place: the vertices leave the point above -1.5.
  for (auto& v : mr->mesh->vertices) v.position.x -= 2.5f;
  mr->mesh->finish();
  frame();
  EXPECT_EQ(renderer->stats().shadowMapDraws, 1);
  EXPECT_GT(floorBrightness(-1.5f), floorBrightness(-4.0f) + 150) << "the shadow went with the vertices";
}

TEST_F(ShadowReuseTest, ACasterLeftOutOfTheKeptMapIsDrawnWhenASecondCameraNeedsIt) {
  // A box in the light's box but whose shadow no camera sees: the kept map lacks it.
  // A slab beside and a little ahead of the camera, low over the floor: inside
  // the light's box, but neither it nor the floor under it is in view.
  addShape(eng::PrimitiveShape::Box, {9, 1.2f, -5.8f}, {1, 0.2f, 1}, {0.2f, 0.9f, 0.2f, 1});
  frame();
  frame();
  ASSERT_EQ(renderer->stats().shadowMapDraws, 0);
  ASSERT_EQ(renderer->stats().shadowCastersDrawn, 2) << "the far box's shadow is out of view";
  // A second camera over it, on the right half: the main camera (and so the
  // light's box) is unchanged, yet the map must now hold the far box.
  auto* overFar = addCamera({9, 0.6f, -9}, {9, 0, -5.8f});
  overFar->viewport = {0.5f, 0, 0.5f, 1};
  overFar->depth = 1;
  frame();
  EXPECT_EQ(renderer->stats().shadowMapDraws, 1);
  EXPECT_EQ(renderer->stats().shadowCastersDrawn, 3);
  const Rgb under = atScreen(overFar->worldToScreenPoint({9, 0, -5.8f}));
  const Rgb beside = atScreen(overFar->worldToScreenPoint({9, 0, -4.4f}));
  EXPECT_LT(under.brightness() + 150, beside.brightness())
      << "shadow " << under.brightness() << " open floor " << beside.brightness();
}

}  // namespace
}  // namespace render_test
