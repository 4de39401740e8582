// Audio system: opens the audio device through SDL_mixer and owns the mixer. With
// no device, or no SDL_mixer library, it runs silent (one warning line) and every source keeps its state as
// if it were playing, so the game behaves the same with or without sound.
// Headless runs set SDL_AUDIODRIVER=dummy; SDL_AUDIODRIVER=disk writes the mix to
// a file (SDL_DISKAUDIOFILE).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/gain_ramp.hpp"
#include "engine/audio/music_stream.hpp"

namespace eng {

class AudioClip;
class Engine;
struct MixerLibrary;
class MusicSource;
class EffectsSource;

// Music plays on two voices of the mixer (its first two channels) through a gain
// that ramps per sample (GainRamp): volume changes never step, and a clip that
// replaces another starts from silence while the old one fades out on the other
// voice over kReplaceFadeSeconds, instead of being cut. A voice streams its clip:
// the channel loops a short silent chunk and the voice's effect fills each block
// from the clip's MusicStream before the ramp, so no track is ever decoded whole.
class AudioSystem {
 public:
  static constexpr int kFrequency = 44100;
  static constexpr int kChannels = 2;  // device format: signed 16-bit, stereo
  static constexpr int kMusicVoices = 2;
  static constexpr float kFollowSeconds = 0.02f;       // full scale, for volume changes
  static constexpr float kReplaceFadeSeconds = 0.25f;  // a replaced or stopped clip fades out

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
  void releaseMusic(MusicSource* source);  // fades the stream out if `source` owns it
  // Starts `chunk` on a free voice (the playing one fades out). False when it cannot play.
  // A clip not decoded yet is decoded on a worker and starts at the end of the frame
  // its data is ready in (it counts as playing meanwhile; a damaged clip then stops).
  bool startMusic(std::shared_ptr<AudioClip> clip, bool loop);
  void pauseMusic();
  void resumeMusic();
  bool musicPlaying() const;  // the current voice plays (paused counts as playing)
  bool musicPaused() const;
  // The music's gain as the mixer's 0..128 volume (what the current voice ramps to).
  int musicVolume() const;
  // The ramp of the current voice (tests follow it).
  const GainRamp* musicRamp() const;
  // Halts voices whose fade-out has reached silence and starts waiting music whose
  // data is ready (the engine calls it each frame).
  void settleVoices();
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
  struct Voice {
    GainRamp ramp{kFrequency, kFollowSeconds};
    bool playing = false;   // started and not halted
    bool retiring = false;  // fading out, halted once silent
    // Held while the voice plays: freeing a clip's data halts every channel on it,
    // and the stream reads the clip's bytes.
    std::shared_ptr<AudioClip> clip;
    // Read by the audio thread while the channel plays: changed only while halted.
    // Empty when the clip plays from its whole chunk (a file the stream cannot read).
    std::unique_ptr<MusicStream> stream;
    bool ended() const { return stream && stream->ended(); }
  };
  bool openDevice(const MixerLibrary& mix);  // logs why not
  static void voiceEffect(int channel, void* samples, int len, void* voice);
  std::array<Voice, kMusicVoices> voices_;
  int currentVoice_ = -1;  // the voice of the music owner; -1: none
  struct WaitingMusic {
    std::shared_ptr<AudioClip> clip;  // decoding; empty: nothing waits
    bool loop = false;
    bool paused = false;
  };
  WaitingMusic waiting_;
  std::vector<EffectsSource*> channels_;  // index: mixer channel; nullptr when free
};

}  // namespace eng
