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

// Each camera gets the lamps whose range reaches its own view, whatever the other
// cameras see and whichever draws first: a lamp outside a view but reaching into
// it still lights its edge, and one that reaches no view changes no pixel.
TEST_F(SceneryTest, EachViewIsLitByTheLampsWhoseRangeReachesIt) {
  auto* sun = addLight({90, 0, 0}, false);
  sun->intensity = 0;
  sun->ambientColour = glm::vec3(0.05f);
  addShape(eng::PrimitiveShape::Plane, {0, 0, 0}, {60, 1, 30}, {0.8f, 0.8f, 0.8f, 1});
  // Left half of the screen looks down at x = -8, the right half at x = +8; the
  // right one draws first.
  auto* left = addCamera({-8, 6, -0.01f}, {-8, 0, 0});
  left->viewport = {0.0f, 0.0f, 0.5f, 1.0f};
  left->depth = 1;
  auto* right = addCamera({8, 6, -0.01f}, {8, 0, 0});
  right->viewport = {0.5f, 0.0f, 0.5f, 1.0f};
  frame();
  const auto dark = pixels;
  const Rgb leftCentre = atScreen(left->worldToScreenPoint({-8, 0, 0}));
  ASSERT_LE(leftCentre.brightness(), 3 * 12) << "the ambient light alone";
  ASSERT_LT(left->worldToScreenPoint({-9.8f, 0, 0}).x, kWidth / 2) << "x = -9.8 is in the left view";

  struct Case {
    const char* name;
    glm::vec3 at;
    bool lightsLeftCentre, lightsLeftEdge;
  };
  const Case cases[] = {
      {"in the left view only", {-8, 1, 0}, true, true},
      // Past the left view's left edge (about x = -9.9 on the floor), reaching in to x = -8.7.
      {"outside the left view, its range reaching in", {-11.5f, 1, 0}, false, true},
      {"between the views, reaching neither", {0, 1, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* o = engine.createObject("Lamp");
    o->transform().setPosition(c.at);
    auto* lamp = o->addComponent<eng::PointLight>();
    lamp->colour = glm::vec3(1.0f);
    lamp->intensity = 2.0f;
    lamp->range = 3.0f;
    frame();
    const int centre = atScreen(left->worldToScreenPoint({-8, 0, 0})).brightness();
    const int edge = atScreen(left->worldToScreenPoint({-9.8f, 0, 0})).brightness();
    const int darkEdge = 3 * 12;
    EXPECT_EQ(centre > leftCentre.brightness() + 60, c.lightsLeftCentre) << centre;
    EXPECT_EQ(edge > darkEdge + 30, c.lightsLeftEdge) << edge;
    if (!c.lightsLeftEdge) EXPECT_EQ(pixels, dark) << "a lamp that reaches no view changes no pixel";
    engine.destroy(o);
    frame();
  }
  // The right view, drawn first, is lit by its own lamp while the left one is not.
  auto* o = engine.createObject("Lamp");
  o->transform().setPosition({8, 1, 0});
  auto* lamp = o->addComponent<eng::PointLight>();
  lamp->intensity = 2.0f;
  lamp->range = 3.0f;
  frame();
  EXPECT_GT(atScreen(right->worldToScreenPoint({8, 0, 0})).brightness(), 200);
  EXPECT_EQ(atScreen(left->worldToScreenPoint({-8, 0, 0})).brightness(), leftCentre.brightness());
}

// Fog begins at a distance from the eye, so a view whose far plane is nearer than
// the fog's start still fogs its corners when they lie past it.
TEST_F(SceneryTest, FogReachesTheCornersOfAViewWhoseFarPlaneIsNearerThanItsStart) {
  addLight({50, 0, 0}, false);
  auto* cam = addCamera({0, 0, 0}, {0, 0, 10});
  cam->clear = eng::CameraClear::Sky;
  cam->fieldOfView = 90.0f;
  cam->farClip = 10.0f;
  auto* sky = addSky(engine);
  sky->fogStart = 10;
  sky->fogEnd = 11;
  // A red wall filling the view at 9.5 along it: its middle is nearer than the
  // fog's start, its corners about twice as far.
  addShape(eng::PrimitiveShape::Box, {0, 0, 9.6f}, {60, 60, 0.2f}, {0.9f, 0.1f, 0.1f, 1});
  frame();
  const Rgb middle = at(kWidth / 2, kHeight / 2), corner = at(1, 1);
  EXPECT_GT(middle.r, middle.g + 80) << "the middle keeps its red";
  EXPECT_LT(distance(corner, sky->horizonColour), 12) << corner.r << "," << corner.g << "," << corner.b;
}

// The sky lies behind everything opaque and under what is transparent: a
// translucent box over it blends with the sky, an opaque one hides it.
TEST_F(SceneryTest, TheSkyStaysBehindOpaqueDrawsAndUnderTranslucentOnes) {
  auto* cam = addCamera({0, 1, 0}, {0, 1, 10}, {1, 0, 1, 1});  // magenta where nothing drew
  cam->clear = eng::CameraClear::Sky;
  addSky(engine);
  frame();
  const glm::vec3 glassAt{1.5f, 1, 6}, solidAt{-1.5f, 1, 6};
  const Rgb skyBehindGlass = atScreen(cam->worldToScreenPoint(glassAt - glm::vec3(0, 0, 0.5f)));
  auto* glass = addShape(eng::PrimitiveShape::Box, glassAt, glm::vec3(1), {0, 0, 1, 0.5f});
  glass->getComponent<eng::MeshRenderer>()->material->unlit = true;
  auto* solid = addShape(eng::PrimitiveShape::Box, solidAt, glm::vec3(1), {1, 0, 0, 1});
  solid->getComponent<eng::MeshRenderer>()->material->unlit = true;
  frame();
  const Rgb g = atScreen(cam->worldToScreenPoint(glassAt - glm::vec3(0, 0, 0.5f)));
  const Rgb s = atScreen(cam->worldToScreenPoint(solidAt - glm::vec3(0, 0, 0.5f)));
  EXPECT_NEAR(g.r, skyBehindGlass.r / 2, 3);
  EXPECT_NEAR(g.g, skyBehindGlass.g / 2, 3);
  EXPECT_NEAR(g.b, skyBehindGlass.b / 2 + 128, 3);
  EXPECT_EQ(s.r, 255);
  EXPECT_EQ(s.g, 0);
  EXPECT_EQ(s.b, 0);
  for (int y = 0; y < kHeight; y += 4)
    for (int x = 0; x < kWidth; x += 4) {
      const Rgb p = at(x, y);
      ASSERT_FALSE(p.r == 255 && p.g == 0 && p.b == 255) << "the clear colour shows at " << x << "," << y;
    }
}

}  // namespace
}  // namespace render_test
