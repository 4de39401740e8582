// FadeEvents: forwards the overlay's dark-point event to the fader.
#include "game/kit/flow/fade_events.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/kit/flow/fade_system.hpp"

namespace Quorlin::Ovalon {

// Turns the overlay clip's named event into a raise of the fader's OnSceneLoaded, where
// FadeSystem::LoadCompleted waits during a fade; with no living fader or no subscriber, the dark
// point passes without effect.
void FadeEvents::OnFadeCompleted() {
  FadeSystem* fader = FadeSystem::Instance();
  if (fader && !fader->OnSceneLoaded.empty()) fader->OnSceneLoaded.raise();
}

void FadeEvents::onAnimationMessage(std::string_view message) {
  if (message == "OnFadeCompleted")
    OnFadeCompleted();
  else
    eng::log::warning("FadeEvents on '" + object().name + "' has no handler for the animation event '" +
                      std::string(message) + "'");
}

}  // namespace Quorlin::Ovalon
