// FadeSystem: overlay creation by orientation, the three entry points and the
// completion step at the dark point.
#include "game/kit/flow/fade_system.hpp"

#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/io/scene_files.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::Ovalon {

using Shared::Orientation;
using Shared::SharedUtils;

void FadeSystem::onCreated() {
  if (FadeSystem* living = instance_.get(); living && living != this && !living->isDestroyed()) {
    engine().destroy(&object());
    return;
  }
  instance_ = eng::Ref<FadeSystem>(this);

  const char* path =
      SharedUtils::GameOrientation == Orientation::Portrait ? kPortraitOverlay : kLandscapeOverlay;
  // Scene files installed on the engine bring the game's registry; without them
  // (tools, tests that build objects in code) the global one is used.
  const auto* files = engine().service<eng::SceneFiles>();
  const eng::ComponentRegistry& registry = files ? files->registry() : eng::ComponentRegistry::global();
  eng::SceneObject* overlay =
      eng::instantiateTemplate(engine(), registry, path, eng::TemplateTarget(&object()));
  if (overlay) {
    for (eng::SceneObject* child : object().children())
      if (auto* a = child->getComponentInChildren<eng::Animator>(true)) {
        fadeAnim = eng::Ref<eng::Animator>(a);
        break;
      }
  }
  if (fadeAnim)
    fadeAnim->setFloat("Speed", OVLSettings::GetFadeSpeed());
  else
    eng::log::error(std::string("Fade overlay \"") + path +
                    "\" has no animator (missing or broken template): screen changes happen without a fade");
  engine().keepAcrossLoads(&object());
}

void FadeSystem::onDestroyed() {
  if (instance_.get() == this) instance_.reset();
}

void FadeSystem::HoldDark() {
  if (auto* a = fadeAnim.get()) a->play(kDarkState);
}

void FadeSystem::BeginFade() {
  // A scene load asked for before this fade (a retry's reload, then the panel swap
  // to the menu) replaces the screen at the end of this frame: hold the overlay dark
  // now, so the new scene is first seen fading in, not cut to and then faded.
  if (engine().sceneLoadPending()) HoldDark();
  if (!fadeAnim) {
    // Without an overlay nobody would report the dark point: change at once rather
    // than leave the request waiting forever.
    LoadCompleted();
    return;
  }
  OnSceneLoaded.add(this, &FadeSystem::LoadCompleted);
}

void FadeSystem::LoadScene(const std::string& sceneName) {
  if (fadeAnim) fadeAnim->setTrigger("FadeOut");
  SceneName = sceneName;
  BeginFade();
}

void FadeSystem::LoadSceneAsync(std::shared_ptr<eng::SceneLoad> scene) {
  if (fadeAnim) fadeAnim->setTrigger("FadeOut");
  op = std::move(scene);
  BeginFade();
}

void FadeSystem::LoadScene(eng::SceneObject* ObjectToHide, eng::SceneObject* ObjectToShow) {
  if (fadeAnim) fadeAnim->setTrigger("FadeOut");
  hideObj = eng::Ref<eng::SceneObject>(ObjectToHide);
  showObj = eng::Ref<eng::SceneObject>(ObjectToShow);
  BeginFade();
}

void FadeSystem::LoadCompleted() {
  // Refs read as absent once a panel's scene was unloaded: those are skipped.
  if (eng::SceneObject* o = hideObj.get(); o && !o->isDestroyed()) o->setActive(false);
  if (eng::SceneObject* o = showObj.get(); o && !o->isDestroyed()) o->setActive(true);
  if (op) op->allowActivation = true;
  if (SceneName) engine().loadScene(*SceneName);
  OnSceneLoaded.remove(this, &FadeSystem::LoadCompleted);
  op.reset();
  SceneName.reset();
  hideObj.reset();
  showObj.reset();
  if (fadeAnim) {
    // Every request made during this fade-out was served at this dark point; a
    // "FadeOut" trigger they left set would otherwise start a second, empty fade.
    fadeAnim->resetTrigger("FadeOut");
    fadeAnim->setTrigger("FadeIn");
  }
}

}  // namespace Quorlin::Ovalon
