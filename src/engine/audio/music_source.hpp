// Music source: plays one clip as the mixer's music stream, routed to the music
// group. Volume 0..1, loop flag, play / pause / resume / stop.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace eng {

class AudioSystem;

class MusicSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = true;
  bool playOnStart = false;
  // 0..1. Assigning it directly takes effect at the end of the frame; setVolume()
  // applies it at once.
  float volume = 1.0f;

  // From the start of `clip`; takes the music stream from any other music source.
  // Without a clip nothing plays.
  void play();
  void pause();   // keeps the position
  void resume();  // continues a paused clip; does nothing otherwise
  void stop();

  // Playing and not paused. A non-looping clip stops being played at its end.
  bool isPlaying() const;
  bool isPaused() const { return state_ == State::Paused; }
  // Seconds played since the last play (counted while playing, on real time).
  double position() const { return position_; }

  void setVolume(float v);  // clamped to 0..1, applied at once

  // Called by the audio system when another source took the music stream.
  void lostStream() { state_ = State::Stopped; }

 protected:
  void onStarted() override;
  void onFrame() override;
  void onLateFrame() override;
  void onDestroyed() override;

 private:
  enum class State { Stopped, Playing, Paused };
  AudioSystem& system() const;
  State state_ = State::Stopped;
  float appliedVolume_ = -1.0f;
  double position_ = 0.0;
};

}  // namespace eng
