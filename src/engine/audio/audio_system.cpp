// Audio device, music-stream ownership, effects channels and volume routing.
#include "engine/audio/audio_system.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/effects_source.hpp"
#include "engine/audio/music_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

namespace {
int sdlVolume(float sourceVolume, float gain) {
  const double v = static_cast<double>(sourceVolume) * gain * MIX_MAX_VOLUME;
  return static_cast<int>(std::lround(std::clamp(v, 0.0, static_cast<double>(MIX_MAX_VOLUME))));
}
}  // namespace

AudioSystem::AudioSystem() {
  std::string failure;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure = SDL_GetError();
  } else {
    sdlAudioInit_ = true;
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, 1024) != 0)
      failure = Mix_GetError();
    else
      open_ = true;
  }
  if (!open_) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    log::warning("Audio: no audio device (" + failure + "), sound is off; driver '" +
                 (driver ? driver : "default") + "'. Set SDL_AUDIODRIVER=dummy for silent runs.");
    if (sdlAudioInit_) {
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      sdlAudioInit_ = false;
    }
  } else {
    Mix_AllocateChannels(0);
  }
  AudioClip::setDeviceOpen(open_);
  mixer_.changed = [this] { applyVolumes(); };
}

AudioSystem::~AudioSystem() {
  if (open_) {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    AudioClip::releaseAllDeviceData();
    AudioClip::setDeviceOpen(false);
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioSystem& AudioSystem::of(Engine& engine) {
  if (auto* a = engine.service<AudioSystem>()) return *a;
  return engine.setService(std::make_unique<AudioSystem>());
}

void AudioSystem::takeMusic(MusicSource* source) {
  if (musicOwner_ && musicOwner_ != source) musicOwner_->lostStream();
  musicOwner_ = source;
}

void AudioSystem::releaseMusic(MusicSource* source) {
  if (musicOwner_ != source) return;
  if (open_) Mix_HaltMusic();
  musicOwner_ = nullptr;
}

int AudioSystem::acquireEffectsChannel(EffectsSource* source) {
  for (std::size_t i = 0; i < channels_.size(); ++i)
    if (!channels_[i]) {
      channels_[i] = source;
      return static_cast<int>(i);
    }
  channels_.push_back(source);
  if (open_) Mix_AllocateChannels(static_cast<int>(channels_.size()));
  return static_cast<int>(channels_.size() - 1);
}

void AudioSystem::releaseEffectsChannel(int channel) {
  if (channel < 0 || channel >= static_cast<int>(channels_.size())) return;
  if (open_) Mix_HaltChannel(channel);
  channels_[channel] = nullptr;
}

void AudioSystem::applyMusicVolume() {
  if (open_ && musicOwner_) Mix_VolumeMusic(sdlVolume(musicOwner_->volume, mixer_.gain(AudioGroup::Music)));
}

void AudioSystem::applyEffectsVolume(int channel, float sourceVolume) {
  if (open_ && channel >= 0) Mix_Volume(channel, sdlVolume(sourceVolume, mixer_.gain(AudioGroup::Effects)));
}

void AudioSystem::applyVolumes() {
  applyMusicVolume();
  for (std::size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i]) applyEffectsVolume(static_cast<int>(i), channels_[i]->volume);
}

}  // namespace eng
