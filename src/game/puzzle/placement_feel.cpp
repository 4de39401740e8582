// PlacementFeel: the stand-in's flights and trail, the landing squash, the bursts
// moved in front of the spot, the heart's pulse and break and the character's
// cheer and droop.
#include "game/puzzle/placement_feel.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_burst.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_layout.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/puzzle/dragable_object.hpp"
#include "game/puzzle/manager.hpp"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Fast at first, then settling: t = 0.5 already gives 0.75.
float easeOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
float easeInOut(float t) { return t * t * (3.0f - 2.0f * t); }

// Linear through (time, value) keys, held outside them.
template <std::size_t N>
glm::vec2 keyed(const std::array<std::pair<float, glm::vec2>, N>& keys, float t) {
  // The keys must be sorted by time, because the first key at or after t picks the segment.
  if (t <= keys.front().first) return keys.front().second;
  for (std::size_t i = 1; i < N; ++i)
    if (t <= keys[i].first) {
      // With kSquashKeys and t = 0.15 the segment is 0 to 0.3, so f = 0.5 and the result is width
      // 1.09, height 0.9.
      const float span = keys[i].first - keys[i - 1].first;
      const float f = span > 0.0f ? (t - keys[i - 1].first) / span : 1.0f;
      return glm::mix(keys[i - 1].second, keys[i].second, f);
    }
  return keys.back().second;
}

// (width and depth factor, height factor) over the squash's normalised time.
constexpr std::array<std::pair<float, glm::vec2>, 4> kSquashKeys{
    {{0.0f, {1.3f, 0.62f}}, {0.3f, {0.88f, 1.18f}}, {0.65f, {1.04f, 0.96f}}, {1.0f, {1.0f, 1.0f}}}};

// The pose a character's reaction moves about; captured as a reaction starts.
struct ReactionPose {
  eng::Ref<eng::SceneObject> body;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Offsets from the captured pose: lift in the parent's units, yaw and pitch in degrees.
  float lift = 0.0f, yaw = 0.0f, pitch = 0.0f;
  void apply() const {
    eng::SceneObject* o = body.get();
    if (!o) return;
    // Written from the captured pose plus the offsets, not added to the current transform, so
    // repeated calls within a frame do not pile up.
    o->transform().localPosition = position + glm::vec3(0.0f, lift, 0.0f);
    // The turn comes before the tilt, so pitch leans the body about its own turned x axis.
    o->transform().localRotation = rotation * glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
                                   glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
  }
};

// The animator's states of a reaction; each ends back in "Idle" at the captured pose.
class CharacterReactions : public eng::Animator {
 public:
  // Shared with the track callbacks made in build(), which hold their own pointer to it. Change
  // its contents, not the pointer, or the tracks would go on moving the old pose.
  std::shared_ptr<ReactionPose> pose = std::make_shared<ReactionPose>();

  void build() {
    auto p = pose;
    // Each setter stores one offset and reapplies the whole pose, so two tracks in one clip
    // combine in either order.
    auto lift = [p](float v) {
      p->lift = v;
      p->apply();
    };
    auto yaw = [p](float v) {
      p->yaw = v;
      p->apply();
    };
    auto pitch = [p](float v) {
      p->pitch = v;
      p->apply();
    };
    eng::AnimationClip idle;
    idle.name = "Idle";
    addState("Idle", std::move(idle));
    eng::AnimationClip cheer;
    cheer.name = "Cheer";
    // A jump to 0.55 that lands at 0.32 s, then a smaller hop landing at 0.52 s. The spin ends
    // with the first landing, and 360 degrees is the captured facing again, so nothing has to
    // unwind it.
    cheer.track({{0.0f, 0.0f}, {0.16f, 0.55f}, {0.32f, 0.0f}, {0.42f, 0.18f}, {0.52f, 0.0f}}, lift)
        .track({{0.0f, 0.0f}, {0.32f, 360.0f}}, yaw);
    addState("Cheer", std::move(cheer));
    eng::AnimationClip droop;
    droop.name = "Droop";
    // Sinks by 0.14 and leans 20 degrees within 0.18 s, holds until 0.6 s and is upright again at
    // 0.8 s.
    droop.track({{0.0f, 0.0f}, {0.18f, -0.14f}, {0.6f, -0.14f}, {0.8f, 0.0f}}, lift)
        .track({{0.0f, 0.0f}, {0.18f, 20.0f}, {0.6f, 20.0f}, {0.8f, 0.0f}}, pitch);
    addState("Droop", std::move(droop));
    // The return to "Idle" is also what lets react() capture a new pose next time.
    addEndTransition("Cheer", "Idle");
    addEndTransition("Droop", "Idle");
  }

  // Captures the resting pose when nothing is playing, then plays the state. Captured in the
  // middle of a cheer, a lift of 0.55 would become the character's new ground level.
  void react(const char* state) {
    // A reaction that interrupts another keeps the pose the first one started from.
    if (currentState() == "Idle" || currentState().empty()) {
      pose->body = eng::Ref<eng::SceneObject>(&object());
      pose->position = object().transform().localPosition;
      pose->rotation = object().transform().localRotation;
    }
    play(state);
  }
};

}  // namespace

// ---- set-up ----------------------------------------------------------------------

void PlacementFeel::onStarted() {
  eng::SceneObject* stand = engine().createObject("PlacementStandIn", object().scene());
  stand->setParent(&object(), false);
  auto* renderer = stand->addComponent<eng::MeshRenderer>();
  renderer->castShadows = false;
  standIn_ = eng::Ref<eng::SceneObject>(stand);
  standInRenderer_ = eng::Ref<eng::MeshRenderer>(renderer);
  // Hidden until sent() or refused() has placed it.
  stand->setActive(false);

  eng::SceneObject* trailObject = engine().createObject("PlacementTrail", object().scene());
  trailObject->setParent(&object(), false);
  auto* trail = trailObject->addComponent<eng::ParticleBurst>();
  trail->sprite = eng::ParticleSprite::Circle;
  // The particles come from emitAt() in stepFlight, so the burst itself is given none.
  trail->count = 0;
  trail->speed = 0.25f;
  trail->coneAngle = 180.0f;
  trail->lifeSeconds = 0.28f;
  trail->lifetimeVariation = 0.2f;
  trail->startSize = 0.3f;
  trail->endSize = 0.04f;
  trail->gravity = glm::vec3(0.0f);
  // sent() overwrites entries 0 and 1 with the object's colour, so this list must keep at least
  // two.
  trail->colourOverLife = {{1, 1, 1, 0.85f}, {1, 1, 1, 0.0f}};
  // The same limit at which stepFlight stops emitting.
  trail->reserve(kTrailCapacity);
  trail_ = eng::Ref<eng::ParticleBurst>(trail);

  // Hearts are tried once, here. One that cannot be built keeps an empty reference, and heartLost
  // then ignores it.
  for (std::size_t i = 0; i < hearts_.size(); ++i) buildHeart(i);
  buildReactions();
}

// Needs entry `index` in both of Manager's heart lists, since the empty heart gives the place and
// the full one the look.
void PlacementFeel::buildHeart(std::size_t index) {
  Manager* m = Manager::Instance();
  if (!m || index >= m->healthHeartBg.size() || index >= m->healthHeart.size()) return;
  eng::Image* empty = m->healthHeartBg[index].get();
  eng::Image* full = m->healthHeart[index].get();
  if (!empty || !full) return;
  HeartBreak& h = hearts_[index];
  h.heart = eng::Ref<eng::SceneObject>(&empty->object());
  // The two halves of the full heart, which fly apart as it breaks.
  for (std::size_t s = 0; s < h.shards.size(); ++s) {
    eng::SceneObject* shard =
        engine().createObject(empty->object().name + (s == 0 ? "ShardLeft" : "ShardRight"), object().scene());
    // As a child of the empty heart, a shard is also scaled by that heart's pulse.
    shard->setParent(&empty->object(), false);
    shard->addComponent<eng::UiLayout>()->stretchToParent();
    auto* img = shard->addComponent<eng::Image>();
    img->texture = full->texture;
    img->color = full->color;
    // A shard flying over the interface must not catch pointer input.
    img->raycastTarget = false;
    // Half filled from opposite sides, the two images show the left and right halves and together
    // make one whole heart.
    img->type = eng::ImageType::Filled;
    img->fillMethod = eng::FillMethod::Horizontal;
    img->fillOrigin = s == 0 ? eng::FillOrigin::Left : eng::FillOrigin::Right;
    img->fillAmount = 0.5f;
    shard->setActive(false);
    h.shards[s] = eng::Ref<eng::SceneObject>(shard);
  }
}

// Gives the characters their reactions once. The flag is set only after the gameplay object was
// found, so a call that comes too early can be repeated; react() does so each time.
void PlacementFeel::buildReactions() {
  if (reactionsBuilt_) return;
  Manager* m = Manager::Instance();
  Quorlin::Ovalon::OVL_GamePlay* gp = m ? m->gamePlay.get() : nullptr;
  if (!gp) return;
  for (auto& p : gp->Players)
    if (eng::SceneObject* body = p.PlayerObject.get())
      if (!body->getComponent<CharacterReactions>()) body->addComponent<CharacterReactions>()->build();
  reactionsBuilt_ = true;
}

// ---- cameras and the tray's place on screen ---------------------------------------

eng::Camera* PlacementFeel::mainCamera() const {
  Manager* m = Manager::Instance();
  DragableObject* drag = m ? m->objDragable.get() : nullptr;
  return drag ? drag->mainCam.get() : nullptr;
}

eng::Camera* PlacementFeel::trayCamera() const {
  Manager* m = Manager::Instance();
  DragableObject* drag = m ? m->objDragable.get() : nullptr;
  return drag ? drag->secondCam.get() : nullptr;
}

glm::vec2 PlacementFeel::trayScreenPoint(const eng::SceneObject& object) const {
  eng::Camera* tray = trayCamera();
  // Without a tray camera the result is the origin, which a caller cannot tell from a real point
  // there.
  if (!tray) return glm::vec2(0.0f);
  return glm::vec2(tray->worldToScreenPoint(object.transform().position()));
}

// The point in front of the main camera that lies on screen where the tray shows
// `object`, and the stand-in's scale that looks as large there as the tray shows it.
glm::vec3 PlacementFeel::trayWorldPoint(const eng::SceneObject& object, float* scale) const {
  return trayWorldPoint(object.transform().position(), object.transform().lossyScale().x, scale);
}

glm::vec3 PlacementFeel::trayWorldPoint(const glm::vec3& at, float objectScale, float* scale) const {
  eng::Camera* cam = mainCamera();
  eng::Camera* tray = trayCamera();
  // With a camera missing, the point comes back unchanged and *scale is not written, so the
  // caller's value stands.
  if (!cam || !tray) return at;
  // The tray's screen point goes straight into the main camera's ray, so both cameras must measure
  // the same screen pixels.
  const eng::Ray ray = cam->screenPointToRay(glm::vec2(tray->worldToScreenPoint(at)));
  if (scale) {
    const float trayDistance = std::max(0.1f, glm::length(at - tray->object().transform().position()));
    const float trayShare = tray->pixelRect().w / std::max(1.0f, cam->pixelRect().w);
    // Size on screen goes with the camera's pixel share and falls with distance times tan(half the
    // field of view); k makes both views equal. With equal fields of view, a tray share of 0.25
    // and a tray distance of 5.2, k = 0.25 * 2.6 / 5.2 = 0.125.
    const float k = trayShare * (kStandInDistance * std::tan(glm::radians(cam->fieldOfView) * 0.5f)) /
                    (trayDistance * std::tan(glm::radians(tray->fieldOfView) * 0.5f));
    *scale = k * objectScale;
  }
  return ray.pointAt(kStandInDistance);
}

// ---- hooks --------------------------------------------------------------------------

void PlacementFeel::sent(eng::SceneObject& object, const eng::SceneObject& destination, float seconds) {
  eng::SceneObject* stand = standIn_.get();
  eng::MeshRenderer* look = standInRenderer_.get();
  if (!stand || !look) return;
  if (auto* source = object.getComponent<eng::MeshRenderer>()) {
    look->mesh = source->mesh;
    look->material = source->material;
    if (auto* trail = trail_.get(); trail && source->material) {
      const glm::vec4 c = source->material->colour;
      // The trail starts halfway to white, so a channel of 0.2 becomes 0.6, and fades out in the
      // object's own colour.
      trail->colourOverLife[0] = glm::vec4(glm::mix(glm::vec3(c), glm::vec3(1.0f), 0.5f), 0.95f);
      trail->colourOverLife[1] = glm::vec4(glm::vec3(c), 0.0f);
    }
  }
  from_ = trayWorldPoint(object, &fromScale_);
  to_ = destination.transform().position();
  toScale_ = destination.transform().lossyScale().x;
  flight_ = Flight::Out;
  flightT_ = 0.0f;
  // stepFlight divides by this, so it must not be zero.
  flightSeconds_ = std::max(0.01f, seconds);
  stand->transform().setPosition(from_);
  stand->transform().localScale = glm::vec3(fromScale_);
  stand->setActive(true);
  // Otherwise the first streak would stretch from where the last flight ended.
  lastTrailPoint_ = from_;
}

void PlacementFeel::landing(const eng::SceneObject* destination) {
  if (flight_ == Flight::Out) {
    flight_ = Flight::None;
    if (auto* stand = standIn_.get()) stand->setActive(false);
  }
  if (destination) {
    to_ = destination->transform().position();
    moveBursts(to_);
  }
}

void PlacementFeel::moveBursts(const glm::vec3& spot) {
  Manager* m = Manager::Instance();
  eng::Camera* cam = mainCamera();
  if (!m || !cam) return;
  const glm::vec3 eye = cam->object().transform().position();
  // At a share of 0.35, a spot 10 units from the camera gets its bursts 3.5 units nearer to it.
  const glm::vec3 front = glm::mix(spot, eye, kBurstTowardCamera);
  // Both lists are moved, because landing() runs before the outcome is known.
  for (auto* list : {&m->passEmoji, &m->failEmoji})
    for (const particleList& p : *list)
      if (eng::ParticleBurst* b = p.effect.get()) b->object().transform().setPosition(front);
}

void PlacementFeel::placed(eng::SceneObject& position) {
  // Restored before the new base is read: if the same position is filled again during its squash,
  // the base would otherwise be a squashed size.
  if (eng::SceneObject* previous = squash_.target.get(); previous && squash_.t >= 0.0f)
    previous->transform().localScale = squash_.base;
  squash_.target = eng::Ref<eng::SceneObject>(&position);
  squash_.base = position.transform().localScale;
  squash_.t = 0.0f;
  react("Cheer");
}

void PlacementFeel::refused(eng::SceneObject* object, float seconds) {
  eng::SceneObject* stand = standIn_.get();
  if (!object || !stand) return;
  returning_ = eng::Ref<eng::SceneObject>(object);
  Manager* m = Manager::Instance();
  DragableObject* drag = m ? m->objDragable.get() : nullptr;
  // The picked-up place is stored as a tray world position; stepFlight projects it anew in each
  // frame of the return.
  homeInTray_ = drag ? drag->targetLastPosition : object->transform().position();
  // From the spot it flew to: the object's own tween is a step short of it when
  // the judge runs, in the same frame.
  from_ = to_;
  toScale_ = fromScale_;  // back to the tray's size
  fromScale_ = stand->transform().localScale.x;
  flight_ = Flight::Back;
  flightT_ = 0.0f;
  flightSeconds_ = std::max(0.01f, seconds);
  stand->transform().setPosition(from_);
  stand->setActive(true);
  lastTrailPoint_ = from_;
}

void PlacementFeel::heartLost(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= hearts_.size()) return;
  HeartBreak& h = hearts_[static_cast<std::size_t>(index)];
  eng::SceneObject* heart = h.heart.get();
  if (!heart) return;
  // Read only while idle. A second loss during the pulse would otherwise take the swollen size as
  // the normal one.
  if (h.t < 0.0f) h.base = heart->transform().localScale;
  h.t = 0.0f;
  for (auto& s : h.shards)
    if (eng::SceneObject* shard = s.get()) {
      shard->setActive(true);
      // The previous break faded the shard to nothing.
      if (auto* img = shard->getComponent<eng::Image>()) img->color.a = 1.0f;
    }
  react("Droop");
}

void PlacementFeel::react(const char* state) {
  buildReactions();
  Manager* m = Manager::Instance();
  Quorlin::Ovalon::OVL_GamePlay* gp = m ? m->gamePlay.get() : nullptr;
  eng::SceneObject* body = gp ? gp->currentPlayerObj.get() : nullptr;
  // A character that is not showing gets no reaction, and none is queued for later.
  if (!body || !body->activeInHierarchy()) return;
  if (auto* r = body->getComponent<CharacterReactions>()) r->react(state);
}

// ---- per frame ---------------------------------------------------------------------

void PlacementFeel::onFrame() {
  const auto dt = static_cast<float>(time().deltaTime);
  stepFlight(dt);
  stepSquash(dt);
  stepHearts(dt);
}

void PlacementFeel::stepFlight(float dt) {
  eng::SceneObject* stand = standIn_.get();
  if (flight_ == Flight::None || !stand) return;
  // Clamped so that t ends at exactly 1. An outgoing flight then stays at its target until
  // landing() ends it.
  flightT_ = std::min(flightT_ + dt, flightSeconds_);
  const float t = flightT_ / flightSeconds_;
  glm::vec3 p;
  float scale;
  if (flight_ == Flight::Out) {
    // A low arc: the object is thrown, not slid. It waits on the spot for the judge.
    p = glm::mix(from_, to_, easeOut(t)) + glm::vec3(0.0f, 0.5f * std::sin(kPi * t), 0.0f);
    scale = glm::mix(fromScale_, toScale_, easeOut(t));
  } else {
    // Back to where the tray shows the object's place: the main camera may turn
    // meanwhile. (The object itself is still on its way there, far off the tray.)
    float trayScale = toScale_;
    // If the refused object is gone, the flight goes on to the last home point, which the line
    // after the lookup keeps in to_.
    glm::vec3 home = to_;
    if (eng::SceneObject* o = returning_.get())
      home = trayWorldPoint(homeInTray_, o->transform().lossyScale().x, &trayScale);
    to_ = home;
    // The hop shrinks as it nears the camera, where a world unit looks large.
    const float e = easeInOut(t);
    // The factor (1 - e) flattens the hop towards the end: halfway, sin is 1 and e is 0.5, so it
    // adds 0.7 instead of 1.4.
    p = glm::mix(from_, home, e) + glm::vec3(0.0f, 1.4f * std::sin(kPi * t) * (1.0f - e), 0.0f);
    scale = glm::mix(fromScale_, trayScale, e);
    if (t >= 1.0f) {
      flight_ = Flight::None;
      returning_.reset();
      stand->setActive(false);
      return;
    }
  }
  stand->transform().setPosition(p);
  stand->transform().localScale = glm::vec3(scale);
  // Spread along the way covered this frame, so the trail reads as a streak.
  if (t < 1.0f)
    if (auto* trail = trail_.get())
      for (int k = 1; k <= kTrailPerFrame; ++k)
        if (trail->particles().size() < static_cast<std::size_t>(kTrailCapacity))
          trail->emitAt(glm::mix(lastTrailPoint_, p, static_cast<float>(k) / kTrailPerFrame), 1);
  // Updated even when the trail was full, so the next streak covers just its own frame.
  lastTrailPoint_ = p;
}

void PlacementFeel::stepSquash(float dt) {
  eng::SceneObject* o = squash_.target.get();
  if (squash_.t < 0.0f || !o) return;
  squash_.t += dt;
  if (squash_.t >= kSquashSeconds) {
    // Puts back the exact stored scale, so repeated squashes leave no drift.
    o->transform().localScale = squash_.base;
    squash_.t = -1.0f;
    return;
  }
  const glm::vec2 f = keyed(kSquashKeys, squash_.t / kSquashSeconds);
  // Multiplying the base keeps the proportions of a position that is not scaled evenly.
  o->transform().localScale = squash_.base * glm::vec3(f.x, f.y, f.x);
}

void PlacementFeel::stepHearts(float dt) {
  for (HeartBreak& h : hearts_) {
    if (h.t < 0.0f) continue;
    eng::SceneObject* heart = h.heart.get();
    h.t += dt;
    const float t = std::min(1.0f, h.t / kHeartSeconds);
    // The pulse takes the first 62.5% of the break (1.6 * 0.625 = 1), peaks at 1.45 times the base
    // at t = 0.3125, and then rests at the base size.
    if (heart)
      heart->transform().localScale = h.base * (1.0f + 0.45f * std::sin(kPi * std::min(1.0f, t * 1.6f)));
    for (std::size_t s = 0; s < h.shards.size(); ++s) {
      eng::SceneObject* shard = h.shards[s].get();
      if (!shard) continue;
      const float side = s == 0 ? -1.0f : 1.0f;
      // Sideways the halves part quickly, 34.5 of 46 by mid-time. The second coordinate dips below
      // zero first, is 5.5 at t = 0.5 and ends at 70.
      if (auto* layout = shard->getComponent<eng::UiLayout>())
        layout->position = glm::vec2(side * 46.0f * easeOut(t), 70.0f * t * t - 12.0f * std::sin(kPi * t));
      if (auto* img = shard->getComponent<eng::Image>()) img->color.a = 1.0f - t * t;
      shard->transform().localScale = glm::vec3(1.0f - 0.25f * t);
    }
    if (t >= 1.0f) {
      if (heart) heart->transform().localScale = h.base;
      for (auto& s : h.shards)
        if (eng::SceneObject* shard = s.get()) shard->setActive(false);
      // Back to idle, so the next loss reads the base scale afresh.
      h.t = -1.0f;
    }
  }
}
