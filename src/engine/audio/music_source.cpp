// Music source: state kept here, the stream played by SDL_mixer when a device is open.
#include "engine/audio/music_source.hpp"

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
    // On a music voice, not the mixer's own music track: the voices ramp their gain
    // per sample and cross-fade, which that one track cannot.
    if (!sys.startMusic(clip, loop)) {
      state_ = State::Stopped;  // a damaged clip plays nothing (logged by the clip)
      return;
    }
  }
}

void MusicSource::pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  if (system().hasDevice() && system().musicOwner() == this) system().pauseMusic();
}

void MusicSource::resume() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  if (system().hasDevice() && system().musicOwner() == this) system().resumeMusic();
}

void MusicSource::stop() {
  state_ = State::Stopped;
  position_ = 0.0;
  system().releaseMusic(this);
}

bool MusicSource::isPlaying() const {
  if (state_ != State::Playing) return false;
  AudioSystem* sys = engine().service<AudioSystem>();
  if (sys && sys->hasDevice()) return sys->musicOwner() == this && sys->musicPlaying();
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
    if (!sys.musicPlaying()) stop();  // a non-looping clip has ended
  } else if (!loop && clip && clip->length() > 0.0 && position_ >= clip->length()) {
    stop();
  }
}

void MusicSource::onDestroyed() {
  if (auto* sys = engine().service<AudioSystem>()) sys->releaseMusic(this);
}

}  // namespace eng
