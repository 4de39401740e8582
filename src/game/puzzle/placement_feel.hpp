// PlacementFeel: what the player sees of a placement. The loose object lives in the
// tray's own layer, so the main camera never sees it travel; a stand-in of the
// same mesh flies from where the tray shows it to the aimed position with a short
// trail, and on a refusal flies back into the tray. A landing squashes the filled
// position and moves the bursts in front of it; a lost heart pulses and breaks;
// the chosen character cheers or droops.
//
// It only shows: the judge, the tweens of the object and every timing stay with
// DragableObject and Manager, which call the hooks below. Everything it animates
// is built once when it starts, so a frame or a placement allocates nothing.
#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "game/shared/singleton.hpp"

namespace eng {
class Animator;
class Camera;
class Image;
class MeshRenderer;
class ParticleBurst;
}  // namespace eng

class PlacementFeel : public Singleton<PlacementFeel> {
 public:
  static constexpr float kStandInDistance = 2.6f;  // from the main camera, where the flight starts
  static constexpr float kSquashSeconds = 0.32f;
  static constexpr float kHeartSeconds = 0.55f;
  static constexpr float kBurstTowardCamera = 0.35f;  // share of the way from the spot to the camera
  static constexpr int kTrailPerFrame = 3;
  static constexpr int kTrailCapacity = 96;

  // ---- hooks (DragableObject and Manager call these) ------------------------------
  // The object leaves the tray toward `destination` for `seconds`.
  void sent(eng::SceneObject& object, const eng::SceneObject& destination, float seconds);
  // The flight is over and the judge is about to decide on `destination`.
  void landing(const eng::SceneObject* destination);
  // The judge placed the object on `position`.
  void placed(eng::SceneObject& position);
  // The judge refused: the object flies back into the tray for `seconds`.
  void refused(eng::SceneObject* object, float seconds);
  // Heart `index` (0-based) was just lost.
  void heartLost(int index);

  // ---- what is shown (tests read these) -------------------------------------------
  enum class Flight { None, Out, Back };
  Flight flight() const { return flight_; }
  eng::SceneObject* standIn() const { return standIn_.get(); }
  eng::ParticleBurst* trail() const { return trail_.get(); }
  // The screen point where the tray shows `object` (main-screen pixels).
  glm::vec2 trayScreenPoint(const eng::SceneObject& object) const;

 protected:
  void onStarted() override;
  void onFrame() override;

 private:
  struct Squash {
    eng::Ref<eng::SceneObject> target;
    glm::vec3 base{1.0f};
    float t = -1.0f;  // < 0: idle
  };
  struct HeartBreak {
    eng::Ref<eng::SceneObject> heart;  // the empty heart, pulsing
    std::array<eng::Ref<eng::SceneObject>, 2> shards;
    glm::vec3 base{1.0f};
    float t = -1.0f;
  };

  eng::Camera* mainCamera() const;
  eng::Camera* trayCamera() const;
  glm::vec3 trayWorldPoint(const eng::SceneObject& object, float* scale) const;
  glm::vec3 trayWorldPoint(const glm::vec3& at, float objectScale, float* scale) const;
  void buildHeart(std::size_t index);
  void stepFlight(float dt);
  void stepSquash(float dt);
  void stepHearts(float dt);
  void react(const char* state);
  void buildReactions();
  void moveBursts(const glm::vec3& spot);

  eng::Ref<eng::SceneObject> standIn_;
  eng::Ref<eng::MeshRenderer> standInRenderer_;
  eng::Ref<eng::ParticleBurst> trail_;
  Flight flight_ = Flight::None;
  float flightT_ = 0.0f, flightSeconds_ = 0.0f;
  glm::vec3 from_{0.0f}, to_{0.0f};
  glm::vec3 lastTrailPoint_{0.0f};
  float fromScale_ = 1.0f, toScale_ = 1.0f;
  eng::Ref<eng::SceneObject> returning_;  // the refused object
  glm::vec3 homeInTray_{0.0f};            // where it was picked, which the return aims at
  Squash squash_;
  std::array<HeartBreak, 3> hearts_;
  bool reactionsBuilt_ = false;
};
