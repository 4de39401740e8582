// BSL_Facebook: the social service's start and activation, and the pause while its
// screen covers the game.
#include "game/ads/mediation/bsl_facebook.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "platform/social_service.hpp"

namespace Quorlin::Brisola {

void BSL_Facebook::onCreated() {
  platform::SocialService& social = platform::SocialService::of(engine());
  if (social.isInitialized()) {
    social.activateApp();
    return;
  }
  // The callbacks come on a later frame: by then this component may be gone.
  eng::Ref<BSL_Facebook> self(this);
  social.initialize(
      [self] {
        if (auto* f = self.get()) f->InitCallback();
      },
      [self](bool isGameShown) {
        if (auto* f = self.get()) f->OnGameShown(isGameShown);
      });
}

void BSL_Facebook::InitCallback() {
  platform::SocialService& social = platform::SocialService::of(engine());
  if (social.isInitialized())
    social.activateApp();
  else
    eng::log::warning("Failed to Initialize the Facebook SDK");
}

void BSL_Facebook::OnGameShown(bool isGameShown) {
  double& scale = engine().time().timeScale;
  if (!isGameShown) {
    // Covered twice in a row: the scale to come back to is still the first one.
    if (!scaleBeforeHide_) scaleBeforeHide_ = scale;
    scale = kHiddenTimeScale;
    return;
  }
  // Back to the scale the game had (a paused level stays paused), unless the game
  // set another one meanwhile: that newer choice stands.
  if (scaleBeforeHide_ && scale == kHiddenTimeScale) scale = *scaleBeforeHide_;
  scaleBeforeHide_.reset();
}

}  // namespace Quorlin::Brisola
