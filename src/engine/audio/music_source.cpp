// Music source: state kept here, the stream played by SDL_mixer when a device is open.
#include "engine/audio/music_source.hpp"

#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"

namespace eng {

AudioSystem& MusicSource::system() const { return AudioSystem::of(engine()); }

void MusicSource::play() {
  AudioSystem& sys = system();
  if (!clip) {
    stop();
    return;
  }
  sys.takeMusic(this);
  position_ = 0.0;
  state_ = State::Playing;
  if (sys.hasDevice()) {
    Mix_Music* m = clip->music();
    if (!m || Mix_PlayMusic(m, loop ? -1 : 0) != 0) {
      state_ = State::Stopped;  // a damaged clip plays nothing (logged by the clip)
      return;
    }
    sys.applyMusicVolume();
  }
}

void MusicSource::pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  if (system().hasDevice() && system().musicOwner() == this) Mix_PauseMusic();
}

void MusicSource::resume() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  if (system().hasDevice() && system().musicOwner() == this) Mix_ResumeMusic();
}

void MusicSource::stop() {
  state_ = State::Stopped;
  position_ = 0.0;
  system().releaseMusic(this);
}

bool MusicSource::isPlaying() const {
  if (state_ != State::Playing) return false;
  AudioSystem* sys = engine().service<AudioSystem>();
  if (sys && sys->hasDevice()) return sys->musicOwner() == this && Mix_PlayingMusic();
  return true;
}

void MusicSource::setVolume(float v) {
  volume = std::clamp(v, 0.0f, 1.0f);
  appliedVolume_ = volume;
  if (system().musicOwner() == this) system().applyMusicVolume();
}

void MusicSource::onLateFrame() {
  if (volume != appliedVolume_) setVolume(volume);
}

void MusicSource::onStarted() {
  if (playOnStart && state_ == State::Stopped) play();
}

void MusicSource::onFrame() {
  if (state_ != State::Playing) return;
  position_ += time().unscaledDeltaTime;
  AudioSystem& sys = system();
  if (sys.hasDevice()) {
    if (!Mix_PlayingMusic()) stop();  // a non-looping clip has ended
  } else if (!loop && clip && clip->length() > 0.0 && position_ >= clip->length()) {
    stop();
  }
}

void MusicSource::onDestroyed() {
  if (auto* sys = engine().service<AudioSystem>()) sys->releaseMusic(this);
}

}  // namespace eng
