// FadeSystem: the persistent scene fader. Every entry point fades the screen out,
// does its pending change (scene load, held background load, panel swap) at the
// dark point reported by the overlay's FadeEvents, then fades back in.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"

namespace Quorlin::Ovalon {

class FadeSystem : public eng::Component {
 public:
  static constexpr const char* kPortraitOverlay = "Quorlin/FadeSystem/Fader (Portrait)";
  static constexpr const char* kLandscapeOverlay = "Quorlin/FadeSystem/Fader (Landscape)";

  // The living fader, or nullptr.
  static FadeSystem* Instance() { return instance_.get(); }

  eng::Ref<eng::Animator> fadeAnim;
  std::optional<std::string> SceneName;
  eng::Ref<eng::SceneObject> hideObj;
  eng::Ref<eng::SceneObject> showObj;
  std::shared_ptr<eng::SceneLoad> op;
  // Raised by the overlay when the fade-out has finished.
  eng::Event<> OnSceneLoaded;

  // Fade out, load `sceneName` in single mode, fade in.
  void LoadScene(const std::string& sceneName);
  // Fade out, let the held background load activate its scene, fade in.
  void LoadSceneAsync(std::shared_ptr<eng::SceneLoad> scene);
  // Fade out, hide one panel and show the other, fade in.
  void LoadScene(eng::SceneObject* ObjectToHide, eng::SceneObject* ObjectToShow);

  // Puts the overlay at fully dark this frame; a fade already asked for then
  // reaches its dark point at once. Every entry point does this itself when a scene
  // load is already pending, since that scene would show before the fade got dark.
  void HoldDark();
  static constexpr const char* kDarkState = "Dark";

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  // The completion step, run once per subscription at the dark point.
  void LoadCompleted();
  void BeginFade();

  static inline eng::Ref<FadeSystem> instance_;
};

}  // namespace Quorlin::Ovalon
