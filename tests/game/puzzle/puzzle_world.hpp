// A headless engine with the game's registry that loads the real gameplay scene
// file, on the kit test world (temporary data folder, fresh kit globals); plus the
// helpers the puzzle tests share: aiming the orbit camera and tapping the tray.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "engine/app/engine_components.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/files.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui_layout.hpp"
#include "game/game_components.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/puzzle/dragable_object.hpp"
#include "game/puzzle/manager.hpp"
#include "game/puzzle/orbit_cam.hpp"
#include "support/kit_world.hpp"

namespace puzzle_testing {

// The real scene file as JSON, for fixtures that break one thing in it.
inline nlohmann::json gamePlaySceneJson() {
  return nlohmann::json::parse(
      eng::files::readText(std::string(PS_SOURCE_DIR) + "/resources/scenes/GamePlay.json").value_or("{}"));
}

class PuzzleWorld : public testing_support::KitWorld {
 public:
  // `save` runs on the fresh save record before the scene loads (level index ...).
  // `beforeLoad` runs on the engine before the scene loads (e.g. to add the bot).
  explicit PuzzleWorld(const std::function<void(Quorlin::Ovalon::SaveData&)>& save = {},
                       const nlohmann::json* sceneOverride = nullptr,
                       const std::function<void(eng::Engine&)>& beforeLoad = {})
      : KitWorld(3000) {
    Manager::startLevelOverride.reset();
    // Panel swaps at once: the fader's timing is not what these tests are about.
    settings().FadeTransition = false;
    eng::registerEngineComponents(registry);
    registerGameComponents(registry);
    engine = std::make_unique<eng::Engine>();
    input = &eng::Input::install(*engine);
    eng::SceneFiles::install(*engine, registry);
    if (save) {
      Quorlin::Ovalon::SaveData::Instance = std::make_shared<Quorlin::Ovalon::SaveData>();
      save(*Quorlin::Ovalon::SaveData::Instance);
    }
    if (sceneOverride) {
      nlohmann::json file = *sceneOverride;
      engine->registerScene("GamePlay", [this, file](eng::Engine& e, eng::Scene& s) {
        return eng::SceneFiles::buildScene(e, registry, file, s, "scene \"GamePlay\"") == 0;
      });
    }
    if (beforeLoad) beforeLoad(*engine);
    engine->loadSceneNow("GamePlay");
  }
  ~PuzzleWorld() {
    engine.reset();
    Manager::startLevelOverride.reset();
  }

  Manager& manager() { return *Manager::Instance(); }
  DragableObject& drag() { return *manager().objDragable; }
  Quorlin::Ovalon::OVL_GamePlay& gamePlay() { return *manager().gamePlay; }
  OrbitCam& orbit() { return *drag().mainCam->object().getComponent<OrbitCam>(); }
  std::int32_t level() const { return Quorlin::Ovalon::GameManager::Instance().CurrentLevel; }
  std::vector<objects>& positions() { return *manager().runningPositions(); }
  std::vector<objects>& queue() { return drag().ObjectsList[static_cast<std::size_t>(level())].levelObjects; }

  // Presses the menu's play control as a player would (a tap on it).
  void pressPlay() {
    eng::SceneObject* play = engine->findObject("PlayButton");
    ASSERT_NE(play, nullptr);
    frames(2);
    const auto& r = play->getComponent<eng::UiLayout>()->screenRect();
    tapAt({r.x + r.width / 2, r.y + r.height / 2});
  }

  // Snaps the orbit camera so that its centre ray runs through `position` (the
  // ray always passes the orbit target first), and lets the aim register.
  void aimAt(const eng::SceneObject& position) {
    OrbitCam& cam = orbit();
    const glm::vec3 dir =
        glm::normalize(position.transform().position() - cam.Target->transform().position());
    const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
    const float tilt = glm::degrees(std::asin(-dir.y));
    cam.SnapTo(cam.Distance, yaw, tilt);
    frames(2);
  }
  eng::SceneObject& positionOfKind(std::int32_t kind, int nth = 0) {
    for (objects& e : positions())
      if (e.dragableObjType == kind && nth-- == 0) return *e.dragableObj;
    ADD_FAILURE() << "no position of kind " << kind;
    return *positions().front().dragableObj;
  }

  void tapAt(glm::vec2 p) {
    input->feed(eng::InputEvent::pointerDown(p));
    frames(1);
    input->feed(eng::InputEvent::pointerUp(p));
    frames(1);
  }
  // Taps the offered object where the tray camera shows it (after it has grown in).
  void tapOffered() {
    eng::SceneObject* head = drag().offeredObject();
    ASSERT_NE(head, nullptr);
    const glm::vec3 p = drag().secondCam->worldToScreenPoint(head->transform().position());
    tapAt({p.x, p.y});
  }
  // Aims at `position`, taps the offered object and waits until the judge is done
  // and a refused object is back.
  void place(const eng::SceneObject& position) {
    aimAt(position);
    tapOffered();
    frames(60);
  }

  // The game's own registry, as the binary uses it. (A registry per world would be
  // cleaner, but the engine's registration remembers registries by address, and a
  // new one can reuse a freed one's address.)
  eng::ComponentRegistry& registry = eng::ComponentRegistry::global();
  eng::Input* input = nullptr;
};

}  // namespace puzzle_testing
