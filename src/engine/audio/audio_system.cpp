// Audio device, music-stream ownership, effects channels and volume routing.
#include "engine/audio/audio_system.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/effects_source.hpp"
#include "engine/audio/mixer_library.hpp"
#include "engine/audio/music_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

namespace {
int sdlVolume(float sourceVolume, float gain) {
  const double v = static_cast<double>(sourceVolume) * gain * MIX_MAX_VOLUME;
  return static_cast<int>(std::lround(std::clamp(v, 0.0, static_cast<double>(MIX_MAX_VOLUME))));
}

// What a streaming voice's channel plays: silence, looped, which its effect
// replaces with the stream's samples (the mixer gives effects a copy to change).
Mix_Chunk* silentLoop() {
  static Uint8 silence[4096] = {};  // whole frames of signed 16-bit stereo
  static Mix_Chunk* chunk = mixerLibrary().QuickLoad_RAW(silence, sizeof silence);
  return chunk;
}
}  // namespace

// The mixer's channel effect of a music voice, on the audio thread: the stream's
// samples, then the ramp.
void SDLCALL AudioSystem::voiceEffect(int /*channel*/, void* samples, int len, void* voice) {
  auto* v = static_cast<Voice*>(voice);
  if (v->stream) v->stream->read(static_cast<std::uint8_t*>(samples), len);
  v->ramp.apply(static_cast<std::int16_t*>(samples), len / (2 * kChannels), kChannels);
}

AudioSystem::AudioSystem() {
  const MixerLibrary& mix = mixerLibrary();
  if (!mix.ok()) {
    // As with no device: the game runs silent, every source keeping its state.
    log::warning("Audio: " + mix.problem + "; sound is off.");
  } else {
    open_ = openDevice(mix);
  }
  if (open_) {
    // The first channels are the music voices; effects sources take the ones after.
    mix.AllocateChannels(kMusicVoices);
    mix.ReserveChannels(kMusicVoices);
  }
  AudioClip::setDeviceOpen(open_);
  mixer_.changed = [this] { applyVolumes(); };
}

bool AudioSystem::openDevice(const MixerLibrary& mix) {
  std::string failure;
  bool open = false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure = SDL_GetError();
  } else {
    sdlAudioInit_ = true;
    mix.Init(MIX_INIT_OGG);
    if (mix.OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, 1024) != 0)
      failure = Mix_GetError();
    else
      open = true;
  }
  if (!open) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    log::warning("Audio: no audio device (" + failure + "), sound is off; driver '" +
                 (driver ? driver : "default") + "'. Set SDL_AUDIODRIVER=dummy for silent runs.");
    if (sdlAudioInit_) {
      mix.Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      sdlAudioInit_ = false;
    }
  }
  return open;
}

AudioSystem::~AudioSystem() {
  if (open_) {
    mixerLibrary().HaltChannel(-1);
    waiting_ = {};
    for (Voice& v : voices_) {
      v.stream.reset();
      v.clip.reset();
    }
    AudioClip::setDecodeQueue(nullptr);  // takes back the decodes in flight
    AudioClip::releaseAllDeviceData();
    AudioClip::setDeviceOpen(false);
    mixerLibrary().CloseAudio();
    mixerLibrary().Quit();
  }
  if (sdlAudioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioSystem& AudioSystem::of(Engine& engine) {
  if (auto* a = engine.service<AudioSystem>()) return *a;
  AudioSystem& a = engine.setService(std::make_unique<AudioSystem>());
  // Music decodes on the engine's workers, not in the frame that plays it.
  if (a.hasDevice()) AudioClip::setDecodeQueue(&engine.jobs());
  AudioSystem* raw = &a;
  engine.hook(FramePhase::EndFrame, [raw] { raw->settleVoices(); });
  return a;
}

void AudioSystem::takeMusic(MusicSource* source) {
  if (musicOwner_ && musicOwner_ != source) musicOwner_->lostStream();
  musicOwner_ = source;
}

void AudioSystem::releaseMusic(MusicSource* source) {
  if (musicOwner_ != source) return;
  waiting_ = {};
  if (open_ && currentVoice_ >= 0) {
    Voice& v = voices_[static_cast<std::size_t>(currentVoice_)];
    v.ramp.setFullScaleSeconds(kReplaceFadeSeconds);
    v.ramp.setTarget(0.0f);
    v.retiring = true;
  }
  currentVoice_ = -1;
  musicOwner_ = nullptr;
}

bool AudioSystem::startMusic(std::shared_ptr<AudioClip> clip, bool loop) {
  // A clip's first stream opens on a worker while the frames go on.
  if (open_ && clip) clip->prefetchStream();
  if (open_ && clip && clip->decoding()) {
    waiting_ = WaitingMusic{std::move(clip), loop, false};
    return true;
  }
  waiting_ = {};
  if (!open_ || !clip) return false;
  std::unique_ptr<MusicStream> stream = clip->takeStream();
  Mix_Chunk* chunk = stream ? silentLoop() : clip->chunk();
  if (!chunk) return false;
  if (stream) stream->setLoop(loop);
  // The voice playing now fades out; the new clip takes the other one (or, with
  // both busy, the quieter of the two).
  if (currentVoice_ >= 0) {
    Voice& old = voices_[static_cast<std::size_t>(currentVoice_)];
    old.ramp.setFullScaleSeconds(kReplaceFadeSeconds);
    old.ramp.setTarget(0.0f);
    old.retiring = true;
  }
  int pick = -1;
  for (int i = 0; i < kMusicVoices; ++i)
    if (!voices_[static_cast<std::size_t>(i)].playing && i != currentVoice_) pick = i;
  if (pick < 0) pick = voices_[0].ramp.current() <= voices_[1].ramp.current() ? 0 : 1;
  Voice& v = voices_[static_cast<std::size_t>(pick)];
  // Silent until the ramp is on the channel: a block mixed in between would click.
  mixerLibrary().Volume(pick, 0);
  // Halted first: the audio thread reads the stream only while the channel plays.
  if (mixerLibrary().Playing(pick)) mixerLibrary().HaltChannel(pick);
  if (v.stream && v.clip) v.clip->giveBack(std::move(v.stream));
  v.stream = std::move(stream);
  if (mixerLibrary().PlayChannel(pick, chunk, loop || v.stream ? -1 : 0) < 0) {
    v.playing = false;
    v.stream.reset();
    v.clip.reset();
    currentVoice_ = -1;
    return false;
  }
  v.clip = std::move(clip);
  v.ramp.jumpTo(0.0f);
  v.ramp.setFullScaleSeconds(kFollowSeconds);
  v.ramp.setTarget(0.0f);
  // Playing the channel dropped its effects: the ramp goes on again each time.
  mixerLibrary().RegisterEffect(pick, voiceEffect, nullptr, &v);
  mixerLibrary().Volume(pick, MIX_MAX_VOLUME);
  v.playing = true;
  v.retiring = false;
  currentVoice_ = pick;
  applyMusicVolume();
  return true;
}

void AudioSystem::pauseMusic() {
  if (waiting_.clip) waiting_.paused = true;
  if (!open_ || currentVoice_ < 0) return;
  mixerLibrary().Pause(currentVoice_);
  // The mixer marks a pause with the SDL tick count, which reads 0 during the first
  // millisecond after start-up: such a pause does not take. Once a millisecond on, it does.
  if (mixerLibrary().Playing(currentVoice_) && !mixerLibrary().Paused(currentVoice_)) {
    SDL_Delay(1);
    mixerLibrary().Pause(currentVoice_);
  }
}

void AudioSystem::resumeMusic() {
  if (waiting_.clip) waiting_.paused = false;
  if (open_ && currentVoice_ >= 0) mixerLibrary().Resume(currentVoice_);
}

bool AudioSystem::musicPlaying() const {
  if (open_ && waiting_.clip) return true;
  return open_ && currentVoice_ >= 0 && mixerLibrary().Playing(currentVoice_) &&
         !voices_[static_cast<std::size_t>(currentVoice_)].ended();
}

bool AudioSystem::musicPaused() const {
  if (open_ && waiting_.clip) return waiting_.paused;
  return open_ && currentVoice_ >= 0 && mixerLibrary().Paused(currentVoice_);
}

int AudioSystem::musicVolume() const {
  // Music waiting for its data: the volume it will start at.
  if (waiting_.clip && musicOwner_) return sdlVolume(musicOwner_->volume, mixer_.gain(AudioGroup::Music));
  if (currentVoice_ < 0) return 0;
  return static_cast<int>(
      std::lround(voices_[static_cast<std::size_t>(currentVoice_)].ramp.target() * MIX_MAX_VOLUME));
}

const GainRamp* AudioSystem::musicRamp() const {
  return currentVoice_ >= 0 ? &voices_[static_cast<std::size_t>(currentVoice_)].ramp : nullptr;
}

void AudioSystem::settleVoices() {
  if (!open_) return;
  if (waiting_.clip && !waiting_.clip->decoding()) {
    WaitingMusic w = std::move(waiting_);
    waiting_ = {};
    // A damaged clip (logged by the clip) plays nothing: its source stops next frame.
    if (startMusic(std::move(w.clip), w.loop) && w.paused) pauseMusic();
  }
  for (int i = 0; i < kMusicVoices; ++i) {
    Voice& v = voices_[static_cast<std::size_t>(i)];
    if (v.playing && !mixerLibrary().Playing(i)) v.playing = false;  // a clip that ended by itself
    if (v.playing && (v.ended() || (v.retiring && v.ramp.current() <= 0.0f))) {
      mixerLibrary().HaltChannel(i);  // a stream at its end, or a fade-out that reached silence
      v.playing = false;
      v.retiring = false;
    }
    // Halted: the audio thread no longer reads the stream; its clip keeps it for
    // the next play.
    if (!v.playing && v.stream && v.clip) v.clip->giveBack(std::move(v.stream));
    if (!v.playing) v.stream.reset();
    if (!v.playing && i != currentVoice_) v.clip.reset();
  }
}

int AudioSystem::acquireEffectsChannel(EffectsSource* source) {
  for (std::size_t i = 0; i < channels_.size(); ++i)
    if (!channels_[i]) {
      channels_[i] = source;
      return static_cast<int>(i) + kMusicVoices;
    }
  channels_.push_back(source);
  if (open_) mixerLibrary().AllocateChannels(static_cast<int>(channels_.size()) + kMusicVoices);
  return static_cast<int>(channels_.size() - 1) + kMusicVoices;
}

void AudioSystem::releaseEffectsChannel(int channel) {
  const int slot = channel - kMusicVoices;
  if (slot < 0 || slot >= static_cast<int>(channels_.size())) return;
  if (open_) mixerLibrary().HaltChannel(channel);
  channels_[static_cast<std::size_t>(slot)] = nullptr;
}

void AudioSystem::applyMusicVolume() {
  if (!musicOwner_ || currentVoice_ < 0) return;
  const int v = sdlVolume(musicOwner_->volume, mixer_.gain(AudioGroup::Music));
  voices_[static_cast<std::size_t>(currentVoice_)].ramp.setTarget(static_cast<float>(v) / MIX_MAX_VOLUME);
}

void AudioSystem::applyEffectsVolume(int channel, float sourceVolume) {
  if (open_ && channel >= 0)
    mixerLibrary().Volume(channel, sdlVolume(sourceVolume, mixer_.gain(AudioGroup::Effects)));
}

void AudioSystem::applyVolumes() {
  applyMusicVolume();
  for (std::size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i]) applyEffectsVolume(static_cast<int>(i) + kMusicVoices, channels_[i]->volume);
}

}  // namespace eng
