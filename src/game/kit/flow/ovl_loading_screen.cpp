// OVL_LoadingScreen: the background load, the smoothed bar and the hand-over.
#include "game/kit/flow/ovl_loading_screen.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "game/ads/mediation/ads_manager.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"

namespace Quorlin::Ovalon {

void OVL_LoadingScreen::onStarted() {
  AdsManager::ShowAds(Shared::PlacementNames::LoadingScreen);
  AdsManager::ShowCrosspromoNativeAd();

  if (auto* bar = LoadingBar.get()) bar->setActive(false);
  if (auto* icon = LoadingIcon.get()) icon->setActive(false);
  if (auto* fill = LoadingBarFill.get()) fill->fillAmount = 0.0f;
  eng::SceneObject* shown = LoadingType == LoadingTypes::Icon ? LoadingIcon.get() : LoadingBar.get();
  if (shown) shown->setActive(true);

  const std::string next(eng::enumName(GameManager::Instance().NextSceneToLoad));
  Async = engine().loadSceneInBackground(next);
  if (Async) Async->allowActivation = false;
}

void OVL_LoadingScreen::onFrame() {
  if (LoadingType == LoadingTypes::Icon) SpinIcon();
  if (!Async || Async->isDone) return;

  const float dt = static_cast<float>(time().deltaTime);
  progress += (Async->progress - progress) * std::clamp(dt, 0.0f, 1.0f);

  // Without a fill image nothing can drive the hand-over; the scene stays held.
  eng::Image* fill = LoadingBarFill.get();
  if (!fill) return;
  const float f = fill->fillAmount;
  if (f < kFollowUntil) {
    fill->fillAmount = std::clamp(progress, 0.0f, 1.0f);
    return;
  }
  if (f == 1.0f) return;
  fill->fillAmount = std::clamp(f + (1.0f - f) * std::clamp(kEaseRate * dt, 0.0f, 1.0f), 0.0f, 1.0f);

  if (fill->fillAmount >= kHandOverFill && Async->progress >= kHandOverLoad && !LevelLoadComplete) {
    LevelLoadComplete = true;
    startRoutine(LoadScene());
  }
}

eng::Routine OVL_LoadingScreen::LoadScene() {
  co_await eng::WaitScaled{DelayTime};
  GameManager& gm = GameManager::Instance();
  if (gm.NextSceneToLoad == Generic::Scenes::GamePlay && gm.IsSFXControllerAvailable())
    OVL_SFXController::Instance()->CrossFadeMusicLoop(Generic::SoundType::GamePlayMusic);
  AdsManager::HideBanner();
  if (FadeSystem* fader = FadeSystem::Instance()) {
    fader->LoadSceneAsync(Async);
  } else {
    // The game manager creates the fader; without it the held scene is let go directly.
    eng::log::warning("Loading screen: no fader exists; activating the loaded scene without a fade");
    if (Async) Async->allowActivation = true;
  }
  co_await eng::NextFrame{};
}

void OVL_LoadingScreen::SpinIcon() {
  // The UI ignores rotation, so the icon turns as a radial fill that grows, then
  // shrinks from the other side: one sweep per second.
  eng::SceneObject* icon = LoadingIcon.get();
  if (!icon) return;
  auto* ring = icon->getComponent<eng::Image>();
  if (!ring || ring->type != eng::ImageType::Filled) return;
  const double t = time().unscaledTime;
  const double phase = t - std::floor(t);
  const bool growing = static_cast<long long>(std::floor(t)) % 2 == 0;
  ring->fillClockwise = growing;
  ring->fillAmount = static_cast<float>(growing ? phase : 1.0 - phase);
}

}  // namespace Quorlin::Ovalon
