// Effects source: plays one short clip at a time on its own mixer channel, routed
// to the effects group. A new play cuts off the clip still playing.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace eng {

class AudioSystem;

class EffectsSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  // 0..1. Assigning it directly takes effect at the end of the frame; setVolume()
  // applies it at once.
  float volume = 1.0f;

  // Plays `clip` from its start (nothing without a clip).
  void play();
  // Sets `clip` to c, then plays it.
  void play(std::shared_ptr<AudioClip> c);
  void stop();
  // True until the clip ends or is cut off. Without a device the end is counted on
  // real time from the clip's length (an OGG clip, whose length only a device can
  // tell, then counts as playing until the next play or stop).
  bool isPlaying() const;
  // The clip last started (what is playing while isPlaying()).
  const std::shared_ptr<AudioClip>& playingClip() const { return playing_; }
  int channel() const { return channel_; }

  void setVolume(float v);  // clamped to 0..1, applied at once

 protected:
  void onCreated() override;
  void onFrame() override;
  void onLateFrame() override;
  void onDestroyed() override;

 private:
  AudioSystem& system() const;
  std::shared_ptr<AudioClip> playing_;
  float appliedVolume_ = -1.0f;
  int channel_ = -1;
  double elapsed_ = 0.0;  // silent mode: real seconds since play
  bool active_ = false;   // silent mode: playing
};

}  // namespace eng
