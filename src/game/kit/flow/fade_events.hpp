// FadeEvents: on the fade overlay; its fade-out clip calls OnFadeCompleted at the
// moment the screen is fully dark, which tells the fader to do its pending change.
#pragma once

#include <string_view>

#include "engine/anim/anim_components.hpp"
#include "engine/core/component.hpp"

namespace Quorlin::Ovalon {

class FadeEvents : public eng::Component, public eng::AnimationMessageReceiver {
 public:
  // Raises OnSceneLoaded of the living fader, if anything is subscribed.
  void OnFadeCompleted();

  // Authored animation events arrive by name; "OnFadeCompleted" is the one it knows.
  void onAnimationMessage(std::string_view message) override;
};

}  // namespace Quorlin::Ovalon
