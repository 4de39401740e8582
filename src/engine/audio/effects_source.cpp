// Effects source on its own SDL_mixer channel.
#include "engine/audio/effects_source.hpp"

#include <algorithm>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/mixer_library.hpp"
#include "engine/core/engine.hpp"

namespace eng {

// Plays a clip on a channel taken from the audio system at creation and given back at destruction.
// play() records the clip, restarts the clock and marks the source active; isPlaying() then asks
// the mixer when there is a device, or compares the clock with the clip's length when there is
// none.
AudioSystem& EffectsSource::system() const { return AudioSystem::of(engine()); }

void EffectsSource::onCreated() {
  channel_ = system().acquireEffectsChannel(this);
  system().applyEffectsVolume(channel_, volume);
}

void EffectsSource::onDestroyed() {
  // Looks the service up instead of calling system(), which would create an audio system just to
  // release a channel.
  if (auto* sys = engine().service<AudioSystem>()) sys->releaseEffectsChannel(channel_);
  channel_ = -1;
}

void EffectsSource::play(std::shared_ptr<AudioClip> c) {
  clip = std::move(c);
  play();
}

void EffectsSource::play() {
  if (!clip) return;  // a missing clip plays nothing
  AudioSystem& sys = system();
  if (channel_ < 0) channel_ = sys.acquireEffectsChannel(this);
  playing_ = clip;
  elapsed_ = 0.0;
  active_ = true;
  if (sys.hasDevice()) {
    Mix_Chunk* chunk = clip->chunk();
    // Playing on the source's own channel halts whatever that channel was playing.
    if (!chunk || mixerLibrary().PlayChannel(channel_, chunk, 0) < 0) active_ = false;
    sys.applyEffectsVolume(channel_, volume);
  }
}

void EffectsSource::stop() {
  active_ = false;
  if (system().hasDevice() && channel_ >= 0) mixerLibrary().HaltChannel(channel_);
}

bool EffectsSource::isPlaying() const {
  if (!active_ || !playing_) return false;
  AudioSystem* sys = engine().service<AudioSystem>();
  // The channel must also still hold this clip's chunk; another chunk playing there does not
  // count.
  if (sys && sys->hasDevice())
    return channel_ >= 0 && mixerLibrary().Playing(channel_) &&
           mixerLibrary().GetChunk(channel_) == playing_->chunk();
  // A length of 0 or less means unknown, so the clock cannot end the clip.
  return playing_->length() <= 0.0 || elapsed_ < playing_->length();
}

void EffectsSource::setVolume(float v) {
  volume = std::clamp(v, 0.0f, 1.0f);
  appliedVolume_ = volume;
  system().applyEffectsVolume(channel_, volume);
}

void EffectsSource::onLateFrame() {
  // Catches direct assignments to volume. appliedVolume_ starts at -1, outside the valid range, so
  // an initial volume in 0..1 is applied too.
  if (volume != appliedVolume_) setVolume(volume);
}

void EffectsSource::onFrame() {
  if (active_) elapsed_ += time().unscaledDeltaTime;
}

}  // namespace eng
