// Pixel checks of lit scenes: clear colour, the lit and unlit sides of a box,
// the shadow a box throws on the floor.
#include "gl_fixture.hpp"

namespace render_test {
namespace {

using LightingTest = GlFixture;

TEST_F(LightingTest, EmptySceneShowsTheCameraBackground) {
  addCamera({0, 0, -5}, {0, 0, 0}, {1.0f, 0.5f, 0.0f, 1.0f});
  frame();
  for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, kHeight / 2}}) {
    Rgb c = at(x, y);
    EXPECT_EQ(c.r, 255) << x << "," << y;
    EXPECT_NEAR(c.g, 128, 1) << x << "," << y;
    EXPECT_EQ(c.b, 0) << x << "," << y;
  }
}

TEST_F(LightingTest, FaceTowardsTheLightIsBrighterThanTheFaceAway) {
  // Light shines along +X (yaw 90): the box's -X face is lit, its +X face is not.
  addLight({0, 90, 0}, false);
  auto* cam = addCamera({0, 0, -4}, {0, 0, 0});
  auto* box = addShape(eng::PrimitiveShape::Box, {0, 0, 0}, glm::vec3(1.5f), {0.8f, 0.8f, 0.8f, 1});
  box->transform().setEulerAngles({0, 45, 0});  // show the -X and +X faces side by side
  frame();
  // Box turned 45 degrees about Y: the face on screen left is its -X face.
  Rgb left = atScreen(cam->worldToScreenPoint({-0.45f, 0, -0.2f}));
  Rgb right = atScreen(cam->worldToScreenPoint({0.45f, 0, -0.2f}));
  EXPECT_GT(left.brightness(), right.brightness() + 200)
      << "lit " << left.brightness() << " unlit " << right.brightness();
  // The unlit face still gets the ambient light, not black.
  EXPECT_GT(right.brightness(), 60);
}

TEST_F(LightingTest, BoxThrowsAShadowOnTheFloor) {
  addLight({90, 0, 0});  // straight down
  auto* cam = addCamera({0, 6, -6}, {0, 0, 0});
  addShape(eng::PrimitiveShape::Plane, {0, 0, 0}, {20, 1, 20}, {0.9f, 0.9f, 0.9f, 1});
  addShape(eng::PrimitiveShape::Box, {0, 1.5f, 0}, glm::vec3(1.0f), {0.9f, 0.2f, 0.2f, 1});
  frame();
  // Directly under the box (hidden by it from this angle? no: the camera looks
  // down at 45 degrees, so the floor under the box's near edge is in view).
  Rgb shadowed = atScreen(cam->worldToScreenPoint({0, 0, -0.35f}));
  Rgb open = atScreen(cam->worldToScreenPoint({2.5f, 0, -0.35f}));
  EXPECT_LT(shadowed.brightness() + 150, open.brightness())
      << "shadow " << shadowed.brightness() << " open floor " << open.brightness();

  // Without shadows the same spot is as bright as the open floor.
  engine.findFirst<eng::Light>()->shadows = false;
  frame();
  Rgb unshadowed = atScreen(cam->worldToScreenPoint({0, 0, -0.35f}));
  EXPECT_NEAR(unshadowed.brightness(), open.brightness(), 6);
}

TEST_F(LightingTest, MaterialTextureShowsUprightOnAPlaneSeenFromAbove) {
  // 2x2 image: red, green / blue, white (top row first).
  const std::uint8_t img[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto* plane = addShape(eng::PrimitiveShape::Plane, {0, 0, 0}, {4, 1, 4}, {1, 1, 1, 1});
  auto& mat = *plane->getComponent<eng::MeshRenderer>()->material;
  mat.unlit = true;
  mat.texture = eng::Texture::fromRgba(2, 2, img, eng::TextureFilter::Nearest);
  auto* cam = engine.createObject("Top")->addComponent<eng::Camera>();
  cam->object().transform().setPosition({0, 5, 0});
  cam->object().transform().setEulerAngles({90, 0, 0});  // looking down, +Z up on screen
  cam->orthographic = true;
  cam->orthographicSize = 2.0f;
  frame();
  struct Case {
    int x, y;
    Rgb want;
  };
  const Case cases[] = {
      {50, 30, {255, 0, 0}}, {110, 30, {0, 255, 0}}, {50, 90, {0, 0, 255}}, {110, 90, {255, 255, 255}}};
  for (const Case& c : cases) {
    Rgb got = at(c.x, c.y);
    EXPECT_EQ(got.r, c.want.r) << c.x << "," << c.y;
    EXPECT_EQ(got.g, c.want.g) << c.x << "," << c.y;
    EXPECT_EQ(got.b, c.want.b) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace render_test
