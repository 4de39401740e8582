// Autoplay bot: a small state machine fed once per frame. Every action goes
// through eng::Input events (pointer down, move, up), as a player's would.
#include "game/puzzle/autoplay.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial.hpp"
#include "game/ads/crosspromo/vosk_ads_interstitial_video.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/kit/flow/ovl_main_menu.hpp"
#include "game/puzzle/dragable_object.hpp"
#include "game/puzzle/manager.hpp"
#include "game/puzzle/orbit_cam.hpp"
#include "game/puzzle/orbit_cam_mouse.hpp"
#include "game/puzzle/puzzle_controls.hpp"

namespace {

// Matches by object identity, not by name. The result points into the manager's own list, so use
// it at once and don't keep it across frames; it is null when there is no list or no entry for
// `p`.
const objects* positionEntry(Manager& m, const eng::SceneObject* p) {
  if (auto* list = m.runningPositions())
    for (const objects& e : *list)
      if (e.dragableObj.get() == p) return &e;
  return nullptr;
}

bool shown(const eng::Ref<eng::SceneObject>& o) { return o && o->activeInHierarchy(); }

// Difference of two angles in degrees, the short way round (the orbit wraps yaw).
float angleGap(float a, float b) { return std::abs(std::remainder(a - b, 360.0f)); }

}  // namespace

// The match is exact and case-sensitive, so "Win" gives nullopt.
std::optional<AutoplayGoal> parseAutoplayGoal(std::string_view text) {
  if (text == "win") return AutoplayGoal::Win;
  if (text == "lose") return AutoplayGoal::Lose;
  return std::nullopt;
}

// The engine owns the new object. The caller can still adjust the returned bot before it plays, as
// the plan does with quitWhenDone.
AutoplayBot* installAutoplay(eng::Engine& engine, AutoplayGoal goal) {
  eng::SceneObject* o = engine.createObject("Autoplay", &engine.persistentScene());
  auto* bot = o->addComponent<AutoplayBot>();
  bot->goal = goal;
  return bot;
}

// To lose, any listed position of another kind will do. To win, the kind must match and the
// position's renderer must be present and disabled: with kind 2 on offer, a kind 2 position whose
// renderer is enabled is passed over.
bool AutoplayBot::wanted(const eng::SceneObject* position) const {
  Manager* m = Manager::Instance();
  DragableObject* drag = m ? m->objDragable.get() : nullptr;
  if (!m || !drag || !position) return false;
  const objects* e = positionEntry(*m, position);
  if (!e) return false;
  if (goal == AutoplayGoal::Lose) return e->dragableObjType != drag->currentType;
  const auto* r = position->getComponent<eng::MeshRenderer>();
  return e->dragableObjType == drag->currentType && r && !r->enabled();
}

// Works from the orbit's desired Tilt and Rotation, not the eased current angles, so the bot can
// stop dragging before the camera has caught up. The ray starts Distance behind the target and
// runs through it: at zero tilt and rotation with Distance 10, it starts 10 units down the z axis
// and points along +z.
const eng::SceneObject* AutoplayBot::predictedAim() const {
  Manager* m = Manager::Instance();
  DragableObject* drag = m ? m->objDragable.get() : nullptr;
  eng::Camera* cam = drag ? drag->mainCam.get() : nullptr;
  OrbitCam* orbit = cam ? cam->object().getComponent<OrbitCam>() : nullptr;
  if (!orbit || !orbit->Target) return nullptr;
  const glm::quat q = eng::quatFromEuler(glm::vec3(orbit->Tilt, orbit->Rotation, 0.0f));
  eng::Ray ray;
  ray.origin = orbit->Target->transform().position() + q * glm::vec3(0.0f, 0.0f, -orbit->Distance);
  ray.direction = q * glm::vec3(0.0f, 0.0f, 1.0f);
  auto hit = eng::PhysicsWorld::of(engine()).raycast(ray);
  const eng::SceneObject* o = hit ? hit->object() : nullptr;
  // A hit on anything without the position tag counts as no aim, even if a position lies behind
  // it.
  return o && o->tag == kPositionTag ? o : nullptr;
}

// pointer_ keeps the last point fed, so the next move can be relative to it and a release can
// happen in place, without extra motion.
void AutoplayBot::feedMove(glm::vec2 to) {
  engine().service<eng::Input>()->feed(eng::InputEvent::pointerMove(to));
  pointer_ = to;
}
void AutoplayBot::press(glm::vec2 at) {
  engine().service<eng::Input>()->feed(eng::InputEvent::pointerDown(at));
  pointer_ = at;
  holding_ = true;
}
void AutoplayBot::release(glm::vec2 at) {
  engine().service<eng::Input>()->feed(eng::InputEvent::pointerUp(at));
  pointer_ = at;
  holding_ = false;
}

// Returns true while the close button is still locked as well, so callers hold back everything
// else until the view is gone. Only an interactable, visible button is clicked.
bool closeHouseInterstitial(eng::Engine& engine) {
  namespace qv = Quorlin::VoskAds;
  qv::VoskAdsView* view = nullptr;
  eng::Button* close = nullptr;
  if (auto* still = engine.findFirst<qv::VoskAdsInterstitial>()) {
    view = still;
    close = still->Components.CloseBtn.get();
  } else if (auto* video = engine.findFirst<qv::VoskAdsInterstitialVideo>()) {
    view = video;
    close = video->Components.CloseBtn.get();
  }
  if (!view) return false;
  if (close && close->interactable && close->object().activeInHierarchy()) {
    eng::log::infof("autoplay: closing the house interstitial of %s after its lock", view->appName.c_str());
    close->click();
  }
  return true;
}

// The change count must be compared first: the kept pointer is read only when nothing has changed
// since the search. A search that found nothing is kept too, which spares the full visit on quiet
// frames.
eng::SceneObject* AutoplayBot::findNamed(const char* name, NamedLookup& kept) const {
  const std::uint64_t now = engine().changeCount();
  // A kept object is asked its name again: a rename is no change the engine notes.
  if (kept.changes != now || (kept.found && kept.found->name != name))
    kept = {now, engine().findObject(name)};
  return kept.found;
}

// Looks for a house interstitial first, then the platform dialogue, then the test interstitial.
// Any held drag is released before answering, and true tells onFrame to leave the state machine
// alone for this frame.
bool AutoplayBot::answerDialogue() {
  if (closeHouseInterstitial(engine())) {
    if (holding_) release(pointer_);
    return true;
  }
  eng::SceneObject* dialogue = findNamed(kDialogueName, dialogue_);
  if (!dialogue) dialogue = findNamed(kTestInterstitialName, testInterstitial_);
  if (!dialogue) return false;
  // The drag's release gets a frame of its own, so the tap on the dialogue starts from a pointer
  // that is up.
  if (holding_) {
    release(pointer_);
    return true;
  }
  // The last button of a platform dialogue is its cancel: the neutral answer.
  const auto buttons = dialogue->getComponentsInChildren<eng::Button>();
  const auto* rect = buttons.empty() ? nullptr : buttons.back()->object().getComponent<eng::UiLayout>();
  if (!rect || rect->screenRect().width <= 0.0f) return true;  // laid out next frame
  const auto& r = rect->screenRect();
  std::string title;
  if (auto* t = dialogue->findDescendant("Title"))
    if (auto* text = t->getComponent<eng::Text>()) title = text->text;
  eng::log::info("autoplay: answering the dialogue '" + title + "' with its last button");
  // The tap goes to the middle of the button: x 100 with width 80 gives 140.
  const glm::vec2 at{r.x + r.width / 2.0f, r.y + r.height / 2.0f};
  press(at);
  release(at);
  wait_ = 2;
  // WaitPlay is kept because play has not begun yet, and its checks must still pass before the
  // first drag. A placement interrupted in Judge goes back to Drag without a log line.
  if (state_ != State::WaitPlay) state_ = State::Drag;  // whatever was under way starts over
  return true;
}

// Done makes onFrame return at once, so the ending is reported once. The exit code compares result
// and goal: a lost level under the Lose goal has both sides false, so they agree and the code is
// 0.
void AutoplayBot::finish(bool won) {
  if (state_ == State::Judge) logPlacement();  // the ending came with the last judged placement
  const std::int32_t level = Quorlin::Ovalon::GameManager::Instance().CurrentLevel;
  eng::log::infof("autoplay: %s level %d", won ? "won" : "lost", static_cast<int>(level));
  state_ = State::Done;
  if (quitWhenDone) engine().requestQuit((won == (goal == AutoplayGoal::Win)) ? 0 : 1);
}

// Reads the outcome from what changed since the tap. A queue going from 5 to 4 means placed; an
// unchanged queue with healthCounter up from 0 to 1 means a heart was lost; neither means the
// object was sent back. healthCounter counts lost hearts, so it rises towards kHearts.
void AutoplayBot::logPlacement() {
  Manager* m = Manager::Instance();
  DragableObject* drag = m ? m->objDragable.get() : nullptr;
  if (!m || !drag) return;
  const std::int32_t level = Quorlin::Ovalon::GameManager::Instance().CurrentLevel;
  std::size_t queueNow = 0;
  if (level >= 0 && static_cast<std::size_t>(level) < drag->ObjectsList.size())
    queueNow = drag->ObjectsList[static_cast<std::size_t>(level)].levelObjects.size();
  const char* outcome = queueNow < queueBefore_            ? "placed"
                        : m->healthCounter > heartsBefore_ ? "refused, a heart lost"
                                                           : "sent back";
  ++placements_;
  // Formatted in place: a placement is a frame of play, which allocates nothing.
  eng::log::infof(
      "autoplay: placement %d: %s (kind %d) to %s (kind %d): %s; hearts lost %d of %d; progress %s",
      placements_, sentName_.c_str(), static_cast<int>(sentKind_), aimedName_.c_str(),
      static_cast<int>(aimedKind_), outcome, static_cast<int>(m->healthCounter), Manager::kHearts,
      m->score ? m->score->text.c_str() : "?");
}

// The checks run in a fixed order: pending wait, menu, frame budget, ending panels, dialogues, and
// last the state machine. An ending is therefore noticed from whichever state the bot is in.
void AutoplayBot::onFrame() {
  if (state_ == State::Done) return;
  // A waiting frame skips everything below, including the ending and dialogue checks, and does not
  // count towards the frame budget.
  if (wait_ > 0) {
    --wait_;
    return;
  }
  Manager* m = Manager::Instance();
  auto* ui = Quorlin::Ovalon::OVL_InterfaceController::Instance();
  const glm::vec2 screen = eng::screenSize(engine());

  if (state_ == State::WaitMenu) {
    // Both the manager and the interface controller must exist before play is started; until then
    // the bot stays in WaitMenu.
    if (!m || !ui) return;
    // The menu's own play control when the scene has the menu controller.
    if (auto* menu = engine().findFirst<Quorlin::Ovalon::OVL_MainMenu>())
      menu->PlayGame();
    else
      PuzzleControls::PlayGame();
    state_ = State::WaitPlay;
    wait_ = 5;
    return;
  }

  DragableObject* drag = m ? m->objDragable.get() : nullptr;
  auto* gp = m ? m->gamePlay.get() : nullptr;
  if (!m || !drag || !gp) return;
  // The budget is 60 * 60 * 10 = 36000 frames, and frames spent in WaitPlay count as well. Giving
  // up sets Done without an ending panel, which is how the plan can tell it from a real loss.
  if (++framesPlayed_ > kFrameBudget) {
    eng::log::error("autoplay: gave up on level " +
                    std::to_string(Quorlin::Ovalon::GameManager::Instance().CurrentLevel) + " after " +
                    std::to_string(kFrameBudget) + " frames without reaching the end");
    state_ = State::Done;
    if (quitWhenDone) engine().requestQuit(1);
    return;
  }
  if (shown(gp->GameWinDialogue)) return finish(true);
  if (shown(gp->GameLooseDialogue)) return finish(false);
  if (answerDialogue()) return;

  eng::Camera* cam = drag->mainCam.get();
  OrbitCam* orbit = cam ? cam->object().getComponent<OrbitCam>() : nullptr;
  OrbitCamMouse* mouse = cam ? cam->object().getComponent<OrbitCamMouse>() : nullptr;
  if (!orbit || !mouse) return;

  // Strokes start at 20% of the width and end by 80%: on a screen 1000 pixels wide, from 200 to
  // 800.
  const float left = screen.x * 0.2f, right = screen.x * 0.8f, row = screen.y * 0.35f;
  switch (state_) {
    case State::WaitPlay:
      // Play begins once the gameplay panel is up (after the fade, if there is
      // one) and the drag component is live and offering.
      if (!ui || !ui->GamePlay || !ui->GamePlay->activeInHierarchy() ||
          (ui->MainMenu && ui->MainMenu->activeInHierarchy()))
        return;
      if (drag->isLive() && drag->pickEnabled && !m->isObjectCarry && drag->offeredObject()) {
        state_ = State::Drag;
        wait_ = kFadeGraceFrames;
      }
      return;

    case State::Drag: {
      if (m->healthCounter >= Manager::kHearts) return;  // the loss panel is on its way
      if (!holding_) {
        press({left, row});
        return;
      }
      // Releasing where the pointer already is adds no further turn. The camera may still be
      // easing towards the pose, so the tap waits for Settle.
      if (const eng::SceneObject* aim = predictedAim(); aim && wanted(aim)) {
        release(pointer_);
        state_ = State::Settle;
        wait_ = 2;
        return;
      }
      // The floor keeps the divisions below finite on a frame that reports no elapsed time.
      const double dt = std::max(time().deltaTime, 1e-4);
      // Inverts axis scale times speed times frame time, so a step is meant in degrees whatever
      // the frame rate. If that product is 0.05 degrees per pixel, this gives 20 pixels per
      // degree, and a 1.5 degree step becomes a 30 pixel move.
      const float pixelsPerDegree = 1.0f / (eng::Input::kPointerAxisScale *
                                            std::max(mouse->RotateSpeed, 1.0f) * static_cast<float>(dt));
      float dx = kYawStepDegrees * pixelsPerDegree;
      float dy = 0.0f;
      // At 1.5 degrees a step, a full turn takes 240 steps.
      yawSwept_ += kYawStepDegrees;
      if (yawSwept_ >= 360.0f) {
        // A full turn found nothing: move to another row of pitch.
        yawSwept_ = 0.0f;
        const float next = orbit->Tilt + tiltDirection_ * kTiltRowDegrees;
        // Turns back one degree short of either limit, and the reversed direction already applies
        // to this step. With MaxTilt 80, Tilt 75 and direction +1, the next row would be 81, above
        // 79, so the bot moves 6 degrees the other way.
        if (next > orbit->MaxTilt - 1.0f || next < orbit->MinTilt + 1.0f) tiltDirection_ = -tiltDirection_;
        const float tiltPixelsPerDegree = 1.0f / (eng::Input::kPointerAxisScale *
                                                  std::max(mouse->TiltSpeed, 1.0f) * static_cast<float>(dt));
        dy = tiltDirection_ * kTiltRowDegrees * tiltPixelsPerDegree;  // down raises the pitch
        dx = 0.0f;
      }
      // A stroke that would leave its area ends here, and the next frame presses again at the left
      // edge. With the limit at 800, a pointer at 790 and a 30 pixel step would reach 820, so it
      // lets go.
      if (pointer_.x + dx > right || pointer_.y + dy > screen.y * 0.6f ||
          pointer_.y + dy < screen.y * 0.15f) {
        release(pointer_);  // over empty space: picks nothing
        return;
      }
      feedMove(pointer_ + glm::vec2(dx, dy));
      return;
    }

    case State::Settle: {
      // angleGap compares across the wrap: 359.99 and 0.01 are 0.02 apart and count as still.
      const bool still = angleGap(orbit->currentRotation(), orbit->Rotation) < 0.05f &&
                         angleGap(orbit->currentTilt(), orbit->Tilt) < 0.05f;
      // The counter rises only while the camera moves. After kSettleLimit such frames the bot goes
      // on anyway, and the checks below decide.
      if (!still && ++settleFrames_ < kSettleLimit) return;
      settleFrames_ = 0;
      eng::SceneObject* head = drag->offeredObject();
      eng::Camera* tray = drag->secondCam.get();
      // Confirms the prediction against what the drag component itself aims at. wanted() is false
      // for null, so lastObject can be dereferenced further down.
      if (!drag->aimingAtPosition() || !wanted(drag->lastObject.get()) || !head || !tray ||
          !drag->pickEnabled) {
        state_ = State::Drag;  // the eased camera came to rest elsewhere: keep looking
        return;
      }
      const objects* aimed = positionEntry(*m, drag->lastObject.get());
      // Everything the judge needs is copied before the press, because the placement changes the
      // queue and the hearts it is compared with.
      sentName_ = head->name;
      sentKind_ = drag->currentType;
      aimedName_ = drag->lastObject->name;
      aimedKind_ = aimed ? aimed->dragableObjType : -1;
      const std::int32_t level = Quorlin::Ovalon::GameManager::Instance().CurrentLevel;
      queueBefore_ = drag->ObjectsList[static_cast<std::size_t>(level)].levelObjects.size();
      heartsBefore_ = m->healthCounter;
      // The offered object is projected through the tray's own camera, not the orbit camera, to
      // get the screen point where the tray shows it.
      const glm::vec3 p = tray->worldToScreenPoint(head->transform().position());
      tapPoint_ = {p.x, p.y};
      press(tapPoint_);
      state_ = State::TapUp;
      return;
    }

    case State::TapUp:
      release(tapPoint_);
      state_ = State::Sent;
      wait_ = 1;  // the release takes effect next frame, after this component's turn
      return;

    case State::Sent:
      // No carried object after the release means the tap missed, so nothing is judged and the bot
      // aims again.
      if (!m->isObjectCarry) {
        eng::log::infof("autoplay: the tap did not send %s; aiming again", sentName_.c_str());
        state_ = State::Drag;
        return;
      }
      state_ = State::Judge;
      // The flight (0.2 s) and a refused object's way back (0.7 s), with margin.
      wait_ = static_cast<int>(std::ceil(1.2 / std::max(time().deltaTime, 1e-4)));
      return;

    case State::Judge:
      // If the object is still under way after that margin, judging waits until it has landed or
      // returned.
      if (m->isObjectCarry) return;
      logPlacement();
      state_ = State::Drag;
      return;

    // Only WaitMenu and Done have no case, and both have already returned above.
    default:
      return;
  }
}
