// OVL_GameSettings: the settings panel. Its two sliders change the music and
// effects volumes live; save stores both in the save record, discard restores them.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"

namespace Quorlin::Ovalon {

class OVL_GameSettings : public eng::Component {
 public:
  eng::Ref<eng::Slider> MusicSlider;
  eng::Ref<eng::Slider> SFXSlider;
  // The panel's two buttons (optional); bound to SaveSettings / DiscardSettings.
  eng::Ref<eng::Button> SaveButton;
  eng::Ref<eng::Button> DiscardButton;

  void SetMusicVolume();
  void SetSFXVolume();
  void SaveSettings();
  void DiscardSettings();

 protected:
  void onCreated() override;
  void onEnabled() override;
  void onDestroyed() override;

 private:
  void OnMusicSliderChanged(float);
  void OnSFXSliderChanged(float);
  // Sliders <- the save record's volumes.
  void LoadStoredValues();
};

}  // namespace Quorlin::Ovalon
