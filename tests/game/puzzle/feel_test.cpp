// What the player sees of a placement, in the real gameplay scene: the stand-in's
// flight from the tray and back, the trail, the landing squash, the bursts in front
// of the spot, the heart's pulse and break, the character's reactions, the crosshair's
// held and filled marks, the delayed win panel and the back button.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/effects_source.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_burst.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_group.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/puzzle/placement_feel.hpp"
#include "game/puzzle/puzzle_controls.hpp"
#include "puzzle_world.hpp"

using puzzle_testing::PuzzleWorld;
using Quorlin::Ovalon::OVL_SFXController;

namespace {

// Google Test builds a new fixture, and so a new world, for each test, which keeps placements,
// lost hearts and camera moves from leaking between tests. SetUp leaves the world in play 70
// frames after the play control, and its fatal assertion stops the test body from running when the
// feel component is absent. That is why the tests below use feel() without a null check. Frames
// count as 1/60 s, so the 0.2 s flight takes 12 of them.
class FeelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.pressPlay();
    w.frames(70);
    ASSERT_NE(feel(), nullptr) << "the scene carries the placement feel";
  }
  PlacementFeel* feel() { return PlacementFeel::Instance(); }
  // Returns the first matching spot, or nullptr when there is none, so callers assert on the
  // result. With empty left true an entry passes when isPlacing is false; offeredKind false asks
  // for a spot of another type, which leads to a refusal. The current type is read at the moment
  // of the call, so a spot kept across a placement may no longer match what is offered next.
  eng::SceneObject* spot(bool offeredKind, bool empty = true) {
    for (objects& e : w.positions())
      if ((e.dragableObjType == w.drag().currentType) == offeredKind && e.isPlacing != empty)
        return e.dragableObj.get();
    return nullptr;
  }
  // Drops the depth, which suits distances in pixels. A check that needs to know whether the point
  // is in front of the camera has to call worldToScreenPoint itself.
  glm::vec2 onMainScreen(const glm::vec3& p) { return glm::vec2(w.drag().mainCam->worldToScreenPoint(p)); }
  // Tilts the orbit to its limit at an unchanged distance, so that the screen centre no longer
  // rests on the spot aimed at before. The two frames let the aim and its markers follow the new
  // view.
  void aimAtGround() {
    w.orbit().SnapTo(w.orbit().Distance, 90.0f, w.orbit().MaxTilt);
    w.frames(2);
  }
  eng::SceneObject* character() { return w.gamePlay().currentPlayerObj.get(); }

  PuzzleWorld w;
};

}  // namespace

TEST_F(FeelTest, TheStandInLeavesWhereTheTrayShowsTheObjectAndLandsOnTheSpotWithATrail) {
  eng::SceneObject* target = spot(true);
  ASSERT_NE(target, nullptr);
  eng::SceneObject* sent = w.drag().offeredObject();
  // Taken before anything is sent, while the object still rests in the tray; this is the reference
  // for the start of the flight.
  const glm::vec2 trayPoint = feel()->trayScreenPoint(*sent);
  w.aimAt(*target);
  // Where the flight starts: on screen exactly over the tray's view of the object,
  // close in front of the main camera.
  feel()->sent(*sent, *target, 0.2f);
  eng::SceneObject* stand = feel()->standIn();
  ASSERT_TRUE(stand->activeSelf());
  EXPECT_LT(glm::distance(onMainScreen(stand->transform().position()), trayPoint), 1.0f);
  EXPECT_NEAR(glm::distance(stand->transform().position(), w.drag().mainCam->object().transform().position()),
              PlacementFeel::kStandInDistance, 0.25f);
  EXPECT_EQ(stand->getComponent<eng::MeshRenderer>()->mesh, sent->getComponent<eng::MeshRenderer>()->mesh)
      << "the stand-in looks like the sent object";
  // No frame has run since the direct call, so this is the full length of the flight. The checks
  // below measure progress and the spread of the trail against it.
  const float startDistance = glm::distance(stand->transform().position(), target->transform().position());

  // The tap sends it the same way, and the flight moves it on.
  w.tapOffered();
  // The direct call above only served to inspect the starting pose; from here on the flight is the
  // one started by the tap.
  ASSERT_EQ(feel()->flight(), PlacementFeel::Flight::Out);

  // Six frames are 0.1 s, half of a 0.2 s flight. Constant speed would leave about half the
  // distance, so the strict bound below needs a flight that is faster at its start.
  w.frames(6);
  EXPECT_LT(glm::distance(stand->transform().position(), target->transform().position()),
            startDistance * 0.5f)
      << "half-way through the flight it has covered more than half the way (it eases out)";
  EXPECT_TRUE(feel()->trail()->isPlaying()) << "a trail follows the flight";
  // Bounds each particle to a sphere around the target, a little wider than the flight is long, so
  // a particle left at some unrelated place fails the test.
  for (const eng::Particle& p : feel()->trail()->particles())
    EXPECT_LT(glm::distance(p.position, target->transform().position()), startDistance + 1.5f);

  // Together with the six frames before, this makes 26 frames or about 0.43 s, well past the
  // landing.
  w.frames(20);
  EXPECT_FALSE(stand->activeSelf()) << "on landing the filled spot takes over";
  EXPECT_EQ(feel()->flight(), PlacementFeel::Flight::None);
  EXPECT_TRUE(target->getComponent<eng::MeshRenderer>()->enabled());
  w.frames(30);
  EXPECT_FALSE(feel()->trail()->isPlaying()) << "the trail is short";
}

TEST_F(FeelTest, ARefusedObjectVisiblyFliesBackIntoTheTray) {
  eng::SceneObject* wrong = spot(false);
  ASSERT_NE(wrong, nullptr);
  eng::SceneObject* sent = w.drag().offeredObject();
  const glm::vec2 home = feel()->trayScreenPoint(*sent);
  w.aimAt(*wrong);
  w.tapOffered();
  w.frames(14);  // past the 0.2 s flight: judged and refused
  // The lost heart proves that the judge has already refused the object, so the flight checked
  // next is the return and not the way out.
  ASSERT_EQ(w.manager().healthCounter, 1);
  ASSERT_EQ(feel()->flight(), PlacementFeel::Flight::Back);
  eng::SceneObject* stand = feel()->standIn();
  EXPECT_TRUE(stand->activeSelf()) << "the way back is seen in the main view";
  const float early = glm::distance(onMainScreen(stand->transform().position()), home);
  const glm::ivec2 screen = eng::screenSize(*w.engine);
  for (int i = 0; i < 36; ++i) {
    w.frames(1);
    // The depth is checked along with x and y because a point behind a perspective camera can
    // still project to coordinates inside the screen.
    const glm::vec3 p = w.drag().mainCam->worldToScreenPoint(stand->transform().position());
    EXPECT_GT(p.z, 0.0f) << "in front of the camera, frame " << i;
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y)
        << "on screen, frame " << i << ": " << p.x << "," << p.y;
  }
  const float late = glm::distance(onMainScreen(stand->transform().position()), home);
  EXPECT_LT(late, early) << "it closes in on the tray";
  EXPECT_LT(late, 60.0f) << "and ends where the tray shows the object";
  w.frames(14);  // 0.7 s after the refusal
  EXPECT_FALSE(stand->activeSelf());
  EXPECT_EQ(feel()->flight(), PlacementFeel::Flight::None);
  EXPECT_LT(glm::distance(sent->transform().position(), w.drag().targetLastPosition), 1e-3f)
      << "the object itself is back in the tray as before";
}

TEST_F(FeelTest, ALandingSquashesTheSpotOnceAndPutsTheBurstBetweenItAndTheCamera) {
  eng::SceneObject* target = spot(true);
  ASSERT_NE(target, nullptr);
  // Read before the tap, since the landing changes the scale; the last check compares against this
  // value.
  const glm::vec3 base = target->transform().localScale;
  w.aimAt(*target);
  w.tapOffered();
  // One frame more than the 12 of the flight: the spot is already filled and the squash is still
  // under way. Many more frames would find the scale back at its base.
  w.frames(13);
  ASSERT_TRUE(target->getComponent<eng::MeshRenderer>()->enabled());
  const glm::vec3 squashed = target->transform().localScale;
  EXPECT_NE(squashed, base) << "the landing squashes the filled spot";
  // Wider and flatter by more than one percent each, so a uniform change of size would not pass as
  // a squash.
  EXPECT_GT(squashed.x, base.x * 1.01f);
  EXPECT_LT(squashed.y, base.y * 0.99f);

  // The test does not depend on which of the effects was chosen; it searches the list for one that
  // is playing.
  const eng::ParticleBurst* played = nullptr;
  for (const particleList& p : w.manager().passEmoji)
    if (p.effect->isPlaying()) played = p.effect.get();
  ASSERT_NE(played, nullptr);
  const glm::vec3 eye = w.drag().mainCam->object().transform().position();
  const glm::vec3 at = played->object().transform().position();
  const glm::vec3 spotAt = target->transform().position();
  EXPECT_LT(glm::distance(at, eye), glm::distance(spotAt, eye)) << "in front of the spot";
  // The cross product of two unit vectors has the sine of the angle between them as its length, so
  // 0.02 allows a little over one degree off the line of sight.
  EXPECT_LT(glm::length(glm::cross(glm::normalize(at - eye), glm::normalize(spotAt - eye))), 0.02f)
      << "on the line of sight to the spot";

  w.frames(30);
  // Compared without a tolerance: the effect has to put back the stored scale itself, as a small
  // remainder would add up over repeated landings.
  EXPECT_EQ(target->transform().localScale, base) << "the squash ends exactly at the authored scale";
}

TEST_F(FeelTest, ALostHeartPulsesAndBreaksThenSettles) {
  eng::SceneObject* wrong = spot(false);
  ASSERT_NE(wrong, nullptr);
  eng::SceneObject& heart = w.manager().healthHeartBg[0]->object();
  // The scale before the hit, needed both to detect the pulse and to prove that it leaves nothing
  // behind.
  const glm::vec3 base = heart.transform().localScale;
  w.aimAt(*wrong);
  w.tapOffered();
  // Four frames past the 12 of the flight, so the heart is lost and its animation is still
  // running.
  w.frames(16);
  ASSERT_EQ(w.manager().healthCounter, 1);
  EXPECT_GT(heart.transform().localScale.x, base.x * 1.05f) << "the heart pulses";
  // Counts active children that carry an image, so halves that exist but are switched off do not
  // count.
  int shards = 0;
  for (eng::SceneObject* child : heart.children())
    if (child->activeSelf() && child->getComponent<eng::Image>()) ++shards;
  EXPECT_EQ(shards, 2) << "the full heart breaks into two halves";
  w.frames(40);
  EXPECT_EQ(heart.transform().localScale, base);
  // The halves may stay as children, but inactive; any child of this heart that is left active
  // fails here.
  for (eng::SceneObject* child : heart.children()) EXPECT_FALSE(child->activeSelf());
  EXPECT_FALSE(w.manager().healthHeart[0]->enabled()) << "the judge's hearts are as they were";
  EXPECT_TRUE(w.manager().healthHeartBg[0]->enabled());
}

// Both cases run one after the other in the same world. The resting pose and the spot are
// therefore read anew in each pass, and the first reaction must have ended before the second pass
// records its pose.
TEST_F(FeelTest, TheCharacterCheersOnAPlacementAndDroopsOnARefusalThenStandsAsBefore) {
  struct Case {
    bool right;
    const char* what;
  };
  for (const Case c : {Case{true, "cheer"}, Case{false, "droop"}}) {
    SCOPED_TRACE(c.what);
    eng::SceneObject* body = character();
    ASSERT_NE(body, nullptr);
    const glm::vec3 position = body->transform().localPosition;
    const glm::quat rotation = body->transform().localRotation;
    eng::SceneObject* target = spot(c.right);
    ASSERT_NE(target, nullptr);
    w.aimAt(*target);
    w.tapOffered();
    // Skips the flight, so that the 50 frames sampled next cover the reaction.
    w.frames(12);
    // Keeps the largest deviation over all sampled frames, so the test does not depend on the
    // frame in which the reaction peaks.
    float furthest = 0.0f, turned = 0.0f;
    for (int i = 0; i < 50; ++i) {
      w.frames(1);
      furthest = std::max(furthest, std::abs(body->transform().localPosition.y - position.y));
      // A quaternion and its negative are the same rotation, hence the absolute value. The dot
      // product is the cosine of half the angle between the two: 0.005 below one means a turn of
      // about 11.5 degrees, while the 0.9999 required at the end allows about 1.6 degrees.
      turned = std::max(turned, 1.0f - std::abs(glm::dot(body->transform().localRotation, rotation)));
    }
    EXPECT_GT(furthest, 0.05f) << "the body moves";
    EXPECT_GT(turned, 0.005f) << "and turns";
    EXPECT_LT(glm::distance(body->transform().localPosition, position), 1e-4f);
    EXPECT_GT(std::abs(glm::dot(body->transform().localRotation, rotation)), 0.9999f);
  }
}

TEST_F(FeelTest, TheCrosshairMarksAHeldDestinationAndAFilledOne) {
  DragableObject& drag = w.drag();
  eng::Image* mark = drag.crosshair.get();
  eng::Image* held = drag.heldMarker.get();
  ASSERT_NE(held, nullptr);
  eng::SceneObject* target = spot(true);
  ASSERT_NE(target, nullptr);

  w.aimAt(*target);
  EXPECT_EQ(mark->color, drag.crosshairAimColour);
  EXPECT_FALSE(held->object().activeSelf()) << "aimed now: the crosshair itself says it";

  // Looking away does not release the destination: the spot stays held, and its own marker takes
  // over from the crosshair.
  aimAtGround();
  ASSERT_TRUE(held->object().activeSelf()) << "the centre rests elsewhere: the held spot is marked";
  EXPECT_EQ(held->color, drag.crosshairAimColour);
  // The camera does not move between this projection and the comparison, so both describe the same
  // view.
  const glm::vec2 expected = onMainScreen(target->transform().position());
  w.frames(1);  // the marker's rectangle comes from the next layout pass
  const eng::UiRect& r = held->object().getComponent<eng::UiLayout>()->screenRect();
  EXPECT_NEAR(r.x + r.width / 2, expected.x, 2.0f);
  EXPECT_NEAR(r.y + r.height / 2, expected.y, 2.0f);

  // Filled: the same spot now costs a heart, and both marks say so.
  w.aimAt(*target);
  w.tapOffered();
  w.frames(60);
  ASSERT_TRUE(target->getComponent<eng::MeshRenderer>()->enabled());
  EXPECT_FALSE(held->object().activeSelf()) << "after a placement nothing is held";
  // The placement released the spot, so it has to be aimed at again before the filled marks can
  // appear.
  w.aimAt(*target);
  EXPECT_EQ(mark->color, drag.crosshairFilledColour);
  aimAtGround();
  EXPECT_TRUE(held->object().activeSelf());
  EXPECT_EQ(held->color, drag.crosshairFilledColour);
}

TEST_F(FeelTest, TheWinPanelOpensAMomentAfterTheLastLandingWithItsSoundAndTheLevelNumber) {
  // Stops with one object left, because the last placement has to be stepped by frame counts
  // instead of the place helper. The spot is looked up in each pass, as the offered type changes
  // with the queue.
  while (w.queue().size() > 1) {
    eng::SceneObject* s = spot(true);
    ASSERT_NE(s, nullptr);
    w.place(*s);
  }
  eng::SceneObject* last = spot(true);
  ASSERT_NE(last, nullptr);
  w.aimAt(*last);
  w.tapOffered();
  w.frames(13);  // landed and judged
  ASSERT_TRUE(w.queue().empty());
  eng::SceneObject* panel = w.gamePlay().GameWinDialogue.get();
  EXPECT_FALSE(panel->activeSelf()) << "the landing is seen first";
  EXPECT_FALSE(w.manager().levelWinEffect[0].effect->isPlaying());
  // 37 frames after the tap, while a landing at frame 12 plus a delay of 36 frames puts the
  // opening near frame 48. The next 14 frames reach 51, just beyond it.
  w.frames(24);  // 0.4 s later
  EXPECT_FALSE(panel->activeSelf());
  w.frames(14);  // past 0.6 s
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(w.manager().levelWinEffect[0].effect->isPlaying());
  EXPECT_EQ(OVL_SFXController::Instance()->SFXAudioSource->playingClip(),
            OVL_SFXController::Instance()->LevelComplete);
  EXPECT_EQ(w.manager().winLevelText->text, "Level 1");
}

TEST_F(FeelTest, TheLossPanelPlaysItsSoundWhenItOpens) {
  eng::SceneObject* wrong = spot(false);
  ASSERT_NE(wrong, nullptr);
  // A refused spot stays empty, so the same one can take all three hearts.
  for (int i = 0; i < 3; ++i) w.place(*wrong);
  // Ends as soon as the panel is active, so the clip is checked while it has only just started.
  ASSERT_TRUE(w.runUntil([&] { return w.gamePlay().GameLooseDialogue->activeSelf(); }, 200));
  EXPECT_EQ(OVL_SFXController::Instance()->SFXAudioSource->playingClip(),
            OVL_SFXController::Instance()->LevelFailed);
}

TEST_F(FeelTest, TheBackButtonPausesAndResumesPlayButNotAnEndedLevel) {
  // Press and release each get a frame of their own, so that the next call is a new press and not
  // a key still held down.
  const auto back = [&] {
    w.input->feed(eng::InputEvent::keyDown(eng::KeyCode::Escape));
    w.frames(1);
    w.input->feed(eng::InputEvent::keyUp(eng::KeyCode::Escape));
    w.frames(1);
  };
  eng::SceneObject* pause = w.gamePlay().PauseDialogue.get();
  back();
  EXPECT_TRUE(pause->activeSelf());
  EXPECT_DOUBLE_EQ(w.engine->time().timeScale, Quorlin::Ovalon::OVLSettings::GetPauseTimeScale());
  EXPECT_FALSE(w.drag().isLive()) << "paused: taps do not reach the puzzle";
  back();
  EXPECT_FALSE(pause->activeSelf());
  EXPECT_DOUBLE_EQ(w.engine->time().timeScale, Quorlin::Ovalon::OVLSettings::GetDefaultTimeScale());
  EXPECT_TRUE(w.drag().isLive());

  eng::SceneObject* wrong = spot(false);
  ASSERT_NE(wrong, nullptr);
  for (int i = 0; i < 3; ++i) w.place(*wrong);
  // Makes sure the level has really ended, since the check after it is about that state.
  ASSERT_TRUE(w.gamePlay().GameEnded);
  back();
  EXPECT_FALSE(pause->activeSelf()) << "an ended level has its own panel";
}

// Uses no fixture, because FeelTest would already have started play.
TEST(FeelOnTheMenu, TheBackButtonDoesNothingBeforePlayBegins) {
  PuzzleWorld w;
  w.frames(5);
  w.input->feed(eng::InputEvent::keyDown(eng::KeyCode::Escape));
  w.frames(2);
  EXPECT_FALSE(w.gamePlay().PauseDialogue->activeSelf());
  EXPECT_DOUBLE_EQ(w.engine->time().timeScale, Quorlin::Ovalon::OVLSettings::GetDefaultTimeScale());
}

TEST(FeelCountdown, TheCountdownTicksOnItsOwnSourceWithoutCuttingThePlacementSound) {
  // Silent sources count a clip's end on the game clock; a device would count it on
  // the wall clock, which these frames do not wait for.
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  // Copied into a string because the pointer from getenv may become invalid once setenv changes
  // the variable.
  const std::string before = driver ? driver : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  PuzzleWorld w;
  // Restored as soon as the world is built, so the changed driver does not reach later tests in
  // the same process. An empty value is treated like an unset one.
  if (before.empty())
    unsetenv("SDL_AUDIODRIVER");
  else
    setenv("SDL_AUDIODRIVER", before.c_str(), 1);
  w.pressPlay();
  auto* tick = w.gamePlay().object().getComponent<eng::EffectsSource>();
  ASSERT_NE(tick, nullptr) << "the first value ticks at once";
  EXPECT_EQ(tick->playingClip(), OVL_SFXController::Instance()->CountDown);
  const auto& sfx = *OVL_SFXController::Instance()->SFXAudioSource;
  EXPECT_NE(sfx.playingClip(), OVL_SFXController::Instance()->CountDown)
      << "the kit's effects source stays free for the placement sounds";
  // Starts at one because the first tick is already playing. The loop adds one for each change
  // from silent to playing, so every clip must end before the next begins: one plus three such
  // changes gives four.
  int ticks = 1;
  bool wasPlaying = tick->isPlaying();
  // 300 frames, or five seconds of game time, to cover the whole countdown.
  for (int i = 0; i < 5 * 60; ++i) {
    w.frames(1);
    const bool playing = tick->isPlaying();
    if (playing && !wasPlaying) ++ticks;
    wasPlaying = playing;
  }
  EXPECT_EQ(ticks, 4) << "3, 2, 1 and GO";
}

TEST(FeelTransitions, TheTrayAppearsWithTheGameplayPanelNotBeforeItsFade) {
  PuzzleWorld w;
  w.settings().FadeTransition = true;
  ASSERT_NE(Quorlin::Ovalon::FadeSystem::Instance(), nullptr);
  w.pressPlay();
  eng::Camera* tray = w.drag().secondCam.get();
  eng::SceneObject* panel = &w.gamePlay().object();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(tray->object().activeSelf()) << "play has switched the tray on";
  int framesHidden = 0;
  // Limited to 600 frames, ten seconds, so a fade that never reaches the panel ends in a failure
  // instead of a hang.
  while (!panel->activeInHierarchy() && framesHidden < 600) {
    EXPECT_FALSE(tray->isLive()) << "the tray camera draws nothing over the menu";
    w.frames(1);
    ++framesHidden;
  }
  EXPECT_GT(framesHidden, 10) << "the panel waited for the fade's dark point";
  // Gives the tray camera one frame to follow the panel.
  w.frames(1);
  EXPECT_TRUE(tray->isLive()) << "and the tray shows with it";
}

TEST(FeelTransitions, MenuFromPauseIsCoveredAtOnceAndTheMenuIsFirstSeenFadingIn) {
  PuzzleWorld w;
  w.settings().FadeTransition = true;
  Quorlin::Ovalon::FadeSystem* fader = Quorlin::Ovalon::FadeSystem::Instance();
  ASSERT_NE(fader, nullptr);
  auto* overlay = fader->object().children().front()->getComponent<eng::UiGroup>();
  ASSERT_NE(overlay, nullptr);
  w.pressPlay();
  // Both conditions are needed: the fader may also be idle before its fade begins, and the panel
  // becomes active while the screen is still dark.
  ASSERT_TRUE(w.runUntil(
      [&] { return fader->fadeAnim->currentState() == "Idle" && w.gamePlay().object().activeInHierarchy(); },
      600));
  w.gamePlay().PauseGame();
  w.frames(2);
  // The overlay must be clear before the tap, or the full alpha found afterwards would prove
  // nothing.
  ASSERT_LT(overlay->alpha, 0.01f);

  eng::SceneObject* menuButton = w.engine->findObject("PauseMenuButton");
  ASSERT_NE(menuButton, nullptr);
  // Copied by value, since the tap reloads the scene that owns the button.
  const eng::UiRect r = menuButton->getComponent<eng::UiLayout>()->screenRect();
  w.tapAt({r.x + r.width / 2, r.y + r.height / 2});
  // The tap's frame reloaded the scene, whose menu shows at once: the overlay must
  // already cover it.
  auto* ui = Quorlin::Ovalon::OVL_InterfaceController::Instance();
  // Looked up after the tap because the reload builds a new scene. The fader and its overlay were
  // fetched before it and are still used below, so this test relies on them outliving the reload.
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->MainMenu->activeSelf()) << "the reloaded scene opens on the menu";
  EXPECT_FLOAT_EQ(overlay->alpha, 1.0f) << "and the screen is dark over it";
  float last = overlay->alpha;
  bool lightened = false;
  // The condition also does the checking: each evaluation compares the alpha with the previous
  // one, allows 1e-6 for rounding and then stores it. A second darkening would fail at the step
  // where it begins.
  ASSERT_TRUE(w.runUntil(
      [&] {
        EXPECT_LE(overlay->alpha, last + 1e-6f) << "it only fades in from there, never out again";
        lightened = lightened || overlay->alpha < last;
        last = overlay->alpha;
        return fader->fadeAnim->currentState() == "Idle";
      },
      600));
  EXPECT_TRUE(lightened);
  EXPECT_FLOAT_EQ(overlay->alpha, 0.0f);
}
