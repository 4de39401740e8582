// OVL_SplashScreen: logo, frame rate, game initialisation, splash sound and the
// timed hand-over to the main scene through the fader.
#include "game/kit/flow/ovl_splash_screen.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/enum_names.hpp"
#include "engine/core/job_queue.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/video/video_decoder.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/game_manager.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::Ovalon {

void OVL_SplashScreen::onStarted() {
  if (auto* logo = BrandLogo.get()) {
    // A brand without a logo leaves the image empty; the splash goes on.
    if (auto brand = OVLSettings::GetBrandLogo()) {
      logo->texture = brand->texture;
      FitLogo(brand->width, brand->height);
    } else {
      logo->texture.reset();
      Shared::SharedUtils::ShowWarning_OVL("No brand logo under " +
                                           std::string(OVLSettings::kBrandLogoFolder) +
                                           std::string(eng::enumName(OVLSettings::GetBrand())));
    }
  }
  engine().time().targetFrameRate = kTargetFrameRate;

  GameManager& gm = GameManager::Instance();
  gm.OnGameInitialized.add(this, &OVL_SplashScreen::OnGameInitialized);
  gm.InitializeGame();

  if (gm.IsSFXControllerAvailable())
    OVL_SFXController::Instance()->PlaySingleSFX(Generic::SoundType::GameSplash);
}

void OVL_SplashScreen::onDestroyed() {
  if (GameManager* gm = GameManager::Existing())
    gm->OnGameInitialized.remove(this, &OVL_SplashScreen::OnGameInitialized);
}

void OVL_SplashScreen::OnGameInitialized() {
  GameManager::Instance().OnGameInitialized.remove(this, &OVL_SplashScreen::OnGameInitialized);
  startRoutine(SplashRoutine());
}

eng::Routine OVL_SplashScreen::SplashRoutine() {
  co_await eng::WaitScaled{WaitTime};
  // Sounds (and whatever else loads in the background) decode while the splash
  // shows. The menu needs them: what is not in yet is waited for here, so the hand-
  // over still comes at WaitTime, on the same frame on every machine.
  engine().jobs().finishAll();
  const std::string next(eng::enumName(Generic::Scenes::GamePlay));
  if (FadeSystem* fader = FadeSystem::Instance()) {
    fader->LoadScene(next);
  } else {
    // The game manager creates the fader; without it the scene still has to change.
    eng::log::warning("Splash screen: no fader exists; loading \"" + next + "\" without a fade");
    engine().loadScene(next);
  }
  // FFmpeg's libraries open on a worker during the fade, so the menu's first video
  // does not wait for them (and neither does the splash). Runs that draw nothing
  // open them with their first video instead: mapped, they are about 14 MB.
  const eng::Renderer* renderer = engine().service<eng::Renderer>();
  if (renderer && renderer->hasGpu()) engine().jobs().submit([] { eng::VideoDecoder::loadLibraries(); }, {});
}

void OVL_SplashScreen::FitLogo(int width, int height) {
  auto* rect = BrandLogo->object().getComponent<eng::UiLayout>();
  if (!rect || width <= 0 || height <= 0 || rect->size.x <= 0.0f || rect->size.y <= 0.0f) return;
  const float box = rect->size.x / rect->size.y;
  const float picture = static_cast<float>(width) / static_cast<float>(height);
  if (picture > box)
    rect->size.y = rect->size.x / picture;
  else
    rect->size.x = rect->size.y * picture;
}

}  // namespace Quorlin::Ovalon
