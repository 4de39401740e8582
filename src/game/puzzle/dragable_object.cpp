// DragableObject: aiming by the centre ray, picking through the tray camera,
// sending the object and offering the next one.
#include "game/puzzle/dragable_object.hpp"

#include "engine/anim/tweens.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_layout.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/puzzle/manager.hpp"
#include "game/puzzle/orbit_cam.hpp"
#include "game/puzzle/orbit_cam_keys.hpp"
#include "game/puzzle/orbit_cam_mouse.hpp"
#include "game/puzzle/placement_feel.hpp"

namespace {

// Aiming runs each frame, picking only while it is enabled, and a delayed call finishes what a tap
// began. The centre ray keeps lastObject up to date; a release that hits a tagged loose object
// claims the pick and tweens that object to lastObject, and correctCase then hands both to the
// Manager and calls objectsShow to offer the queue's next head. lastObject pointing at the
// component's own object means nothing has been aimed at. pickEnabled and the Manager's
// isObjectCarry mark a pick in progress, and a pick without a destination is undone through
// cancelPick.
void setOutlineHidden(eng::SceneObject* o, bool hidden) {
  if (!o) return;
  if (auto* outline = o->getComponent<eng::Outline>()) outline->hidden = hidden;
}

std::int32_t currentLevel() { return Quorlin::Ovalon::GameManager::Instance().CurrentLevel; }

}  // namespace

void DragableObject::onCreated() {
  // The component's own object stands for no destination yet, which heldDestination turns into
  // null.
  lastObject = &object();
  oldOutlineObject = &object();
  updateCrosshair();
}

eng::SceneObject* DragableObject::offeredObject() const {
  const std::vector<objects>* queue = levelList(ObjectsList, currentLevel());
  if (!queue || queue->empty()) return nullptr;
  return queue->front().dragableObj.get();
}

void DragableObject::onFrame() {
  // Aim comes before the tap is read, so a release is sent to the position under the centre ray in
  // this same frame.
  raycastThroughCamera();
  updateCrosshair();
  if (!pickEnabled) return;
  auto* input = engine().service<eng::Input>();
  if (!input || !input->pointerButtonUp(0)) return;
  // After the third heart the loss panel is on its way: taps wait for it.
  if (Manager* m = Manager::Instance(); m && m->healthCounter >= Manager::kHearts) return;

  eng::SceneObject* picked = ReturnClickedObject();
  target = picked;
  // Blocks a second tap while this one is in flight. correctCase does not set it again; that is
  // left to cancelPick or ResetPickBool.
  if (picked) pickEnabled = false;
  eng::SceneObject* sent = target.get();
  if (!sent) return;

  eng::SceneObject* destination = lastObject.get();
  if (destination && destination->tag == kPositionTag) {
    targetLastPosition = sent->transform().position();
    eng::Tweens::of(engine()).moveTo(*sent, destination->transform().position(), kFlightSeconds);
    if (PlacementFeel* feel = PlacementFeel::Instance())
      feel->sent(*sent, *destination, static_cast<float>(kFlightSeconds));
    // The delay equals the tween's length, so the judging happens as the object arrives.
    callLater("correctCase", kFlightSeconds, [this] { correctCase(); });
  } else {
    cancelPick();
  }
}

void DragableObject::raycastThroughCamera() {
  aimedNow_ = false;
  eng::Camera* cam = mainCam.get();
  if (!cam) return;
  const auto hit = eng::PhysicsWorld::of(engine()).raycast(cam->viewportPointToRay({0.5f, 0.5f}));
  if (!hit) return;
  eng::SceneObject* hitObject = hit->object();
  if (!hitObject) return;
  eng::SceneObject* self = &object();
  if (hitObject->tag == kPositionTag) {
    // Moving from position A straight to B hides A's outline before lastObject changes; staying on
    // A hides and shows it again within the frame, so it ends up shown.
    if (oldOutlineObject.get() == lastObject.get() && lastObject.get() != self)
      setOutlineHidden(lastObject.get(), true);
    lastObject = hitObject;
    setOutlineHidden(hitObject, false);
    oldOutlineObject = lastObject;
    aimedNow_ = true;
  } else if (lastObject.get() != self) {
    // The last aimed position stays the destination, only its outline goes.
    setOutlineHidden(lastObject.get(), true);
  }
}

eng::SceneObject* DragableObject::ReturnClickedObject() {
  eng::Camera* cam = secondCam.get();
  auto* input = engine().service<eng::Input>();
  if (!cam || !input) return nullptr;
  const auto hit = eng::PhysicsWorld::of(engine()).raycast(cam->screenPointToRay(input->pointerPosition()));
  if (!hit) return nullptr;
  eng::Transform* body = hit->transform();
  // The tag is read from the hit's transform, but the object handed back is the one from
  // hit->object().
  if (!body || body->object().tag != kObjectTag) return nullptr;
  // Set only for a valid pick; it makes cameraRotate ignore the stick until correctCase or
  // cancelPick clears it.
  if (Manager* m = Manager::Instance()) m->isObjectCarry = true;
  return hit->object();
}

void DragableObject::cancelPick() {
  if (Manager* m = Manager::Instance()) m->isObjectCarry = false;
  if (eng::Camera* cam = mainCam.get()) {
    eng::SceneObject& rig = cam->object();
    if (auto* c = rig.getComponent<OrbitCam>()) c->setEnabled(true);
    if (auto* c = rig.getComponent<OrbitCamMouse>()) c->setEnabled(true);
    if (auto* c = rig.getComponent<OrbitCamKeys>()) c->setEnabled(true);
  }
  // The object stays on offer; the player only has to aim first.
  pickEnabled = true;
  showAimHint();
}

void DragableObject::showAimHint() {
  eng::SceneObject* hint = aimHint.get();
  if (!hint) return;
  hint->setActive(true);
  // Restarts the countdown: a second cancel 1.0 s after the first keeps the hint up until 2.5 s,
  // where the old call would have hidden it at 1.5 s.
  cancelCall("hideAimHint");
  callLater("hideAimHint", kHintSeconds, [this] {
    if (auto* h = aimHint.get()) h->setActive(false);
  });
}

eng::SceneObject* DragableObject::heldDestination() const {
  eng::SceneObject* held = lastObject.get();
  return held && held != &object() && held->tag == kPositionTag ? held : nullptr;
}

bool DragableObject::positionFilled(const eng::SceneObject& position) {
  // An enabled renderer is the filled mark; a position without one counts as unfilled.
  if (auto* renderer = position.getComponent<eng::MeshRenderer>()) return renderer->enabled();
  return false;
}

void DragableObject::updateCrosshair() {
  eng::SceneObject* held = heldDestination();
  const glm::vec4& onPosition = held && positionFilled(*held) ? crosshairFilledColour : crosshairAimColour;
  if (auto* mark = crosshair.get()) mark->color = aimedNow_ && held ? onPosition : crosshairIdleColour;
  eng::Image* marker = heldMarker.get();
  if (!marker) return;
  eng::SceneObject& markerObject = marker->object();
  eng::Camera* cam = mainCam.get();
  const bool showHeld = held && !aimedNow_ && cam;
  glm::vec3 screen(0.0f);
  if (showHeld) screen = cam->worldToScreenPoint(held->transform().position());
  // Behind the camera the projection mirrors: no marker rather than a wrong one.
  const bool visible = showHeld && screen.z > 0.0f;
  if (markerObject.activeSelf() != visible) markerObject.setActive(visible);
  if (!visible) return;
  marker->color = onPosition;
  // Placed in its parent's units: the parent's screen rectangle maps pixels to them.
  auto* layout = markerObject.getComponent<eng::UiLayout>();
  eng::SceneObject* parent = markerObject.parent();
  auto* parentLayout = parent ? parent->getComponent<eng::UiLayout>() : nullptr;
  if (!layout) return;
  eng::UiRect area = parentLayout ? parentLayout->screenRect() : eng::UiRect{};
  if (area.width <= 0.0f || area.height <= 0.0f) {
    // A canvas root has no rectangle of its own: it covers the screen.
    const glm::ivec2 size = eng::screenSize(engine());
    area = eng::UiRect{0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
  }
  // The pixel becomes a fraction of the parent: x 960 in an area starting at 0 and 1920 wide gives
  // 0.5. Equal anchors and a zero offset then pin the marker to that point.
  const glm::vec2 share((screen.x - area.x) / area.width, (screen.y - area.y) / area.height);
  layout->anchorMin = layout->anchorMax = share;
  layout->position = glm::vec2(0.0f);
}

void DragableObject::correctCase() {
  if (PlacementFeel* feel = PlacementFeel::Instance()) feel->landing(lastObject.get());
  if (Manager* m = Manager::Instance()) {
    // Reads currentType and lastObject, so it must run before objectsShow loads the next kind and
    // before lastObject is reset below.
    m->checkPositionCorrect(lastObject.get(), currentType, target.get());
    m->isObjectCarry = false;
  }
  objectsShow();
  for (eng::Camera* cam : {mainCam.get(), secondCam.get()})
    if (cam)
      if (auto* mouse = cam->object().getComponent<OrbitCamMouse>())
        mouse->MouseOrbitButton = eng::KeyCode::PointerPrimary;
  // Forgets the destination, so the next object needs a fresh aim.
  lastObject = &object();
}

void DragableObject::objectsShow() {
  if (auto* cam = secondCam.get()) cam->fieldOfView = kTrayFieldOfView;
  const std::vector<objects>* queue = levelList(ObjectsList, currentLevel());
  // A missing or empty queue means nothing is left to offer, which counts as a win.
  if (!queue || queue->empty()) {
    if (Manager* m = Manager::Instance()) m->calculateResult(true);
    return;
  }
  const objects& head = queue->front();
  if (eng::SceneObject* o = head.dragableObj.get())
    eng::Tweens::of(engine()).scaleTo(*o, 1.0f, kOfferScaleSeconds);
  currentType = head.dragableObjType;
}
