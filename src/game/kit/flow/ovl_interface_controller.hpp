// OVL_InterfaceController: the screen switcher of the main scene. The main menu,
// character selection and gameplay are three panels of one scene; it swaps them,
// through the fader when the settings ask for it, or reloads the scene.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::Ovalon {

class OVL_InterfaceController : public eng::Component {
 public:
  static OVL_InterfaceController* Instance() { return instance_.get(); }

  bool DontOverrideActivation = false;
  eng::Ref<eng::SceneObject> MainMenu;
  eng::Ref<eng::SceneObject> PlayerSelection;
  eng::Ref<eng::SceneObject> GamePlay;

  void StartGamePlay();
  void StartPlayerSelection();
  // GamePlay or PlayerSelection back to the main menu; other values do nothing.
  void StartMainMenu(Generic::Scenes scene);
  void ReloadMainMenu(bool reload);
  void ReloadGamePlay(bool reload);
  void ReloadScene();
  void ToggleObjects(eng::SceneObject* objToHide, eng::SceneObject* objToShow);

 protected:
  void onCreated() override;
  void onStarted() override;
  void onDestroyed() override;

 private:
  static inline eng::Ref<OVL_InterfaceController> instance_;
};

}  // namespace Quorlin::Ovalon
