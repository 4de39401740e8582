// Registers the flow room's components and their authored fields.
#include "game/kit/flow/flow_components.hpp"

#include "engine/audio/audio_components.hpp"
#include "engine/io/component_registry.hpp"
#include "game/ads/mediation/brisola.hpp"
#include "game/kit/flow/fade_events.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/ovl_interface_controller.hpp"
#include "game/kit/progress/ovl_game_settings.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"

namespace Quorlin::Ovalon {

void registerFlowComponents(eng::ComponentRegistry& registry) {
  registry.add<FadeSystem>("FadeSystem");
  registry.add<FadeEvents>("FadeEvents");
  registry.add<OVL_InterfaceController>("OVL_InterfaceController")
      .field("DontOverrideActivation", &OVL_InterfaceController::DontOverrideActivation)
      .field("MainMenu", &OVL_InterfaceController::MainMenu)
      .field("PlayerSelection", &OVL_InterfaceController::PlayerSelection)
      .field("GamePlay", &OVL_InterfaceController::GamePlay);
  registry.add<OVL_SFXController>("OVL_SFXController")
      .field("SoundFadeDuration", &OVL_SFXController::SoundFadeDuration)
      .field("SplashScreen", &OVL_SFXController::SplashScreen)
      .field("MenusMusic", &OVL_SFXController::MenusMusic)
      .field("GamePlayMusic", &OVL_SFXController::GamePlayMusic)
      .field("MenusMusicVolume", &OVL_SFXController::MenusMusicVolume)
      .field("GamePlayVolume", &OVL_SFXController::GamePlayVolume)
      .field("LevelComplete", &OVL_SFXController::LevelComplete)
      .field("LevelFailed", &OVL_SFXController::LevelFailed)
      .field("CountDown", &OVL_SFXController::CountDown)
      .field("positionCorrect", &OVL_SFXController::positionCorrect)
      .field("positionFalse", &OVL_SFXController::positionFalse)
      .field("ButtonPress", &OVL_SFXController::ButtonPress)
      .field("VirtualItemPurchase", &OVL_SFXController::VirtualItemPurchase)
      .field("BGAudioSource", &OVL_SFXController::BGAudioSource)
      .field("SFXAudioSource", &OVL_SFXController::SFXAudioSource);
  registry.add<OVL_GameSettings>("OVL_GameSettings")
      .field("MusicSlider", &OVL_GameSettings::MusicSlider)
      .field("SFXSlider", &OVL_GameSettings::SFXSlider)
      .field("SaveButton", &OVL_GameSettings::SaveButton)
      .field("DiscardButton", &OVL_GameSettings::DiscardButton);
  registry.add<Brisola::Brisola>("Brisola");
}

}  // namespace Quorlin::Ovalon
