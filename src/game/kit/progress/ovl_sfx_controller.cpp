// OVL_SFXController: music and effects playback, the mixer volumes and the music
// cross-fade routine.
#include "game/kit/progress/ovl_sfx_controller.hpp"

#include <algorithm>

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "game/kit/progress/kit_session.hpp"
#include "game/kit/progress/save_data.hpp"

namespace Quorlin::Ovalon {

using Generic::SoundType;

void OVL_SFXController::onCreated() {
  if (OVL_SFXController* living = instance_.get(); living && living != this && !living->isDestroyed()) {
    engine().destroy(&object());
    return;
  }
  instance_ = eng::Ref<OVL_SFXController>(this);
  SoundMixer = &eng::AudioSystem::of(engine()).mixer();
  engine().keepAcrossLoads(&object());
}

void OVL_SFXController::onStarted() {
  // The play music's streams open on a worker now, not in the frames of play that
  // switch to it (each level starts it over while the last play fades out).
  if (GamePlayMusic) GamePlayMusic->keepStreams(eng::AudioClip::kKeptStreams);
  // The save file must be loaded before its volumes can be applied.
  KitSession& gm = KitSession::Instance();
  gm.OnGameInitialized.add(this, &OVL_SFXController::OnGameInitialized);
  gm.InitializeGame();
}

void OVL_SFXController::onDestroyed() {
  if (KitSession* gm = KitSession::Existing()) gm->OnGameInitialized.removeAll(this);
  if (instance_.get() == this) instance_.reset();
}

void OVL_SFXController::OnGameInitialized() {
  LoadDefaultVolumes();
  KitSession::Instance().OnGameInitialized.remove(this, &OVL_SFXController::OnGameInitialized);
}

void OVL_SFXController::PlayMusicLoop(SoundType audioType) {
  eng::MusicSource* bg = BGAudioSource.get();
  if (!bg) return;
  if (audioType == SoundType::GamePlayMusic) {
    bg->clip = GamePlayMusic;
    bg->play();
  } else if (audioType == SoundType::MenusMusic) {
    if (Initialized) return;
    Initialized = true;
    bg->setVolume(MenusMusicVolume);
    bg->clip = MenusMusic;
    bg->play();
  }
}

void OVL_SFXController::PauseMusicLoop() {
  if (auto* bg = BGAudioSource.get()) bg->pause();
}

void OVL_SFXController::ResumMusicLoop() {
  if (auto* bg = BGAudioSource.get()) bg->resume();
}

void OVL_SFXController::StopMusicLoop() {
  Initialized = false;
  if (auto* bg = BGAudioSource.get()) bg->stop();
}

void OVL_SFXController::CrossFadeMusicLoop(SoundType audioType) {
  std::shared_ptr<eng::AudioClip> target;
  if (audioType == SoundType::GamePlayMusic) {
    Initialized = false;
    target = GamePlayMusic;
  } else if (audioType == SoundType::MenusMusic) {
    target = MenusMusic;
  }
  startRoutine(FadeSwitchAudio(SoundFadeDuration, FadeType::Out, target));
}

void OVL_SFXController::PlaySingleSFX(SoundType audioType) {
  eng::EffectsSource* sfx = SFXAudioSource.get();
  if (!sfx) return;
  std::shared_ptr<eng::AudioClip> clip;
  switch (audioType) {
    case SoundType::GameSplash:
      clip = SplashScreen;
      break;
    case SoundType::LevelComplete:
      clip = LevelComplete;
      break;
    case SoundType::LevelFailed:
      clip = LevelFailed;
      break;
    case SoundType::ButtonPressed:
      clip = ButtonPress;
      break;
    case SoundType::CountDown:
      clip = CountDown;
      break;
    case SoundType::positionCorrect:
      clip = positionCorrect;
      break;
    case SoundType::positionFalse:
      clip = positionFalse;
      break;
    case SoundType::VirtualItemPurchased:
      clip = VirtualItemPurchase;
      break;
    case SoundType::MenusMusic:
    case SoundType::GamePlayMusic:
      // No effect of their own: they replay whatever the source holds.
      sfx->play();
      return;
  }
  // A sound whose clip is missing plays nothing, rather than the last effect again.
  if (!clip) return;
  sfx->clip = clip;
  sfx->play();
}

void OVL_SFXController::SetMusicVolume(float volume) {
  if (SoundMixer) SoundMixer->setFloat("MusicVolume", volume);
}

void OVL_SFXController::SetSFXVolume(float volume) {
  if (SoundMixer) SoundMixer->setFloat("SFXVolume", volume);
}

void OVL_SFXController::LoadDefaultVolumes() {
  if (!SaveData::Instance) return;
  SetMusicVolume(SaveData::Instance->MusicVolume);
  SetSFXVolume(SaveData::Instance->SFXVolume);
}

// Each step advances the progress by step * dt and then also waits step * dt of
// real time, so a half lasts about max(1 s, timer): with timer 0.5 (step 2) the
// progress gains 2 dt per step while each step spans about 2 frames. Both halves
// end at GamePlayVolume: Out from 1.0, In from 0.0.
eng::Routine OVL_SFXController::FadeSwitchAudio(float timer, FadeType fadeType,
                                                std::shared_ptr<eng::AudioClip> audio) {
  const float start = fadeType == FadeType::Out ? 1.0f : 0.0f;
  if (timer > 0.0f) {
    // Double precision: a float wait of 2 * (1/60) s comes out a hair longer than
    // two frames and would stretch every step by a whole frame.
    const double step = 1.0 / static_cast<double>(timer);
    double i = 0.0;
    while (true) {
      const double dt = time().unscaledDeltaTime;
      i += step * dt;
      const float progress = static_cast<float>(std::clamp(i, 0.0, 1.0));
      if (auto* bg = BGAudioSource.get()) bg->setVolume(start + progress * (GamePlayVolume - start));
      co_await eng::WaitReal{step * dt};
      if (!(i <= 1.0)) break;
    }
  } else {
    // A non-positive duration would never advance (an endless wait): jump to the end.
    if (auto* bg = BGAudioSource.get()) bg->setVolume(GamePlayVolume);
  }
  if (fadeType == FadeType::Out) {
    if (auto* bg = BGAudioSource.get()) {
      bg->clip = audio;
      bg->play();
    }
    startRoutine(FadeSwitchAudio(SoundFadeDuration, FadeType::In, audio));
  }
}

}  // namespace Quorlin::Ovalon
