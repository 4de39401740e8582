// Pixel checks of what outdoor and night scenes need: the sky gradient and its
// fog, point lights, moving water, and shadows that are soft, sit right under
// their casters and leave lit ground even.
#include "gl_fixture.hpp"

#include <algorithm>

#include "engine/render/mesh_shapes.hpp"

#include "engine/render/point_light.hpp"
#include "engine/render/sky_gradient.hpp"

namespace render_test {
namespace {

using SceneryTest = GlFixture;

int distance(Rgb c, glm::vec3 want) {
  return std::abs(c.r - int(want.r * 255)) + std::abs(c.g - int(want.g * 255)) +
         std::abs(c.b - int(want.b * 255));
}

eng::SkyGradient* addSky(eng::Engine& engine) {
  auto* s = engine.createObject("Sky")->addComponent<eng::SkyGradient>();
  s->zenithColour = {0.1f, 0.2f, 0.8f};
  s->horizonColour = {0.9f, 0.8f, 0.6f};
  s->groundColour = {0.2f, 0.4f, 0.2f};
  return s;
}

TEST_F(SceneryTest, SkyRunsFromTheZenithDownToTheHorizonAndOnToTheGround) {
  // Level camera: the horizon crosses the middle row.
  auto* cam = addCamera({0, 0, 0}, {0, 0, 10}, {1, 0, 1, 1});
  cam->clear = eng::CameraClear::Sky;
  cam->fieldOfView = 120.0f;
  auto* sky = addSky(engine);
  frame();
  const Rgb top = at(kWidth / 2, 0), middle = at(kWidth / 2, kHeight / 2),
            bottom = at(kWidth / 2, kHeight - 1);
  EXPECT_LT(distance(middle, sky->horizonColour), 24) << middle.r << "," << middle.g << "," << middle.b;
  EXPECT_LT(distance(top, sky->zenithColour), distance(top, sky->horizonColour));
  EXPECT_GT(top.b, top.r + 60) << "towards the zenith's blue";
  EXPECT_LT(distance(bottom, sky->groundColour), distance(bottom, sky->horizonColour));
  // Rows in between blend: each row up is no less blue than the one below it, to the top.
  for (int y = kHeight / 2; y > 0; --y) ASSERT_GE(at(kWidth / 2, y - 1).b + 1, at(kWidth / 2, y).b) << y;

  // Without a gradient in the scene the camera clears to its background colour.
  engine.destroy(&sky->object());
  frame();
  frame();
  EXPECT_EQ(at(kWidth / 2, 0).r, 255);
  EXPECT_EQ(at(kWidth / 2, 0).g, 0);
}

TEST_F(SceneryTest, FogFadesFarSurfacesIntoTheHorizon) {
  addLight({50, 0, 0}, false);
  auto* cam = addCamera({0, 1, 0}, {0, 1, 10});
  cam->clear = eng::CameraClear::Sky;
  auto* sky = addSky(engine);
  sky->fogStart = 10;
  sky->fogEnd = 30;
  auto* nearBox = addShape(eng::PrimitiveShape::Box, {-1.2f, 1, 5}, glm::vec3(1), {0.9f, 0.1f, 0.1f, 1});
  auto* farBox = addShape(eng::PrimitiveShape::Box, {12, 1, 40}, glm::vec3(8), {0.9f, 0.1f, 0.1f, 1});
  frame();
  const Rgb n = atScreen(cam->worldToScreenPoint(nearBox->transform().position() - glm::vec3(0, 0, 0.5f)));
  const Rgb f = atScreen(cam->worldToScreenPoint(farBox->transform().position() - glm::vec3(0, 0, 4)));
  EXPECT_GT(n.r, n.g + 80) << "a near box keeps its red";
  EXPECT_LT(distance(f, sky->horizonColour), 12) << f.r << "," << f.g << "," << f.b;
}

TEST_F(SceneryTest, PointLightsLightTheirSurroundingsOnlyWithinTheirRange) {
  // Only a faint ambient light besides the lamps.
  auto* sun = addLight({90, 0, 0}, false);
  sun->intensity = 0;
  sun->ambientColour = glm::vec3(0.05f);
  auto* cam = addCamera({0, 12, -0.01f}, {0, 0, 0});
  addShape(eng::PrimitiveShape::Plane, {0, 0, 0}, {30, 1, 30}, {0.8f, 0.8f, 0.8f, 1});
  auto addLamp = [&](glm::vec3 at, glm::vec3 colour) {
    auto* o = engine.createObject("Lamp");
    o->transform().setPosition(at);
    auto* l = o->addComponent<eng::PointLight>();
    l->colour = colour;
    l->intensity = 2.0f;
    l->range = 3.0f;
    return l;
  };
  addLamp({-3, 1, 0}, {1.0f, 0.3f, 0.1f});
  addLamp({3, 1, 0}, {0.2f, 0.4f, 1.0f});
  frame();
  const Rgb warm = atScreen(cam->worldToScreenPoint({-3, 0, 0}));
  const Rgb cool = atScreen(cam->worldToScreenPoint({3, 0, 0}));
  const Rgb between = atScreen(cam->worldToScreenPoint({0, 0, 0}));
  const Rgb dark = atScreen(cam->worldToScreenPoint({0, 0, 4}));
  EXPECT_GT(warm.r, warm.b + 100) << "a warm lamp's pool is warm";
  EXPECT_GT(cool.b, cool.r + 100) << "a cool lamp's pool is cool";
  EXPECT_GT(warm.brightness(), dark.brightness() + 200);
  // Out of both ranges: the ambient light alone (0.05 x 0.8 x 255 = 10 a channel).
  EXPECT_LE(dark.brightness(), 3 * 12);
  EXPECT_LE(between.brightness(), 3 * 12) << "each lamp's light ends at its range";
}

TEST_F(SceneryTest, WaterMovesWithTimeAndStillMaterialsDoNot) {
  addLight({40, 30, 0}, false);
  auto* cam = addCamera({0, 4, -8}, {0, 0, 0});
  auto water = eng::makeGround({});  // a flat 40 x 40 grid of 64 cells a side
  ASSERT_NE(water, nullptr);
  auto* sea = engine.createObject("Sea");
  auto seaLook = eng::Material::make({0.1f, 0.4f, 0.7f, 1});
  seaLook->waves = 0.3f;
  seaLook->gloss = 0.8f;
  seaLook->specular = 0.6f;
  sea->addComponent<eng::MeshRenderer>(water, seaLook);
  (void)cam;
  auto changedPixels = [&]() {
    frame();
    const auto before = pixels;
    for (int i = 0; i < 20; ++i) engine.frame(1.0 / 60.0);
    frame();
    int changed = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
      changed += std::abs(pixels[i] - before[i]) + std::abs(pixels[i + 2] - before[i + 2]) > 6;
    return changed;
  };
  EXPECT_GT(changedPixels(), kWidth * kHeight / 10) << "the swell moves";
  seaLook->waves = 0.0f;
  EXPECT_EQ(changedPixels(), 0) << "still water stays still";
}

// A box on the floor under a light from the side: its shadow starts at its base,
// its edge fades over a few pixels, and the lit floor around it is even.
TEST_F(SceneryTest, ShadowsAreSoftSitUnderTheirCastersAndLeaveLitGroundEven) {
  auto* sun = addLight({45, 90, 0});  // 45 degrees down, shining along +X: shadows fall to +X
  sun->shadowSoftness = 0.3f;         // a few pixels of this small view
  auto* cam = addCamera({0, 7, -7}, {1.5f, 0, 0});
  cam->isMain = true;  // the shadow box is fitted to the main camera's view
  addShape(eng::PrimitiveShape::Plane, {0, 0, 0}, {40, 1, 40}, {0.9f, 0.9f, 0.9f, 1});
  addShape(eng::PrimitiveShape::Box, {0, 1, 0}, {1, 2, 1}, {0.9f, 0.2f, 0.2f, 1});
  frame();
  auto floorAt = [&](float x, float z) { return atScreen(cam->worldToScreenPoint({x, 0, z})).brightness(); };
  const int open = floorAt(-3, -2), shade = floorAt(1.5f, 0);
  ASSERT_GT(open, shade + 150) << "open " << open << " shadow " << shade;
  // Right at the box's shadowed side the floor is as dark as the middle of the shadow.
  EXPECT_LT(floorAt(0.56f, 0), shade + 25) << "no lit seam between the box and its shadow";
  // Far end of a 2-unit box under a 45 degree light: the shadow ends at x = 2.5.
  EXPECT_LT(floorAt(2.2f, 0), shade + 40);
  EXPECT_GT(floorAt(3.2f, 0), open - 25);
  // Across the shadow's long edge (z = 0.5) the floor fades over a few pixels.
  int midTones = 0;
  for (float z = 0.2f; z <= 0.8f; z += 0.01f) {
    const int b = floorAt(1.5f, z);
    midTones += b > shade + (open - shade) / 5 && b < open - (open - shade) / 5;
  }
  EXPECT_GE(midTones, 3) << "a soft edge, not a step";
  // Lit floor is even: no bands of self-shadowing.
  int lo = 1000, hi = 0;
  for (float x = -6; x <= -1; x += 0.25f)
    for (float z = -3; z <= 3; z += 0.5f) {
      lo = std::min(lo, floorAt(x, z));
      hi = std::max(hi, floorAt(x, z));
    }
  EXPECT_LT(hi - lo, 12) << "lit floor from " << lo << " to " << hi;
}

}  // namespace
}  // namespace render_test
