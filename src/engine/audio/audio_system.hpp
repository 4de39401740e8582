// Audio system: opens the audio device through SDL_mixer and owns the mixer. With
// no device it runs silent (one warning line) and every source keeps its state as
// if it were playing, so the game behaves the same with or without sound.
// Headless runs set SDL_AUDIODRIVER=dummy; SDL_AUDIODRIVER=disk writes the mix to
// a file (SDL_DISKAUDIOFILE).
#pragma once

#include <vector>

#include "engine/audio/audio_mixer.hpp"

namespace eng {

class Engine;
class MusicSource;
class EffectsSource;

class AudioSystem {
 public:
  static constexpr int kFrequency = 44100;
  static constexpr int kChannels = 2;  // device format: signed 16-bit, stereo

  AudioSystem();
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The engine's audio system, opened on first use.
  static AudioSystem& of(Engine& engine);

  bool hasDevice() const { return open_; }
  AudioMixer& mixer() { return mixer_; }

  // ---- used by the sources ---------------------------------------------------
  // SDL_mixer plays one music stream: the source that started it last owns it.
  void takeMusic(MusicSource* source);
  MusicSource* musicOwner() const { return musicOwner_; }
  void releaseMusic(MusicSource* source);  // halts the stream if `source` owns it
  int acquireEffectsChannel(EffectsSource* source);
  void releaseEffectsChannel(int channel);
  // Re-applies every source's volume (after a mixer or source volume change).
  void applyVolumes();
  void applyMusicVolume();
  void applyEffectsVolume(int channel, float sourceVolume);

 private:
  AudioMixer mixer_;
  bool open_ = false;
  bool sdlAudioInit_ = false;
  MusicSource* musicOwner_ = nullptr;
  std::vector<EffectsSource*> channels_;  // index: mixer channel; nullptr when free
};

}  // namespace eng
