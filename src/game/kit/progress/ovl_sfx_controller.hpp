// OVL_SFXController: the game-wide sound component. One music source loops the
// background music, one effects source plays short sounds; two mixer parameters
// carry the volumes. Exists once and survives scene loads.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/effects_source.hpp"
#include "engine/audio/music_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::Ovalon {

class OVL_SFXController : public eng::Component {
 public:
  enum class FadeType : std::int32_t { In = 0, Out = 1 };

  static OVL_SFXController* Instance() { return instance_.get(); }

  float SoundFadeDuration = 0.5f;
  std::shared_ptr<eng::AudioClip> SplashScreen;
  std::shared_ptr<eng::AudioClip> MenusMusic;
  std::shared_ptr<eng::AudioClip> GamePlayMusic;
  float MenusMusicVolume = 1.0f;
  float GamePlayVolume = 1.0f;
  std::shared_ptr<eng::AudioClip> LevelComplete;
  std::shared_ptr<eng::AudioClip> LevelFailed;
  std::shared_ptr<eng::AudioClip> CountDown;
  std::shared_ptr<eng::AudioClip> positionCorrect;
  std::shared_ptr<eng::AudioClip> positionFalse;
  std::shared_ptr<eng::AudioClip> ButtonPress;
  std::shared_ptr<eng::AudioClip> VirtualItemPurchase;
  eng::Ref<eng::MusicSource> BGAudioSource;
  eng::Ref<eng::EffectsSource> SFXAudioSource;
  // The engine's mixer (set when the controller is created).
  eng::AudioMixer* SoundMixer = nullptr;
  bool Initialized = false;

  void PlayMusicLoop(Generic::SoundType audioType);
  void PauseMusicLoop();
  void ResumMusicLoop();
  void StopMusicLoop();
  void CrossFadeMusicLoop(Generic::SoundType audioType);
  // The type's clip on the effects source; a missing clip plays nothing, and the
  // music types (no effect clip of their own) replay what the source holds.
  void PlaySingleSFX(Generic::SoundType audioType);
  void SetMusicVolume(float volume);
  void SetSFXVolume(float volume);
  void LoadDefaultVolumes();

  // The music cross-fade on the real clock (see the .cpp for its timing).
  eng::Routine FadeSwitchAudio(float timer, FadeType fadeType, std::shared_ptr<eng::AudioClip> audio);

 protected:
  void onCreated() override;
  void onStarted() override;
  void onDestroyed() override;

 private:
  void OnGameInitialized();

  static inline eng::Ref<OVL_SFXController> instance_;
};

}  // namespace Quorlin::Ovalon
