// The shadow box fitted to the camera's view: it covers what the camera sees of
// the ground up to the shadow distance, keeps every caster over that area inside
// its depth range, spends its texels on the view rather than on the whole ground,
// and moves in whole texels.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/shadow_fit.hpp"

namespace {

constexpr int kMap = 2048;
const glm::vec3 kLight = glm::normalize(glm::vec3(0.4f, -1.0f, 0.6f));
const glm::mat4 kIdentity(1.0f);

// A camera 10 units back and 8 up, looking at the origin, 60 degrees, 16:9.
glm::mat4 cameraViewProjection(glm::vec3 offset = glm::vec3(0)) {
  const glm::vec3 eye = glm::vec3(0, 8, -10) + offset;
  return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 400.0f) *
         glm::lookAt(eye, offset, glm::vec3(0, 1, 0));
}

struct Scene {
  float groundHalf = 100;
  glm::vec3 casterLo{-0.5f, 0, -0.5f}, casterHi{0.5f, 1, 0.5f};
};

eng::ShadowFit fitted(const glm::mat4& vp, float distance, const Scene& s = {}) {
  eng::ShadowFit fit(kLight);
  fit.addView(eng::ShadowFit::viewSlice(vp, 0.1f, 400.0f, distance));
  fit.addReceiver(kIdentity, {-s.groundHalf, -0.2f, -s.groundHalf}, {s.groundHalf, 0, s.groundHalf});
  fit.addCaster(kIdentity, s.casterLo, s.casterHi);
  EXPECT_TRUE(fit.fit(kMap));
  return fit;
}

glm::vec3 project(const eng::ShadowFit& fit, glm::vec3 p) {
  const glm::vec4 c = fit.viewProjection() * glm::vec4(p, 1);
  return glm::vec3(c) / c.w;
}

bool inside(glm::vec3 ndc) {
  return std::abs(ndc.x) <= 1.0f && std::abs(ndc.y) <= 1.0f && std::abs(ndc.z) <= 1.0f;
}

TEST(ShadowFit, CoversTheGroundTheCameraSeesAndTheCastersAboveIt) {
  const glm::mat4 vp = cameraViewProjection();
  const auto fit = fitted(vp, 30.0f, {100, {-0.5f, 0, -0.5f}, {0.5f, 6, 0.5f}});
  // Ground points in view and nearer than the shadow distance land inside the map.
  int checked = 0;
  for (float x = -40; x <= 40; x += 0.5f)
    for (float z = -40; z <= 40; z += 0.5f) {
      const glm::vec3 p(x, 0, z);
      const glm::vec4 c = vp * glm::vec4(p, 1);
      if (c.w <= 0 || std::abs(c.x) > c.w || std::abs(c.y) > c.w) continue;  // out of view
      if (glm::length(p - glm::vec3(0, 8, -10)) > 29.0f) continue;
      ++checked;
      ASSERT_TRUE(inside(project(fit, p))) << x << "," << z;
    }
  EXPECT_GT(checked, 1000);
  // The tall caster's top is not cut off by the near side of the box.
  for (glm::vec3 corner : {glm::vec3(-0.5f, 6, -0.5f), glm::vec3(0.5f, 6, 0.5f)})
    EXPECT_TRUE(inside(project(fit, corner)));
}

TEST(ShadowFit, SpendsTheMapOnTheViewAndIgnoresCastersAwayFromIt) {
  const glm::mat4 vp = cameraViewProjection();
  const auto near = fitted(vp, 20.0f);
  // A 200-unit ground fitted whole would give a texel of 200 * sqrt(2) / 2048 at best.
  EXPECT_LT(near.texelWorld(), 200.0f / kMap / 2.0f);
  EXPECT_LT(near.texelWorld(), fitted(vp, 60.0f).texelWorld());

  // A tall caster far off to the side changes nothing; one in view does.
  eng::ShadowFit withFar(kLight);
  withFar.addView(eng::ShadowFit::viewSlice(vp, 0.1f, 400.0f, 20.0f));
  withFar.addReceiver(kIdentity, {-100, -0.2f, -100}, {100, 0, 100});
  withFar.addCaster(kIdentity, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
  withFar.addCaster(kIdentity, {80, 0, 80}, {81, 30, 81});
  ASSERT_TRUE(withFar.fit(kMap));
  EXPECT_EQ(withFar.viewProjection(), near.viewProjection());
}

TEST(ShadowFit, MovesInWholeTexelsSoShadowsStayStill) {
  const auto a = fitted(cameraViewProjection(), 20.0f);
  const float texel = a.texelWorld();
  // A pan by a third of a texel: a fixed point keeps its place within its texel.
  const auto b = fitted(cameraViewProjection(glm::vec3(texel / 3, 0, texel / 5)), 20.0f);
  ASSERT_FLOAT_EQ(b.texelWorld(), texel);
  for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(3, 0.5f, 2), glm::vec3(-4, 0, 6)}) {
    const glm::vec2 ta = (glm::vec2(project(a, p)) * 0.5f + 0.5f) * float(kMap);
    const glm::vec2 tb = (glm::vec2(project(b, p)) * 0.5f + 0.5f) * float(kMap);
    const glm::vec2 shift = tb - ta;
    EXPECT_NEAR(shift.x, std::round(shift.x), 0.02f);
    EXPECT_NEAR(shift.y, std::round(shift.y), 0.02f);
  }
}

TEST(ShadowFit, KeepsLastFramesSquareWhileItCoversTheViewAndMovesOnOnceItDoesNot) {
  const auto first = fitted(cameraViewProjection(), 20.0f);
  const auto keptFit = [&](glm::vec3 pan) {
    eng::ShadowFit fit(kLight);
    fit.keep(first.square());
    fit.addView(eng::ShadowFit::viewSlice(cameraViewProjection(pan), 0.1f, 400.0f, 20.0f));
    fit.addReceiver(kIdentity, {-100, -0.2f, -100}, {100, 0, 100});
    fit.addCaster(kIdentity, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
    EXPECT_TRUE(fit.fit(kMap));
    return fit;
  };
  // A pan of a few texels: a fresh fit would move the box, the kept one stays.
  const glm::vec3 small(5 * first.texelWorld(), 0, 3 * first.texelWorld());
  EXPECT_NE(fitted(cameraViewProjection(small), 20.0f).viewProjection(), first.viewProjection());
  const auto still = keptFit(small);
  EXPECT_EQ(still.viewProjection(), first.viewProjection());
  EXPECT_EQ(still.square(), first.square());
  // A pan of 10 units leaves the kept square: the box follows, as a fresh fit would.
  const glm::vec3 far(10, 0, 0);
  const auto moved = keptFit(far);
  EXPECT_EQ(moved.viewProjection(), fitted(cameraViewProjection(far), 20.0f).viewProjection());
  EXPECT_FALSE(moved.square() == first.square());
}

// A fit that keeps `kept` and, once the view leaves it, leaves `room` around the view.
eng::ShadowFit keptFit(const eng::ShadowFit::Square& kept, float room, const glm::mat4& vp, float distance,
                       const Scene& s = {}) {
  eng::ShadowFit fit(kLight);
  fit.keep(kept);
  fit.room(room);
  fit.addView(eng::ShadowFit::viewSlice(vp, 0.1f, 400.0f, distance));
  fit.addReceiver(kIdentity, {-s.groundHalf, -0.2f, -s.groundHalf}, {s.groundHalf, 0, s.groundHalf});
  fit.addCaster(kIdentity, s.casterLo, s.casterHi);
  EXPECT_TRUE(fit.fit(kMap));
  return fit;
}

// Every ground point that `vp` sees nearer than `distance` to `eye` lies inside the box.
void expectCoversTheView(const eng::ShadowFit& fit, const glm::mat4& vp, glm::vec3 eye, float distance) {
  int checked = 0;
  for (float x = -60; x <= 60; x += 1.0f)
    for (float z = -60; z <= 60; z += 1.0f) {
      const glm::vec3 p(x, 0, z);
      const glm::vec4 c = vp * glm::vec4(p, 1);
      if (c.w <= 0 || std::abs(c.x) > c.w || std::abs(c.y) > c.w || glm::length(p - eye) > distance) continue;
      ++checked;
      ASSERT_TRUE(inside(project(fit, p))) << x << "," << z;
    }
  EXPECT_GT(checked, 100);
}

TEST(ShadowFit, AViewThatLeavesItsSquareGetsRoomAndKeepsTheNewSquareWhileItMovesInside) {
  const auto first = fitted(cameraViewProjection(), 20.0f);
  EXPECT_FALSE(first.square().roomy) << "a first fit is tight";
  // A pan of 10 units leaves the square: the new one is larger than a fresh fit,
  // by about the room on both sides, at whole texels, and covers the view.
  const glm::vec3 pan(10, 0, 0);
  const auto fresh = fitted(cameraViewProjection(pan), 20.0f);
  const auto roomy = keptFit(first.square(), 0.25f, cameraViewProjection(pan), 20.0f);
  ASSERT_TRUE(roomy.square().roomy);
  EXPECT_GE(roomy.square().side, 1.4f * fresh.square().side);
  EXPECT_LE(roomy.square().side, 1.7f * fresh.square().side);
  const glm::vec2 texels = roomy.square().centre / roomy.texelWorld();
  EXPECT_NEAR(texels.x, std::round(texels.x), 1e-3f);
  EXPECT_NEAR(texels.y, std::round(texels.y), 1e-3f);
  expectCoversTheView(roomy, cameraViewProjection(pan), glm::vec3(0, 8, -10) + pan, 19.0f);

  // Moves of up to a few units in any direction, and turns of the camera about its
  // target, stay inside: the square and so the box are kept exactly.
  struct Move {
    glm::vec3 offset;
    const char* what;
  };
  for (const Move& m : {Move{{3, 0, 0}, "3 right"}, Move{{-3, 0, 0}, "3 left"}, Move{{0, 0, 3}, "3 ahead"},
                        Move{{0, 0, -3}, "3 back"}, Move{{2, 0, -2}, "2 back right"}}) {
    const glm::vec3 at = pan + m.offset;
    const auto moved = keptFit(roomy.square(), 0.25f, cameraViewProjection(at), 20.0f);
    EXPECT_EQ(moved.square(), roomy.square()) << m.what;
    EXPECT_EQ(moved.viewProjection(), roomy.viewProjection()) << m.what;
    expectCoversTheView(moved, cameraViewProjection(at), glm::vec3(0, 8, -10) + at, 19.0f);
  }
  // Far enough, the view leaves the roomy square too: a new one, with room again.
  const glm::vec3 away = pan + glm::vec3(25, 0, 0);
  const auto left = keptFit(roomy.square(), 0.25f, cameraViewProjection(away), 20.0f);
  EXPECT_FALSE(left.square() == roomy.square());
  EXPECT_TRUE(left.square().roomy);
  expectCoversTheView(left, cameraViewProjection(away), glm::vec3(0, 8, -10) + away, 19.0f);
}

TEST(ShadowFit, TheRoomStopsAtTheReceiversAndTheTexelsStayWithinTwiceAFreshFits) {
  // A small ground, seen whole: room past it would only spread the texels, so the
  // square that leaves room is as large as a fresh one.
  const Scene small{6};
  const auto first = fitted(cameraViewProjection(), 40.0f, small);
  const glm::vec3 pan(0.5f, 0, 0);
  const auto fresh = fitted(cameraViewProjection(pan), 40.0f, small);
  const auto roomy = keptFit({first.square().centre + glm::vec2(30, 0), first.square().side}, 0.25f,
                             cameraViewProjection(pan), 40.0f, small);
  EXPECT_TRUE(roomy.square().roomy);
  EXPECT_EQ(roomy.square().side, fresh.square().side);

  // A square that covers the view but spans more than twice a fresh fit's side
  // (the camera came closer) is not kept: the shadows would be too coarse.
  const auto wide = fitted(cameraViewProjection(), 60.0f);
  const auto closer = keptFit(wide.square(), 0.25f, cameraViewProjection(), 10.0f);
  ASSERT_GT(wide.square().side, 2.0f * fitted(cameraViewProjection(), 10.0f).square().side);
  EXPECT_FALSE(closer.square() == wide.square());
  EXPECT_LT(closer.square().side, wide.square().side);
  // Up to twice, it is.
  const auto middle = fitted(cameraViewProjection(), 14.0f);
  ASSERT_LE(middle.square().side, 2.0f * fitted(cameraViewProjection(), 10.0f).square().side);
  EXPECT_EQ(keptFit(middle.square(), 0.25f, cameraViewProjection(), 10.0f).square(), middle.square());
}

TEST(ShadowFit, NothingToFitWithoutAViewOrAReceiverInIt) {
  eng::ShadowFit noView(kLight);
  noView.addReceiver(kIdentity, {-1, -1, -1}, {1, 0, 1});
  EXPECT_FALSE(noView.fit(kMap));
  eng::ShadowFit farAway(kLight);
  farAway.addView(eng::ShadowFit::viewSlice(cameraViewProjection(), 0.1f, 400.0f, 10.0f));
  farAway.addReceiver(kIdentity, {500, -1, 500}, {501, 0, 501});
  EXPECT_FALSE(farAway.fit(kMap));
}

}  // namespace
