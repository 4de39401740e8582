// Orbit camera rig: OrbitCam placement, wrapping, clamping and easing, and the
// pointer and key controllers, driven through the engine's frame loop with
// headless input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/physics/collider_kinds.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "game/puzzle/orbit_cam.hpp"
#include "game/puzzle/orbit_cam_keys.hpp"
#include "game/puzzle/orbit_cam_mouse.hpp"
#include "game/puzzle/puzzle_components.hpp"

namespace {

// One frame at 60 per second keeps the expected numbers simple: a speed of 60 per second moves 1
// per frame, and a dampening of 6 covers 6 / 60 = 0.1 of the remaining way.
constexpr double kStep = 1.0 / 60.0;
constexpr float kTol = 1e-3f;

// Compares each component on its own with EXPECT, so a failure names the axis that is off and the
// test carries on.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// Where a camera at yaw/pitch (degrees) and distance sits relative to its target,
// worked out by hand: pitch raises it, yaw swings it round the vertical axis.
glm::vec3 orbitOffset(float yawDeg, float tiltDeg, float distance) {
  // Yaw 0 puts the camera on the -z side, looking along +z. At distance 10, yaw 90 gives (-10, 0,
  // 0), and a tilt of 30 at yaw 0 gives (0, 5, -8.66).
  const float yaw = glm::radians(yawDeg), tilt = glm::radians(tiltDeg);
  return distance *
         glm::vec3(-std::sin(yaw) * std::cos(tilt), std::sin(tilt), -std::cos(yaw) * std::cos(tilt));
}

// Base for the rig tests: a fresh engine with headless input, a target at the origin and a camera
// carrying an OrbitCam. Smoothing and collision detection keep their fresh value of off, so a test
// that needs either must switch it on.
struct OrbitRig : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    // The builder adds nothing and reports success, so the scene holds just what the test creates.
    engine.registerScene("Rig", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("Rig"));
    input = &eng::Input::install(engine);
    target = engine.createObject("Target");
    camera = engine.createObject("Camera");
    orbit = camera->addComponent<OrbitCam>();
    // Wide limits so a case only meets the limits it sets itself.
    orbit->MinDistance = 0.0f;
    orbit->MaxDistance = 1000.0f;
    orbit->MinRotation = -180.0f;
    orbit->MaxRotation = 180.0f;
    // One degree short of straight down and straight up, where the view direction would line up
    // with the vertical axis.
    orbit->MinTilt = -89.0f;
    orbit->MaxTilt = 89.0f;
    orbit->Target = target;
  }
  // Runs whole engine frames of kStep seconds. Input fed before the call is taken up by the first
  // of them, so a test feeds its events first and then steps.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(kStep);
  }
  glm::vec3 cameraPosition() const { return camera->transform().position(); }

  // The raw pointers below are borrowed from this engine. After a test destroys an object it must
  // not use that object's pointer again.
  eng::Engine engine;
  eng::Input* input = nullptr;
  eng::SceneObject* target = nullptr;
  eng::SceneObject* camera = nullptr;
  OrbitCam* orbit = nullptr;
};

// ---- OrbitCam --------------------------------------------------------------------

TEST_F(OrbitRig, PlacesTheCameraOnTheOrbitLookingAtTheTarget) {
  struct Case {
    float rotation, tilt, distance;
  };
  // Traced for rotation -90, tilt 30, distance 6: the offset is (5.196, 3, 0), so with the target
  // at (1, 2, 3) the camera belongs at (6.196, 5, 3).
  const Case cases[] = {{0, 0, 10}, {90, 0, 10}, {180, 0, 4}, {-90, 30, 6}, {45, -20, 3}, {0, 80, 12}};
  // A target away from the origin shows that the offset is added to its position rather than used
  // as a world position.
  target->transform().localPosition = {1.0f, 2.0f, 3.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " tilt " << c.tilt);
    orbit->Distance = c.distance;
    orbit->Rotation = c.rotation;
    orbit->Tilt = c.tilt;
    step();
    const glm::vec3 expected = glm::vec3(1, 2, 3) + orbitOffset(c.rotation, c.tilt, c.distance);
    expectNear(cameraPosition(), expected);
    expectNear(camera->transform().forward(), glm::normalize(glm::vec3(1, 2, 3) - expected));
  }
}

TEST_F(OrbitRig, AnOrthographicCameraShowsTheOrbitDistanceAsItsSize) {
  auto* lens = camera->addComponent<eng::Camera>();
  orbit->Smoothing = true;
  orbit->ZoomDampening = 6.0f;
  orbit->Distance = 10.0f;
  // The first frame starts the eased distance at the desired 10, which gives the later easing a
  // known starting point.
  step();
  EXPECT_FLOAT_EQ(lens->orthographicSize, 5.0f) << "a perspective camera keeps its size";
  lens->orthographic = true;
  orbit->Distance = 20.0f;
  step();
  // One frame covers 6 / 60 of the way from 10 to 20, so the size is 10 + 0.1 x 10 = 11.
  EXPECT_NEAR(lens->orthographicSize, 11.0f, kTol);  // the eased distance, not the desired one
}

// Order matters: the angles are wrapped into -180 to 180 first and limited afterwards. A yaw of
// -350 becomes 10 and passes limits of -180 to 20; clamped first it would end at -180. Both ends
// of the range are kept, so 540 gives 180 and -540 gives -180.
TEST_F(OrbitRig, WrapsAnglesBeforeClampingAndStoresTheClampedValuesBack) {
  struct Case {
    const char* what;
    float rotationIn, tiltIn, distanceIn;
    float minRotation, maxRotation, minTilt, maxTilt, minDistance, maxDistance;
    float rotation, tilt, distance;
  };
  // The columns follow the struct: input yaw, tilt and distance, then the three pairs of limits,
  // then the expected values. For the huge yaw, 1e9 is 2777777 full turns plus 280 degrees, which
  // reads as -80; a float holds 1e9 exactly, so the result is not blurred by rounding.
  const Case cases[] = {
      {"540 reads as 180", 540, 0, 5, -180, 180, -15, 85, 2, 32, 180, 0, 5},
      {"-540 reads as -180", -540, 0, 5, -180, 180, -15, 85, 2, 32, -180, 0, 5},
      {"190 reads as -170", 190, 0, 5, -180, 180, -15, 85, 2, 32, -170, 0, 5},
      {"wrapped before the clamp", -350, 400, 5, -180, 20, -15, 85, 2, 32, 10, 40, 5},
      {"wrapped, then clamped", 300, -300, 5, -45, 45, -15, 30, 2, 32, -45, 30, 5},
      {"a huge yaw wraps in one step", 1e9f, 0, 5, -180, 180, -15, 85, 2, 32, -80, 0, 5},
      {"distance beyond the maximum", 0, 0, 50, -180, 180, -15, 85, 2, 32, 0, 0, 32},
      {"distance below the minimum", 0, 0, 0.5f, -180, 180, -15, 85, 2, 32, 0, 0, 2},
      {"tilt below the minimum", 0, -60, 5, -180, 180, -15, 85, 2, 32, 0, -15, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one orbit, so each sets all six limits and inherits none from the row before.
    orbit->MinRotation = c.minRotation;
    orbit->MaxRotation = c.maxRotation;
    orbit->MinTilt = c.minTilt;
    orbit->MaxTilt = c.maxTilt;
    orbit->MinDistance = c.minDistance;
    orbit->MaxDistance = c.maxDistance;
    orbit->Rotation = c.rotationIn;
    orbit->Tilt = c.tiltIn;
    orbit->Distance = c.distanceIn;
    step();
    // The public fields themselves must hold the limited values. The controllers add to these
    // fields, so an excess left in them would have to be undone before the camera turned back.
    EXPECT_NEAR(orbit->Rotation, c.rotation, kTol);
    EXPECT_NEAR(orbit->Tilt, c.tilt, kTol);
    EXPECT_NEAR(orbit->Distance, c.distance, kTol);
    // Without smoothing the camera is placed with the clamped values in the same frame.
    expectNear(cameraPosition(), orbitOffset(c.rotation, c.tilt, c.distance));
  }
}

// The eased yaw follows the wrapped difference between the two angles. The plain difference from
// 170 to -170 is -340, and a tenth of that would send the camera to 136 instead of 172.
TEST_F(OrbitRig, SmoothingTurnsTheShortWayThroughTheBackOfTheCircle) {
  orbit->Smoothing = true;
  orbit->RotationDampening = 6.0f;  // a tenth of the way per 1/60 s frame
  orbit->ZoomDampening = 6.0f;
  orbit->TiltDampening = 6.0f;
  step();  // started
  // The arguments are distance, yaw and tilt. SnapTo sets the eased values too, so the easing
  // measured below begins exactly at 170.
  orbit->SnapTo(10.0f, 170.0f, 0.0f);
  orbit->Rotation = -170.0f;
  step();
  // 20 degrees to go through 180: a tenth of it is 2 degrees, onwards from 170.
  EXPECT_NEAR(orbit->currentRotation(), 172.0f, kTol);
  expectNear(cameraPosition(), orbitOffset(172.0f, 0.0f, 10.0f));

  // Each frame leaves nine tenths of the gap, so after 200 frames the remaining 18 degrees have
  // shrunk far below the tolerance.
  step(200);
  expectNear(cameraPosition(), orbitOffset(-170.0f, 0.0f, 10.0f));
  // Never passed through the front of the circle (yaw 0, camera at -z).
  EXPECT_NEAR(orbit->Rotation, -170.0f, kTol);
}

// Each value has its own dampening, and the fraction per frame is dampening times frame time,
// limited to 1. With 1000 that product is about 16.7; without the limit the yaw would shoot far
// past 90.
TEST_F(OrbitRig, SmoothingEasesDistanceAndTiltByTheDampenedFraction) {
  orbit->Smoothing = true;
  orbit->ZoomDampening = 6.0f;         // 0.1 per frame
  orbit->TiltDampening = 12.0f;        // 0.2 per frame
  orbit->RotationDampening = 1000.0f;  // clamped to the whole way
  step();
  orbit->SnapTo(10.0f, 0.0f, 0.0f);
  orbit->Distance = 20.0f;
  orbit->Tilt = 50.0f;
  orbit->Rotation = 90.0f;
  step();
  EXPECT_NEAR(orbit->currentDistance(), 11.0f, kTol);
  EXPECT_NEAR(orbit->currentTilt(), 10.0f, kTol);
  EXPECT_NEAR(orbit->currentRotation(), 90.0f, kTol);
  step();
  // The fraction applies to what is left, not to the original gap: 11 + 0.1 x 9 = 11.9, and for
  // the tilt 10 + 0.2 x 40 = 18.
  EXPECT_NEAR(orbit->currentDistance(), 11.9f, kTol);
  EXPECT_NEAR(orbit->currentTilt(), 18.0f, kTol);
}

TEST_F(OrbitRig, StartTakesTheDesiredValuesAndSnapToSkipsTheEasing) {
  orbit->Smoothing = true;
  // A dampening of 1 covers just a sixtieth of the way per frame. Easing in from zero would leave
  // the distance near 0.12 instead of 7 after the first frame, so a wrong start shows clearly.
  orbit->RotationDampening = orbit->ZoomDampening = orbit->TiltDampening = 1.0f;
  orbit->Distance = 7.0f;
  orbit->Rotation = 30.0f;
  orbit->Tilt = 20.0f;
  step();  // starts from the desired values, no easing in from zero
  expectNear(cameraPosition(), orbitOffset(30.0f, 20.0f, 7.0f));

  orbit->SnapTo(3.0f, -120.0f, 60.0f);
  step();
  expectNear(cameraPosition(), orbitOffset(-120.0f, 60.0f, 3.0f));
  EXPECT_FLOAT_EQ(orbit->Distance, 3.0f);
  EXPECT_FLOAT_EQ(orbit->Rotation, -120.0f);
  EXPECT_FLOAT_EQ(orbit->Tilt, 60.0f);
}

// Limiting and placement depend on a target, but the controller writes the desired values without
// one. The two jobs are checked apart: the camera's position stays put while Rotation still
// follows the pointer.
TEST_F(OrbitRig, WithoutATargetTheCameraStaysWhileControllersStillChangeTheDesiredValues) {
  auto* mouse = camera->addComponent<OrbitCamMouse>();
  mouse->AlwaysOrbit = true;
  orbit->Target = nullptr;
  orbit->Distance = 500.0f;  // beyond MaxDistance: nothing clamps it either
  orbit->MaxDistance = 32.0f;
  camera->transform().localPosition = {5.0f, 6.0f, 7.0f};
  const glm::quat before = camera->transform().rotation();

  // This first move only gives the pointer a known position. RotateSpeed is still at its fresh 0
  // in this frame, so it cannot turn the orbit, and the speed is set afterwards.
  input->feed(eng::InputEvent::pointerMove({100, 100}));
  step();
  mouse->RotateSpeed = 60.0f;
  input->feed(eng::InputEvent::pointerMove({130, 100}));
  step();

  expectNear(cameraPosition(), {5.0f, 6.0f, 7.0f});
  EXPECT_FLOAT_EQ(camera->transform().rotation().w, before.w);
  // 30 pixels read as 3 on the axis, and 3 x 60 / 60 is 3 degrees.
  EXPECT_NEAR(orbit->Rotation, 3.0f, kTol);
  EXPECT_FLOAT_EQ(orbit->Distance, 500.0f);
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A non-finite desired value, limit or follow offset must not replace the last finite state,
// either in the public fields or in the eased values. Infinity is not treated as a very large
// number: an infinite distance keeps the old 10 instead of clamping to the maximum of 1000.
TEST_F(OrbitRig, NonFiniteValuesAreIgnoredAndTheAnglesStayFinite) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(OrbitCam&)> spoil;
  };
  const Case cases[] = {
      {"yaw +inf", [&](OrbitCam& o) { o.Rotation = kInf; }},
      {"yaw NaN", [&](OrbitCam& o) { o.Rotation = kNaN; }},
      {"pitch -inf", [&](OrbitCam& o) { o.Tilt = -kInf; }},
      {"pitch NaN", [&](OrbitCam& o) { o.Tilt = kNaN; }},
      {"distance NaN", [&](OrbitCam& o) { o.Distance = kNaN; }},
      {"distance +inf is not the maximum", [&](OrbitCam& o) { o.Distance = kInf; }},
      {"a limit at infinity", [&](OrbitCam& o) { o.MinRotation = kInf; }},
      {"a snap to nowhere", [&](OrbitCam& o) { o.SnapTo(kNaN, kInf, -kInf); }},
      {"a follow offset at infinity",
       [&](OrbitCam& o) {
         o.FollowBehind = true;
         o.FollowRotationOffset = kInf;
       }},
  };
  // Run with and without smoothing, because a bad value could otherwise survive in the eased state
  // as well as in the desired one.
  for (const bool smoothing : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (smoothing ? ", smoothed" : ""));
      orbit->Smoothing = smoothing;
      orbit->RotationDampening = orbit->TiltDampening = orbit->ZoomDampening = 6.0f;
      // Undoes whatever the previous case spoiled before the known state is set, since the cases
      // share one orbit.
      orbit->FollowBehind = false;
      orbit->FollowRotationOffset = 0.0f;
      orbit->MinRotation = -180.0f;
      // These are the last finite values that the checks below expect to find again.
      orbit->SnapTo(10.0f, 30.0f, 20.0f);
      step();
      c.spoil(*orbit);
      // Several frames, so a bad value that lingers and comes back after the first one is noticed
      // too.
      step(3);
      // The limit and the follow mode must be normal again before the second SnapTo, or the check
      // that the rig still works would run with the spoiled setting.
      orbit->MinRotation = -180.0f;
      orbit->FollowBehind = false;
      // The last finite values stand, desired and placed alike.
      EXPECT_FLOAT_EQ(orbit->Rotation, 30.0f);
      EXPECT_FLOAT_EQ(orbit->Tilt, 20.0f);
      EXPECT_FLOAT_EQ(orbit->Distance, 10.0f);
      EXPECT_NEAR(orbit->currentRotation(), 30.0f, kTol);
      EXPECT_NEAR(orbit->currentTilt(), 20.0f, kTol);
      EXPECT_NEAR(orbit->currentDistance(), 10.0f, kTol);
      expectNear(cameraPosition(), orbitOffset(30.0f, 20.0f, 10.0f));
      // And the rig goes on working.
      orbit->SnapTo(10.0f, -40.0f, 20.0f);
      step();
      expectNear(cameraPosition(), orbitOffset(-40.0f, 20.0f, 10.0f));
    }
  }
  // An eased value that turns non-finite (a dampening that is not a number) takes the desired one.
  orbit->Smoothing = true;
  orbit->SnapTo(10.0f, 30.0f, 20.0f);
  // The public fields are finite here, so only the easing step can produce the bad number: the
  // fraction becomes NaN and so does the eased yaw. The desired 50 is then taken at once.
  orbit->RotationDampening = kNaN;
  orbit->Rotation = 50.0f;
  step();
  EXPECT_FLOAT_EQ(orbit->currentRotation(), 50.0f);
  EXPECT_TRUE(finite(cameraPosition()));
}

// Input can carry extreme or non-finite coordinates, and one such event must not poison the angles
// for the frames after it. The events are followed by an ordinary drag to show that no state is
// left behind.
TEST_F(OrbitRig, AnAbsurdPointerJumpLeavesTheAnglesFiniteAndPlayGoesOn) {
  using T = eng::InputEventType;
  auto* mouse = camera->addComponent<OrbitCamMouse>();
  // The fresh controller has a rotate speed of 0, so without these defaults the jumps would be
  // multiplied away. The orbit button is replaced afterwards because the defaults choose another
  // one.
  mouse->applyAuthoringDefaults();
  mouse->MouseOrbitButton = eng::KeyCode::PointerPrimary;
  orbit->SnapTo(10.0f, 0.0f, 0.0f);
  input->feed(eng::InputEvent::pointerMove({200, 200}));
  input->feed(eng::InputEvent::pointerDown({200, 200}));
  step();
  // Far out and back: the second move's difference overflows to infinity.
  input->feed(eng::InputEvent::pointerMove({3e38f, 3e38f}));
  step();
  input->feed(eng::InputEvent::pointerMove({-3e38f, -3e38f}));
  step();
  eng::InputEvent nan = eng::InputEvent::pointerMove({0, 0});
  // The position is valid and the motion is set by hand, so this event brings a NaN in without any
  // subtraction.
  nan.motion = glm::vec2(std::numeric_limits<float>::quiet_NaN());
  input->feed(nan);
  input->feed(eng::InputEvent::wheelBy(std::numeric_limits<float>::infinity()));
  step();
  // Landing and moving within one frame sends the same overflowing difference through the touch
  // path.
  input->feed(eng::InputEvent::touch(T::TouchDown, 1, {3e38f, 3e38f}));
  input->feed(eng::InputEvent::touch(T::TouchMove, 1, {-3e38f, -3e38f}));
  step();
  input->feed(eng::InputEvent::touch(T::TouchCancel, 1, {0, 0}));
  step();
  // Being finite is not enough: a bound of 180 also shows that the angles are still wrapped.
  for (const float v : {orbit->Rotation, orbit->Tilt, orbit->currentRotation(), orbit->currentTilt()}) {
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_LE(std::abs(v), 180.0f);
  }
  EXPECT_TRUE(std::isfinite(orbit->Distance));
  EXPECT_TRUE(finite(cameraPosition()));

  // A plain drag still turns the camera from wherever it was left (the cancelled
  // finger let go of the primary button).
  orbit->SnapTo(10.0f, 0.0f, 0.0f);
  // The pointer is placed and pressed in a frame of its own, so the move of 30 pixels that follows
  // is measured from 200 and not from the far-off position.
  input->feed(eng::InputEvent::pointerMove({200, 200}));
  input->feed(eng::InputEvent::pointerDown({200, 200}));
  step();
  mouse->RotateSpeed = 60.0f;
  input->feed(eng::InputEvent::pointerMove({230, 200}));
  step();
  EXPECT_NEAR(orbit->Rotation, 3.0f, kTol);
}

// The orbit must notice that its target is gone, not keep a stale reference. Were it still placed,
// the new yaw of 90 would swing the camera from (0, 0, -10) to (-10, 0, 0).
TEST_F(OrbitRig, AnOrbitTargetDestroyedMidGameStopsThePlacement) {
  orbit->Distance = 10.0f;
  step();
  const glm::vec3 placed = cameraPosition();
  engine.destroy(target);
  step();
  orbit->Rotation = 90.0f;
  step();
  expectNear(cameraPosition(), placed);
}

// In follow mode the yaw comes from the target's facing plus the offset, so a target at 90 with an
// offset of 45 gives 135. With the slow dampening an eased yaw would cover under one degree of a
// 90 degree turn in the single frame allowed.
TEST_F(OrbitRig, FollowBehindKeepsTheCameraBehindTheTargetsFacingWithoutEasing) {
  struct Case {
    float targetYaw, offset, cameraYaw;
  };
  // Camera yaw worked out from the facing: behind a target facing +x is yaw 90.
  const Case cases[] = {{0, 0, 0}, {90, 0, 90}, {-90, 0, -90}, {180, 0, 180}, {30, 0, 30}, {90, 45, 135}};
  orbit->FollowBehind = true;
  orbit->Smoothing = true;
  orbit->RotationDampening = 0.5f;  // slow: a follow yaw that was eased would lag far behind
  orbit->Distance = 8.0f;
  target->transform().localPosition = {2.0f, 0.0f, -1.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "target yaw " << c.targetYaw << " offset " << c.offset);
    target->transform().setLocalEulerAngles({0.0f, c.targetYaw, 0.0f});
    orbit->FollowRotationOffset = c.offset;
    step();
    expectNear(cameraPosition(), glm::vec3(2, 0, -1) + orbitOffset(c.cameraYaw, 0.0f, 8.0f));
    // A second check that does not rely on orbitOffset: with no offset and no tilt the camera sits
    // 8 units straight back along the target's own forward direction.
    if (c.offset == 0.0f)
      expectNear(cameraPosition(), target->transform().position() - 8.0f * target->transform().forward());
  }
}

// ---- obstacles ------------------------------------------------------------------------

// A camera 10 units behind its target on -z, a slab 1 unit thick whose near face
// is at z = -4.5: a sphere of radius 0.5 from the target touches it after 4 units.
TEST(OrbitCamObstacles, AWallPullsTheCameraInFrontOfItUnlessItIsIgnored) {
  // The initial values describe the plain case, a wall between target and camera on layer 0 with
  // detection on, so a row names just what differs. Designated initializers must follow the order
  // of these fields, and distance has no initial value, so every row gives it.
  struct Case {
    const char* what;
    int wallLayer = 0;
    float wallZ = -5.0f;
    std::uint32_t ignoreMask = 0;
    bool autoIgnore = false;
    int targetLayer = 0;
    bool detection = true;
    bool targetOwnsTheWall = false;
    float distance;  // of the camera from the target once placed
  };
  // The near face at 4.5 less the fresh camera radius of 0.5 leaves 4 units of travel, and the
  // margin then keeps the camera slightly short of contact.
  const float pulled = 4.0f - OrbitCam::kCollisionMargin;
  // The masks hold one bit per layer, so 1u << 8 stands for layer 8. A wall on layer 8 is
  // therefore skipped with that mask and still hit with 1u << 9.
  const Case cases[] = {
      {.what = "a wall between pulls the camera in", .distance = pulled},
      {.what = "a wall on an ignored layer", .wallLayer = 8, .ignoreMask = 1u << 8, .distance = 10},
      {.what = "a wall on a layer outside the mask",
       .wallLayer = 8,
       .ignoreMask = 1u << 9,
       .distance = pulled},
      {.what = "the target's layer, taken automatically",
       .wallLayer = 8,
       .autoIgnore = true,
       .targetLayer = 8,
       .distance = 10},
      {.what = "an authored mask wins over the automatic one",
       .wallLayer = 8,
       .ignoreMask = 1u << 9,
       .autoIgnore = true,
       .targetLayer = 8,
       .distance = pulled},
      {.what = "detection switched off", .detection = false, .distance = 10},
      {.what = "a wall behind the camera", .wallZ = -15.0f, .distance = 10},
      {.what = "the target's own collider", .targetOwnsTheWall = true, .distance = 10},
  };
  eng::log::setEcho(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine for each row, so no wall is left over from the row before.
    eng::Engine engine;
    engine.registerScene("Walls", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("Walls"));
    auto* target = engine.createObject("Target");
    target->layer = c.targetLayer;
    auto* wall = c.targetOwnsTheWall ? target : engine.createObject("Wall");
    auto* box = wall->addComponent<eng::BoxCollider>();
    box->size = {10.0f, 10.0f, 1.0f};
    // The target has to stay at the origin as the pivot, so its own box is shifted through the
    // collider's center instead of by moving the object. It sits on layer 0 with an empty mask, so
    // the layer rules do not explain why it is skipped.
    if (c.targetOwnsTheWall)
      box->center = {0.0f, 0.0f, c.wallZ};
    else {
      wall->layer = c.wallLayer;
      wall->transform().localPosition = {0.0f, 0.0f, c.wallZ};
    }
    auto* orbit = engine.createObject("Camera")->addComponent<OrbitCam>();
    orbit->Target = target;
    orbit->MaxDistance = 32.0f;
    orbit->Distance = 10.0f;
    orbit->CollisionDetection = c.detection;
    orbit->AutoSetIgnoreLayers = c.autoIgnore;
    orbit->CollisionIgnoreLayerMask = c.ignoreMask;

    // The sweep runs towards where the previous frame put the camera; then it holds.
    for (int frame = 0; frame < 5; ++frame) engine.frame(kStep);
    expectNear(orbit->object().transform().position(), {0.0f, 0.0f, -c.distance});
    if (c.autoIgnore) {
      // The automatic choice writes the target's layer into the mask, here 1 << 8, but only when
      // the mask is empty; an authored value stays as it was.
      EXPECT_EQ(orbit->CollisionIgnoreLayerMask, c.ignoreMask ? c.ignoreMask : 1u << 8);
    }
  }
}

TEST_F(OrbitRig, TheCameraGoesBackOutOnceTheWallIsGone) {
  orbit->CollisionDetection = true;
  orbit->Distance = 10.0f;
  auto* wall = engine.createObject("Wall");
  wall->addComponent<eng::BoxCollider>()->size = {10.0f, 10.0f, 1.0f};
  wall->transform().localPosition = {0.0f, 0.0f, -5.0f};
  // Two frames are needed: the first places the camera at the full distance, and the second sweeps
  // towards that place and meets the wall.
  step(2);
  // The eased distance shrinks while the desired one is left alone. That is what lets the camera
  // return by itself, and with smoothing off it does so without a gradual approach.
  EXPECT_NEAR(orbit->currentDistance(), 4.0f - OrbitCam::kCollisionMargin, kTol);
  EXPECT_FLOAT_EQ(orbit->Distance, 10.0f) << "the desired distance is kept";
  engine.destroy(wall);
  step(2);
  expectNear(cameraPosition(), {0.0f, 0.0f, -10.0f});
}

// The body is added before the first frame, so it is there when the orbit starts. With its
// rotation free, physics could turn the camera away from the direction the orbit gives it.
TEST_F(OrbitRig, StartFreezesTheRotationOfARigidBody) {
  auto* body = camera->addComponent<eng::RigidBody>();
  step();
  EXPECT_TRUE(body->freezeRotation);
}

// ---- OrbitCamMouse ---------------------------------------------------------------

struct MouseRig : OrbitRig {
  void SetUp() override {
    OrbitRig::SetUp();
    // The controllers' own arithmetic, undisturbed by the orbit's clamping.
    orbit->Target = nullptr;
    orbit->Distance = 10.0f;
    mouse = camera->addComponent<OrbitCamMouse>();
    mouse->MouseOrbitButton = eng::KeyCode::PointerPrimary;
    mouse->RotateSpeed = 60.0f;  // one unit of axis per frame turns one degree
    mouse->TiltSpeed = 60.0f;
    mouse->ZoomSpeed = 600.0f;
    // Parks the pointer in a frame without a button held, so later drags are measured from a known
    // point and this first move turns nothing.
    input->feed(eng::InputEvent::pointerMove({200, 200}));
    step();
  }
  // Moves the pointer by (dx, dy) pixels in one frame (y down, as screens count).
  void drag(float dx, float dy) {
    // Relative to the current position, so successive drags add up instead of starting again from
    // the same point.
    const glm::vec2 p = input->pointerPosition() + glm::vec2(dx, dy);
    input->feed(eng::InputEvent::pointerMove(p));
    step();
  }
  // The press gets a frame of its own, so a following drag happens with the button already down.
  void press(int button = 0) {
    input->feed(eng::InputEvent::pointerDown(input->pointerPosition(), button));
    step();
  }
  void release(int button = 0) {
    input->feed(eng::InputEvent::pointerUp(input->pointerPosition(), button));
    step();
  }
  OrbitCamMouse* mouse = nullptr;
};

TEST_F(MouseRig, DragWithTheOrbitButtonHeldTurnsAndDraggingUpLowersThePitch) {
  press();
  // The pixel y axis points down and "Mouse Y" points up, so moving up 20 pixels reads as +2, and
  // the controller subtracts it from the tilt.
  drag(30.0f, -20.0f);  // right 30 px, up 20 px: "Mouse X" 3, "Mouse Y" 2
  EXPECT_NEAR(orbit->Rotation, 3.0f, kTol);
  EXPECT_NEAR(orbit->Tilt, -2.0f, kTol);
  release();
  drag(50.0f, 50.0f);
  EXPECT_NEAR(orbit->Rotation, 3.0f, kTol);
  EXPECT_NEAR(orbit->Tilt, -2.0f, kTol);
}

// The finger acts as the primary button and pointer. It lands 100 pixels from the parked pointer
// in both directions, and counting that jump as motion would turn the orbit by 10 degrees.
TEST_F(MouseRig, AOneFingerDragTurnsWithThePrimaryButtonAsTheOrbitButton) {
  using T = eng::InputEventType;
  input->feed(eng::InputEvent::touch(T::TouchDown, 0, {300, 300}));
  step();
  EXPECT_FLOAT_EQ(orbit->Rotation, 0.0f) << "a finger landing is not a drag";
  input->feed(eng::InputEvent::touch(T::TouchMove, 0, {340, 310}));  // right 40, down 10
  step();
  EXPECT_NEAR(orbit->Rotation, 4.0f, kTol);
  // Moving down 10 pixels reads as -1 on "Mouse Y", and subtracting it raises the tilt by 1.
  EXPECT_NEAR(orbit->Tilt, 1.0f, kTol);
  input->feed(eng::InputEvent::touch(T::TouchUp, 0, {340, 310}));
  step();
  EXPECT_FALSE(input->cursorLocked);
}

TEST_F(MouseRig, OnlyTheChosenButtonOrAlwaysOrbitTurns) {
  mouse->MouseOrbitButton = eng::KeyCode::PointerSecondary;
  press(0);
  drag(30.0f, 0.0f);
  EXPECT_FLOAT_EQ(orbit->Rotation, 0.0f) << "the primary button is not the orbit button";
  release(0);

  press(1);
  drag(30.0f, 0.0f);
  EXPECT_NEAR(orbit->Rotation, 3.0f, kTol);
  release(1);

  mouse->AlwaysOrbit = true;
  // No button is down here, yet 10 pixels to the left still take one degree off the 3 turned
  // before.
  drag(-10.0f, 0.0f);
  EXPECT_NEAR(orbit->Rotation, 2.0f, kTol);
}

TEST_F(MouseRig, TheWheelZoomsWithoutTheOrbitButton) {
  input->feed(eng::InputEvent::wheelBy(1.0f));  // one notch away: axis 0.1, 0.1 x 600 / 60 = 1
  step();
  EXPECT_NEAR(orbit->Distance, 9.0f, kTol);
  // Two notches towards the user read as -0.2, and -0.2 x 600 / 60 moves the camera 2 units
  // farther, from 9 to 11.
  input->feed(eng::InputEvent::wheelBy(-2.0f));
  step();
  EXPECT_NEAR(orbit->Distance, 11.0f, kTol);
  step();
  EXPECT_NEAR(orbit->Distance, 11.0f, kTol) << "the wheel axis is read raw, no carry-over";
}

TEST_F(MouseRig, AllowSwitchesStopTheirOwnAxisOnly) {
  mouse->AllowRotate = false;
  mouse->AllowZoom = false;
  press();
  // The wheel and both pointer directions act in the same frame, so a switch that stopped more
  // than its own axis would show in the tilt.
  input->feed(eng::InputEvent::wheelBy(1.0f));
  drag(30.0f, -20.0f);
  EXPECT_FLOAT_EQ(orbit->Rotation, 0.0f);
  EXPECT_FLOAT_EQ(orbit->Distance, 10.0f);
  EXPECT_NEAR(orbit->Tilt, -2.0f, kTol);
}

TEST_F(MouseRig, CursorIsLockedAndHiddenOnlyWhileTheOrbitButtonIsHeld) {
  EXPECT_FALSE(input->cursorLocked);
  EXPECT_TRUE(input->cursorVisible);
  press();
  EXPECT_TRUE(input->cursorLocked);
  EXPECT_FALSE(input->cursorVisible);
  release();
  EXPECT_FALSE(input->cursorLocked);
  EXPECT_TRUE(input->cursorVisible);

  // Switched off, the controller leaves the cursor to whoever set it.
  mouse->LockCursorOnMouseDown = false;
  // These are the opposite of the free cursor state, so a controller that went on writing either
  // flag would be caught, both while idle and after a press and release.
  input->cursorLocked = true;
  input->cursorVisible = false;
  step();
  EXPECT_TRUE(input->cursorLocked);
  EXPECT_FALSE(input->cursorVisible);
  press();
  release();
  EXPECT_TRUE(input->cursorLocked);
  EXPECT_FALSE(input->cursorVisible);
}

TEST_F(MouseRig, ADisabledControllerLeavesTheDesiredValuesWhereTheyWere) {
  // MouseRig clears the target; it is put back here because the orbit has to run and ease in this
  // test.
  orbit->Target = target;
  orbit->Smoothing = true;
  orbit->RotationDampening = 6.0f;
  press();
  drag(300.0f, 0.0f);  // 30 degrees wanted
  mouse->setEnabled(false);
  drag(300.0f, 0.0f);
  // The second drag of 300 pixels would have made it 60, so 30 shows that the disabled controller
  // no longer reads input.
  EXPECT_NEAR(orbit->Rotation, 30.0f, kTol);
  step(200);
  // The orbit kept easing towards the last desired yaw.
  EXPECT_NEAR(orbit->currentRotation(), 30.0f, 0.01f);
}

// The controllers look for an orbit on their own object. The one on the camera must not be picked
// up instead, so its values are watched while non-zero speeds and held keys give the loose
// controllers something to do.
TEST_F(OrbitRig, ControllersWithoutAnOrbitOnTheirObjectDoNothing) {
  auto* other = engine.createObject("Loose");
  auto* mouse = other->addComponent<OrbitCamMouse>();
  mouse->AlwaysOrbit = true;
  mouse->RotateSpeed = 60.0f;
  mouse->ZoomSpeed = 600.0f;
  auto* keys = other->addComponent<OrbitCamKeys>();
  keys->applyAuthoringDefaults();
  orbit->Target = nullptr;
  input->feed(eng::InputEvent::pointerMove({10, 10}));
  step();
  input->feed(eng::InputEvent::pointerMove({40, 10}));
  input->feed(eng::InputEvent::wheelBy(1.0f));
  input->feed(eng::InputEvent::keyDown(eng::KeyCode::F));
  input->feed(eng::InputEvent::keyDown(eng::KeyCode::D));
  step(3);
  EXPECT_FLOAT_EQ(orbit->Rotation, 0.0f);
  EXPECT_FLOAT_EQ(orbit->Distance, 0.0f);
}

// ---- OrbitCamKeys ----------------------------------------------------------------

TEST_F(OrbitRig, KeysZoomTurnAndTiltByTheirAxesAndKeys) {
  struct Case {
    const char* what;
    std::vector<eng::KeyCode> held;
    bool zoomUsesAxis;
    float rotation, tilt, distance;  // after one frame, from 0, 0, 10
  };
  // Speeds of 60 per second make one frame of a full axis or key worth 1.
  const Case cases[] = {
      {"zoom-out key", {eng::KeyCode::F}, false, 0, 0, 11},
      {"zoom-in key", {eng::KeyCode::R}, false, 0, 0, 9},
      {"both zoom keys cancel out", {eng::KeyCode::F, eng::KeyCode::R}, false, 0, 0, 10},
      {"zoom axis farther", {eng::KeyCode::E}, true, 0, 0, 11},
      {"zoom axis closer", {eng::KeyCode::Q}, true, 0, 0, 9},
      {"the keys do nothing while the axis zooms", {eng::KeyCode::F}, true, 0, 0, 10},
      {"the axis does nothing while the keys zoom", {eng::KeyCode::E}, false, 0, 0, 10},
      {"turn right", {eng::KeyCode::D}, false, 1, 0, 10},
      {"turn left", {eng::KeyCode::LeftArrow}, false, -1, 0, 10},
      {"tilt up", {eng::KeyCode::W}, false, 0, 1, 10},
      {"tilt down", {eng::KeyCode::S}, false, 0, -1, 10},
      {"opposite turn keys rest", {eng::KeyCode::A, eng::KeyCode::D}, false, 0, 0, 10},
  };
  orbit->Target = nullptr;  // the controller's arithmetic only
  auto* keys = camera->addComponent<OrbitCamKeys>();
  // A fresh key controller has zooming switched off, so the defaults are applied first and their
  // speeds replaced afterwards.
  keys->applyAuthoringDefaults();
  keys->RotateSpeed = keys->TiltSpeed = keys->ZoomSpeed = 60.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys->ZoomUsesInputAxis = c.zoomUsesAxis;
    // Every case starts from 0, 0, 10, because the orbit still holds the result of the case
    // before.
    orbit->Rotation = 0.0f;
    orbit->Tilt = 0.0f;
    orbit->Distance = 10.0f;
    for (eng::KeyCode k : c.held) input->feed(eng::InputEvent::keyDown(k));
    step();
    EXPECT_NEAR(orbit->Rotation, c.rotation, kTol);
    EXPECT_NEAR(orbit->Tilt, c.tilt, kTol);
    EXPECT_NEAR(orbit->Distance, c.distance, kTol);
    // The keys are let go and a frame is run, so no key or axis value carries over into the next
    // case.
    for (eng::KeyCode k : c.held) input->feed(eng::InputEvent::keyUp(k));
    step();
  }
}

// Without the authoring defaults the controller must stay inert. The held keys would otherwise
// zoom, turn and tilt at once, and five frames would let even a small speed show.
TEST_F(OrbitRig, FreshKeyControllerIsSwitchedOff) {
  orbit->Target = nullptr;
  orbit->Distance = 10.0f;
  camera->addComponent<OrbitCamKeys>();
  for (eng::KeyCode k : {eng::KeyCode::F, eng::KeyCode::D, eng::KeyCode::W})
    input->feed(eng::InputEvent::keyDown(k));
  step(5);
  EXPECT_FLOAT_EQ(orbit->Rotation, 0.0f);
  EXPECT_FLOAT_EQ(orbit->Tilt, 0.0f);
  EXPECT_FLOAT_EQ(orbit->Distance, 10.0f);
}

// ---- authoring ---------------------------------------------------------------------

TEST(OrbitCamDefaults, FreshAndAuthoredValuesDiffer) {
  OrbitCam orbit;
  EXPECT_EQ(orbit.Distance, 0.0f);
  EXPECT_EQ(orbit.Tilt, 0.0f);
  EXPECT_FALSE(orbit.Smoothing);
  EXPECT_FALSE(orbit.CollisionDetection);
  EXPECT_EQ(orbit.CameraRadius, 0.5f);
  orbit.applyAuthoringDefaults();
  EXPECT_EQ(orbit.Distance, 16.0f);
  EXPECT_EQ(orbit.Tilt, 45.0f);
  EXPECT_TRUE(orbit.Smoothing);
  EXPECT_EQ(orbit.MinDistance, 2.0f);
  EXPECT_EQ(orbit.MaxDistance, 32.0f);
  EXPECT_EQ(orbit.MinTilt, -15.0f);
  EXPECT_EQ(orbit.MaxTilt, 85.0f);
  EXPECT_TRUE(orbit.CollisionDetection);

  OrbitCamMouse mouse;
  EXPECT_EQ(mouse.MouseOrbitButton, eng::KeyCode::None);
  EXPECT_EQ(mouse.RotateSpeed, 0.0f);
  mouse.applyAuthoringDefaults();
  // Compared as a number because scene files store key codes as plain integers, so renumbering the
  // enum would silently change the controls they ask for.
  EXPECT_EQ(static_cast<int>(mouse.MouseOrbitButton), 324);
  EXPECT_EQ(mouse.RotateSpeed, 200.0f);
  EXPECT_EQ(mouse.TiltSpeed, 100.0f);
  EXPECT_EQ(mouse.ZoomSpeed, 500.0f);

  OrbitCamKeys keys;
  EXPECT_FALSE(keys.AllowZoom);
  EXPECT_EQ(static_cast<int>(keys.ZoomOutKey), 102);
  EXPECT_EQ(static_cast<int>(keys.ZoomInKey), 114);
  keys.applyAuthoringDefaults();
  EXPECT_TRUE(keys.AllowZoom);
  EXPECT_EQ(keys.RotateSpeed, 100.0f);
  EXPECT_EQ(keys.ZoomSpeed, 10.0f);
  EXPECT_EQ(keys.TiltSpeed, 50.0f);
}

// Covers the whole path from JSON to a placed camera: registered types, numeric key codes, and a
// Target given by id and resolved to the object built from the same file.
TEST(OrbitCamAuthoring, SceneFileBuildsTheRigWithItsFieldsAndTarget) {
  eng::log::setEcho(false);
  eng::ComponentRegistry registry;
  registerPuzzleComponents(registry);
  const auto file = nlohmann::json::parse(R"({"objects": [
    {"id": "pivot", "name": "Pivot", "position": [0, 1, 0]},
    {"id": "cam", "name": "Main Camera", "components": [
      {"type": "OrbitCam", "fields": {"Target": "pivot", "Distance": 12, "Rotation": 90, "Tilt": 0,
        "MinDistance": 2, "MaxDistance": 32, "MinRotation": -180, "MaxRotation": 180,
        "MinTilt": -15, "MaxTilt": 85, "CollisionIgnoreLayerMask": 256}},
      {"type": "OrbitCamMouse", "fields": {"MouseOrbitButton": 323, "RotateSpeed": 200}},
      {"type": "OrbitCamKeys", "fields": {"AllowZoom": true, "ZoomOutKey": 101}}
    ]}]})");
  eng::Engine engine;
  engine.registerScene("Level", [&](eng::Engine& e, eng::Scene& s) {
    // Only a result of 0 lets the scene load, so a problem with the file stops the test at the
    // assertion below.
    return eng::SceneFiles::buildScene(e, registry, file, s, "scene \"Level\"") == 0;
  });
  ASSERT_TRUE(engine.loadSceneNow("Level"));
  // Lookup here goes by name, while the Target field in the file uses the id "pivot".
  eng::SceneObject* cam = engine.findObject("Main Camera");
  ASSERT_NE(cam, nullptr);
  auto* orbit = cam->getComponent<OrbitCam>();
  auto* mouse = cam->getComponent<OrbitCamMouse>();
  auto* keys = cam->getComponent<OrbitCamKeys>();
  // Fatal on failure, because all three pointers are dereferenced from here on.
  ASSERT_TRUE(orbit && mouse && keys);
  EXPECT_EQ(orbit->Target.get(), engine.findObject("Pivot"));
  EXPECT_EQ(orbit->CollisionIgnoreLayerMask, 256u);
  EXPECT_FALSE(orbit->Smoothing) << "a missing key keeps the fresh value";
  EXPECT_EQ(mouse->MouseOrbitButton, eng::KeyCode::PointerPrimary);
  EXPECT_TRUE(mouse->LockCursorOnMouseDown);
  EXPECT_TRUE(keys->AllowZoom);
  // 101 in the file replaces the fresh zoom-out key F, while the omitted zoom-in key keeps its
  // fresh R.
  EXPECT_EQ(keys->ZoomOutKey, eng::KeyCode::E);
  EXPECT_EQ(keys->ZoomInKey, eng::KeyCode::R);

  engine.frame(kStep);
  // Yaw 90 at distance 12 around (0, 1, 0) gives (-12, 1, 0). One frame is enough because
  // smoothing was left off.
  expectNear(cam->transform().position(), glm::vec3(0, 1, 0) + orbitOffset(90.0f, 0.0f, 12.0f));
}

}  // namespace
