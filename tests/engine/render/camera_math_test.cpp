// Camera maths without GL: rays through viewport and screen points, projection
// of world points, viewports, main-camera lookup. Only the screen size matters.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/renderer.hpp"

namespace {

class CameraMath : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::log::setEcho(false);
    engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("S"));
    eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>(glm::ivec2{800, 400}));
  }
  eng::Camera* camera(glm::vec3 pos, glm::vec3 target) {
    auto* o = engine.createObject("Cam");
    o->transform().setPosition(pos);
    o->transform().lookAt(target);
    return o->addComponent<eng::Camera>();
  }
  eng::Engine engine;
};

void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
      << "(" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << "," << b.y << "," << b.z << ")";
}

TEST_F(CameraMath, CentreRayRunsAlongTheCameraForward) {
  auto* cam = camera({1, 2, 3}, {4, -1, 8});
  eng::Ray r = cam->viewportPointToRay({0.5f, 0.5f});
  expectNear(r.direction, glm::normalize(glm::vec3(3, -3, 5)));
  // Starts on the near plane, in front of the camera.
  EXPECT_NEAR(glm::dot(r.origin - glm::vec3(1, 2, 3), r.direction), cam->nearClip, 1e-3f);
}

TEST_F(CameraMath, ScreenPointsAndWorldPointsRoundTrip) {
  struct Case {
    const char* name;
    bool ortho;
    eng::ViewportRect viewport;
    glm::vec3 world;
  };
  const Case cases[] = {
      {"perspective, full screen", false, {0, 0, 1, 1}, {0.7f, -0.4f, 6.0f}},
      {"perspective, right half", false, {0.5f, 0, 0.5f, 1}, {-1.0f, 0.5f, 9.0f}},
      {"orthographic, bottom strip", true, {0, 0.75f, 1, 0.25f}, {2.0f, 1.0f, 3.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* cam = camera({0, 0, 0}, {0, 0, 1});
    cam->orthographic = c.ortho;
    cam->viewport = c.viewport;
    glm::vec3 s = cam->worldToScreenPoint(c.world);
    EXPECT_NEAR(s.z, c.world.z, 1e-3f);  // distance along forward
    eng::Ray r = cam->screenPointToRay({s.x, s.y});
    // The world point lies on the ray through its own screen point.
    float t = glm::dot(c.world - r.origin, r.direction);
    expectNear(r.pointAt(t), c.world, 2e-3f);
    // And the screen point is inside the camera's viewport.
    glm::vec4 px = cam->pixelRect();
    EXPECT_GE(s.x, px.x);
    EXPECT_LE(s.x, px.x + px.z);
    EXPECT_GE(s.y, px.y);
    EXPECT_LE(s.y, px.y + px.w);
    engine.destroy(&cam->object());
    engine.frame(0.0);
  }
}

TEST_F(CameraMath, ScreenOriginIsTopLeftAndRightIsTheCameraRight) {
  auto* cam = camera({0, 0, -10}, {0, 0, 0});
  const glm::vec3 right = cam->object().transform().right();
  const glm::vec3 up = cam->object().transform().up();
  glm::vec3 pr = cam->worldToScreenPoint(right);
  glm::vec3 pu = cam->worldToScreenPoint(up);
  EXPECT_GT(pr.x, 400.0f);  // screen 800 wide: right of centre
  EXPECT_NEAR(pr.y, 200.0f, 1e-2f);
  EXPECT_LT(pu.y, 200.0f);  // up on screen is a smaller y
  // The top-left pixel's ray leans up and left.
  eng::Ray r = cam->screenPointToRay({0, 0});
  EXPECT_LT(glm::dot(r.direction, right), 0.0f);
  EXPECT_GT(glm::dot(r.direction, up), 0.0f);
}

TEST_F(CameraMath, VerticalFieldOfViewSpansTheViewportHeight) {
  auto* cam = camera({0, 0, 0}, {0, 0, 1});
  cam->fieldOfView = 90.0f;
  // At distance 1 the top edge of a 90 degree view is 1 unit up.
  glm::vec3 top = cam->worldToScreenPoint({0, 1, 1});
  EXPECT_NEAR(top.y, 0.0f, 1e-2f);
  cam->orthographic = true;
  cam->orthographicSize = 2.0f;
  top = cam->worldToScreenPoint({0, 2, 5});
  EXPECT_NEAR(top.y, 0.0f, 1e-2f);
}

TEST_F(CameraMath, RenderTextureTargetsUseTheTextureSize) {
  auto* cam = camera({0, 0, 0}, {0, 0, 1});
  cam->targetTexture = eng::RenderTexture::create(64, 32);
  EXPECT_EQ(cam->targetSize(), glm::ivec2(64, 32));
  glm::vec3 c = cam->worldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(c.x, 32.0f, 1e-3f);
  EXPECT_NEAR(c.y, 16.0f, 1e-3f);
}

TEST_F(CameraMath, CamerasWorkWithoutAnyRenderer) {
  eng::Engine bare;
  bare.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(bare.loadSceneNow("S"));
  auto* o = bare.createObject("Cam");
  auto* cam = o->addComponent<eng::Camera>();
  EXPECT_EQ(cam->targetSize(), eng::Renderer::kDefaultScreenSize);
  eng::Ray r = cam->screenPointToRay({640, 360});
  expectNear(r.direction, {0, 0, 1});
}

TEST_F(CameraMath, MainCameraPrefersTheTagOverTheFlag) {
  EXPECT_EQ(eng::Camera::main(engine), nullptr);
  auto* flagged = camera({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(eng::Camera::main(engine), nullptr);  // neither tagged nor flagged
  flagged->isMain = true;
  EXPECT_EQ(eng::Camera::main(engine), flagged);
  auto* tagged = camera({0, 0, 0}, {0, 0, 1});
  tagged->object().tag = "MainCamera";
  EXPECT_EQ(eng::Camera::main(engine), tagged);
  tagged->setEnabled(false);
  EXPECT_EQ(eng::Camera::main(engine), flagged);
}

// A camera at the origin looking along +Z (field of view 60, 2:1, clips 0.3 and
// 1000): what its frustum says of spheres in, out and across its edges.
TEST_F(CameraMath, FrustumExcludesOnlySpheresWhollyOutsideTheView) {
  auto* cam = camera({0, 0, 0}, {0, 0, 1});
  const eng::Frustum view = eng::Frustum::of(cam->viewProjection());
  // At depth 10 the half height is 10 tan 30 = 5.77 and the half width 11.55.
  struct Case {
    const char* name;
    glm::vec3 centre;
    float radius;
    bool excluded;
  };
  const Case cases[] = {
      {"ahead", {0, 0, 10}, 0.5f, false},
      {"behind the camera", {0, 0, -5}, 1.0f, true},
      {"behind, but reaching past the near clip", {0, 0, -1}, 1.5f, false},
      {"beyond the far clip", {0, 0, 1002}, 1.0f, true},
      {"left of the view", {-14, 0, 10}, 1.0f, true},
      {"left of the view, its edge inside", {-12, 0, 10}, 1.0f, false},
      {"above the view", {0, 8, 10}, 1.0f, true},
      {"above the view, its edge inside", {0, 6.5f, 10}, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view.excludesSphere(c.centre, c.radius), c.excluded);
  }
}

TEST_F(CameraMath, SweptSphereIsExcludedOnlyWhenItsPathNeverEntersTheView) {
  auto* cam = camera({0, 0, 0}, {0, 0, 1});
  const eng::Frustum view = eng::Frustum::of(cam->viewProjection());
  const glm::vec3 above{0, 20, 10};  // out of view, over the middle of it
  struct Case {
    const char* name;
    glm::vec3 from, to;
    bool excluded;
  };
  const Case cases[] = {
      {"falls down through the view", above, {0, -20, 10}, false},
      {"falls, but stops short of it", above, {0, 9, 10}, true},
      {"rises away from it", above, {0, 40, 10}, true},
      {"runs beside it", above, {30, 20, 10}, true},
      {"ends inside it", {-30, 20, 10}, {-5, 0, 10}, false},
      {"inside to start with", {0, 0, 10}, {0, 30, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view.excludesSweptSphere(c.from, c.to, 1.0f), c.excluded);
  }
}

}  // namespace
