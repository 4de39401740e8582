// OVL_GameSettings: slider bindings, live volumes, save and discard.
#include "game/kit/progress/ovl_game_settings.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "game/kit/progress/save_data.hpp"

namespace Quorlin::Ovalon {

// Connects two sliders to the sound controller and, on request, to the save record. Moving a
// slider changes only the live volume; the record changes when SaveSettings copies the sliders
// into it. With 0.8 stored and the slider moved to 0.3, saving stores 0.3, while discarding puts
// the slider back to 0.8.
void OVL_GameSettings::onCreated() {
  if (auto* s = MusicSlider.get()) s->onValueChanged.add(this, &OVL_GameSettings::OnMusicSliderChanged);
  if (auto* s = SFXSlider.get()) s->onValueChanged.add(this, &OVL_GameSettings::OnSFXSliderChanged);
  if (auto* b = SaveButton.get()) b->onClick.add(this, &OVL_GameSettings::SaveSettings);
  if (auto* b = DiscardButton.get()) b->onClick.add(this, &OVL_GameSettings::DiscardSettings);
}

// The controls are separate objects that may outlive this component, so its handlers must leave
// with it.
void OVL_GameSettings::onDestroyed() {
  if (auto* s = MusicSlider.get()) s->onValueChanged.removeAll(this);
  if (auto* s = SFXSlider.get()) s->onValueChanged.removeAll(this);
  if (auto* b = SaveButton.get()) b->onClick.removeAll(this);
  if (auto* b = DiscardButton.get()) b->onClick.removeAll(this);
}

// Runs at each show, so a panel closed without saving opens on the stored volumes again.
void OVL_GameSettings::onEnabled() { LoadStoredValues(); }

void OVL_GameSettings::OnMusicSliderChanged(float) { SetMusicVolume(); }
void OVL_GameSettings::OnSFXSliderChanged(float) { SetSFXVolume(); }

void OVL_GameSettings::LoadStoredValues() {
  const auto& save = SaveData::Instance;
  if (!save) {
    eng::log::warning("Settings panel: no live save record yet, the sliders keep their values");
    return;
  }
  if (auto* s = MusicSlider.get()) s->setValue(save->MusicVolume);
  if (auto* s = SFXSlider.get()) s->setValue(save->SFXVolume);
}

void OVL_GameSettings::SetMusicVolume() {
  OVL_SFXController* sfx = OVL_SFXController::Instance();
  // Reads the slider instead of taking the event's argument, so the method also works when called
  // directly.
  if (sfx && MusicSlider) sfx->SetMusicVolume(MusicSlider->value());
}

void OVL_GameSettings::SetSFXVolume() {
  OVL_SFXController* sfx = OVL_SFXController::Instance();
  if (sfx && SFXSlider) sfx->SetSFXVolume(SFXSlider->value());
}

void OVL_GameSettings::SaveSettings() {
  auto& save = SaveData::Instance;
  if (!save) {
    eng::log::error("Settings not saved: there is no live save record (InitializeGame first)");
  } else {
    // A missing slider leaves its stored volume untouched. Both values are set first, so one write
    // covers them.
    if (MusicSlider) save->MusicVolume = MusicSlider->value();
    if (SFXSlider) save->SFXVolume = SFXSlider->value();
    OVL_SaveSystem::SaveProgress();
  }
  // The panel closes even when nothing could be saved.
  object().setActive(false);
}

void OVL_GameSettings::DiscardSettings() {
  LoadStoredValues();
  if (OVL_SFXController* sfx = OVL_SFXController::Instance()) sfx->LoadDefaultVolumes();
  object().setActive(false);
}

}  // namespace Quorlin::Ovalon
