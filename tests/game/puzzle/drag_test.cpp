// Aiming, picking and sending through the real gameplay scene: what a release
// picks, where the object goes, cancelled picks, outlines, the crosshair, the
// tray camera's field of view and the stick rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/render/outline.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/puzzle/camera_rotate.hpp"
#include "game/puzzle/orbit_cam_mouse.hpp"
#include "puzzle_world.hpp"

using puzzle_testing::PuzzleWorld;

namespace {

// Starts each test in running play with an object on offer. head is that first object and home the
// tray position it rests at, kept to tell later whether it moved.
class DragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.pressPlay();
    // Time for the first object to arrive on offer; home must be read after this, or it would hold
    // a position on the way.
    w.frames(70);
    ASSERT_TRUE(w.drag().isLive());
    head = w.drag().offeredObject();
    ASSERT_NE(head, nullptr);
    home = head->transform().position();
  }
  // Returns the first position whose kind equals that of the offered object, or with false the
  // first that differs and so refuses it. The kind is read at the moment of the call, so ask again
  // after each placement. Without a match it falls back to the first position.
  eng::SceneObject& spotOfKind(bool offeredKind) {
    for (objects& e : w.positions())
      if ((e.dragableObjType == w.drag().currentType) == offeredKind) return *e.dragableObj;
    return *w.positions().front().dragableObj;
  }
  // Turns the camera straight down at the ground beside the target: no position there.
  void aimAtGround() {
    w.orbit().SnapTo(w.orbit().Distance, 90.0f, w.orbit().MaxTilt);
    w.frames(2);
  }
  bool outlineShown(const eng::SceneObject& o) { return !o.getComponent<eng::Outline>()->hidden; }

  PuzzleWorld w;
  eng::SceneObject* head = nullptr;
  glm::vec3 home{0.0f};
};

}  // namespace

TEST_F(DragTest, AReleaseOverEmptySpacePicksNothingAndChangesNothing) {
  // Aiming at a fitting position first leaves the missed object as the only reason why nothing is
  // picked.
  w.aimAt(spotOfKind(true));
  w.tapAt({200.0f, 250.0f});
  EXPECT_TRUE(w.drag().pickEnabled);
  EXPECT_FALSE(w.manager().isObjectCarry);
  EXPECT_FALSE(w.drag().target);
  w.frames(30);
  EXPECT_EQ(head->transform().position(), home);
}

TEST_F(DragTest, AimingAwayHidesTheOutlineButTheTapStillSendsToTheLastPosition) {
  eng::SceneObject& spot = spotOfKind(true);
  w.aimAt(spot);
  EXPECT_TRUE(outlineShown(spot));
  aimAtGround();
  EXPECT_FALSE(outlineShown(spot));
  // The aimed position is remembered after the ray has left it, and that is what the tap below
  // sends the object to.
  EXPECT_EQ(w.drag().lastObject.get(), &spot);
  const std::size_t before = w.queue().size();
  w.tapOffered();
  EXPECT_TRUE(w.manager().isObjectCarry);
  EXPECT_FALSE(w.drag().pickEnabled);
  // The twelfth frame completes the flight: at 60 frames a second, 11 frames are about 0.183 s and
  // 12 are 0.2 s.
  w.frames(11);
  EXPECT_EQ(w.queue().size(), before) << "not judged before 0.2 s";
  w.frames(1);
  EXPECT_LT(glm::distance(head->transform().position(), spot.transform().position()), 1e-3f)
      << "the object flies to the position in 0.2 s";
  EXPECT_EQ(w.queue().size(), before - 1);
  EXPECT_FALSE(w.manager().isObjectCarry);
  // The drag component's own object stands for no aim, so code that asks whether something is
  // aimed at can't test lastObject for null alone.
  EXPECT_EQ(w.drag().lastObject.get(), &w.drag().object()) << "after a placement nothing is aimed at";
  for (eng::Camera* cam : {w.drag().mainCam.get(), w.drag().secondCam.get()})
    EXPECT_EQ(cam->object().getComponent<OrbitCamMouse>()->MouseOrbitButton, eng::KeyCode::PointerPrimary);
}

TEST_F(DragTest, ATapBeforeAnythingIsAimedAtCancelsAndShowsTheAimHint) {
  // Right after a placement the centre ray has not found a position again: the
  // player turned away while the object flew.
  w.aimAt(spotOfKind(true));
  w.tapOffered();
  // Turning away during the flight matters: the placement clears the aim, and with a position
  // still under the centre ray it would be found again.
  aimAtGround();
  w.frames(60);
  eng::SceneObject* next = w.drag().offeredObject();
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next, head);
  const glm::vec3 nextHome = next->transform().position();
  // Switched off by hand so that the check below can see the cancelled pick switch it on again.
  w.drag().mainCam->object().getComponent<OrbitCamMouse>()->setEnabled(false);
  w.tapOffered();
  EXPECT_FALSE(w.manager().isObjectCarry);
  EXPECT_TRUE(w.drag().pickEnabled) << "picking comes back at once after a cancelled pick";
  EXPECT_TRUE(w.drag().aimHint->activeSelf());
  EXPECT_TRUE(w.drag().mainCam->object().getComponent<OrbitCamMouse>()->enabled());
  w.frames(30);
  EXPECT_EQ(next->transform().position(), nextHome) << "the object stays on offer";
  // With the 30 frames before, 110 have passed since the tap, enough for the hint to have gone.
  w.frames(80);
  EXPECT_FALSE(w.drag().aimHint->activeSelf());
  // The next aimed tap goes through.
  w.place(spotOfKind(true));
  EXPECT_FALSE(next->activeSelf());
}

TEST_F(DragTest, TheCrosshairLightsUpOnlyWhileAPositionIsAimedAt) {
  eng::Image* mark = w.drag().crosshair.get();
  aimAtGround();
  EXPECT_EQ(mark->color, w.drag().crosshairIdleColour);
  // A position of the wrong kind is used on purpose: the crosshair tells that something is aimed
  // at, not that the object fits there.
  w.aimAt(spotOfKind(false));
  EXPECT_EQ(mark->color, w.drag().crosshairAimColour);
  aimAtGround();
  EXPECT_EQ(mark->color, w.drag().crosshairIdleColour);
}

TEST_F(DragTest, EveryOfferSetsTheTrayCameraBackTo83Point3Degrees) {
  // Any value other than 83.3 would do; it makes the reset visible, first for the same object
  // offered again and then for the next one.
  w.drag().secondCam->fieldOfView = 40.0f;
  w.place(spotOfKind(false));  // refused: the same head is offered again
  EXPECT_FLOAT_EQ(w.drag().secondCam->fieldOfView, 83.3f);
  w.drag().secondCam->fieldOfView = 40.0f;
  w.place(spotOfKind(true));
  EXPECT_FLOAT_EQ(w.drag().secondCam->fieldOfView, 83.3f);
}

TEST_F(DragTest, ObjectsWaitingInTheQueueCannotBeTapped) {
  // They wait at the tray spot at zero scale; with the offered one out of the way
  // a tap there finds nothing.
  w.aimAt(spotOfKind(true));
  // home is a point in the world, so it goes through the tray camera to give the screen point to
  // tap.
  const glm::vec3 p = w.drag().secondCam->worldToScreenPoint(home);
  head->setActive(false);
  w.tapAt({p.x, p.y});
  EXPECT_FALSE(w.manager().isObjectCarry);
  EXPECT_TRUE(w.drag().pickEnabled);
  EXPECT_FALSE(w.drag().target);
}

TEST_F(DragTest, StickRotationTurnsClampsThePitchAndWaitsWhileAnObjectFlies) {
  auto* rig = w.engine->findObject("OrbitTarget")->getComponent<cameraRotate>();
  ASSERT_NE(rig, nullptr);
  rig->PlayerRotation(2.0f, 5.0f);  // 16 degrees of yaw, 40 of pitch
  EXPECT_FLOAT_EQ(rig->rotation, 40.0f);
  glm::vec3 e = rig->object().transform().localEulerAngles();
  // Euler angles read back in 0..360.
  EXPECT_NEAR(std::remainder(e.x + 40.0f, 360.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(std::remainder(e.y - 16.0f, 360.0f), 0.0f, 1e-3f);
  // Another 40 degrees would make 80, so the limit applies; the next call would go from 60 to -100
  // and stops at -60.
  rig->PlayerRotation(0.0f, 5.0f);
  EXPECT_FLOAT_EQ(rig->rotation, 60.0f) << "pitch is clamped to 60";
  rig->PlayerRotation(0.0f, -20.0f);
  EXPECT_FLOAT_EQ(rig->rotation, -60.0f);

  // Set directly to stand for an object in flight; neither the stored pitch nor the actual
  // rotation may then change.
  w.manager().isObjectCarry = true;
  const glm::quat before = rig->object().transform().localRotation;
  rig->PlayerRotation(3.0f, 3.0f);
  EXPECT_FLOAT_EQ(rig->rotation, -60.0f);
  EXPECT_EQ(rig->object().transform().localRotation, before);
}

// Authoring slips the validator reports must not strand the object: it comes
// back, no heart is lost and picking goes on.
struct SlipCase {
  // Also becomes part of the test's name, where GoogleTest takes only letters, digits and
  // underscores.
  const char* name;
  // Edits the fields of the two components in the scene's JSON before the world is built from it.
  std::function<void(nlohmann::json& manager, nlohmann::json& drag)> slip;
  const char* aimAt;
};

void PrintTo(const SlipCase& c, std::ostream* os) { *os << c.name; }

class AuthoringSlip : public ::testing::TestWithParam<SlipCase> {};

TEST_P(AuthoringSlip, ReturnsTheObjectWithoutAHeart) {
  const SlipCase& c = GetParam();
  nlohmann::json scene = puzzle_testing::gamePlaySceneJson();
  nlohmann::json* manager = nullptr;
  nlohmann::json* drag = nullptr;
  for (auto& o : scene["objects"]) {
    // Points into scene itself, so the slip changes the scene that gets loaded. Adding or removing
    // objects after this could leave the pointer dangling.
    if (o["id"] == "PuzzleManager") manager = &o["components"][0]["fields"];
    if (o["id"] == "DragSystem") drag = &o["components"][0]["fields"];
  }
  ASSERT_TRUE(manager && drag);
  c.slip(*manager, *drag);
  // The scene is passed by pointer and is declared earlier, so it outlives the world.
  PuzzleWorld w({}, &scene);
  w.pressPlay();
  w.frames(70);
  eng::SceneObject* spot = w.engine->findObject(c.aimAt);
  ASSERT_NE(spot, nullptr);
  eng::SceneObject* head = w.drag().offeredObject();
  const glm::vec3 home = head->transform().position();
  w.place(*spot);
  EXPECT_EQ(w.manager().healthCounter, 0);
  EXPECT_TRUE(w.drag().pickEnabled);
  EXPECT_LT(glm::distance(head->transform().position(), home), 1e-3f);
  EXPECT_TRUE(head->activeSelf());
  EXPECT_EQ(w.manager().score->text, "0 % !");
}

INSTANTIATE_TEST_SUITE_P(
    Puzzle, AuthoringSlip,
    ::testing::Values(SlipCase{"PositionNotListed",
                               [](nlohmann::json& manager, nlohmann::json&) {
                                 // Only the list entry goes; the spot's object stays in the scene
                                 // and can still be found and aimed at.
                                 auto& list = manager["objectsPosition"][0]["levelObjects"];
                                 list.erase(list.begin());  // the first crate spot is no longer listed
                               },
                               "L1_Spot_Crate1"},
                      SlipCase{"KindWithoutAnyPosition",
                               [](nlohmann::json&, nlohmann::json& drag) {
                                 drag["ObjectsList"][0]["levelObjects"][0]["dragableObjType"] =
                                     4;  // no ring spot in level 1
                               },
                               "L1_Spot_Ball1"}),
    [](const ::testing::TestParamInfo<SlipCase>& info) { return std::string(info.param.name); });

// Built without DragTest, whose SetUp already presses play, because the state before that is half
// of what is checked.
TEST(PlayFromTheMenu, EnablesDraggingTurningAndTheHintsAndShowsTheGameplayPanel) {
  PuzzleWorld w;
  w.frames(2);
  auto* mouse = w.drag().mainCam->object().getComponent<OrbitCamMouse>();
  auto* ui = Quorlin::Ovalon::OVL_InterfaceController::Instance();
  ASSERT_NE(ui, nullptr);
  EXPECT_FALSE(w.drag().isLive()) << "no picking while the menu is up";
  EXPECT_FALSE(mouse->enabled());
  for (const auto& hint : w.manager().tapToPlayUI) EXPECT_FALSE(hint->activeSelf());
  EXPECT_FALSE(ui->GamePlay->activeSelf());

  w.pressPlay();
  w.frames(2);
  EXPECT_TRUE(w.drag().isLive());
  EXPECT_TRUE(mouse->enabled());
  for (const auto& hint : w.manager().tapToPlayUI) EXPECT_TRUE(hint->activeSelf());
  EXPECT_TRUE(ui->GamePlay->activeSelf());
  EXPECT_FALSE(ui->MainMenu->activeSelf());
}
