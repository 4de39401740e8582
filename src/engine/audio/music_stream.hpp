// Music stream: a WAV or OGG file's samples decoded a block at a time as the mixer
// asks for them, in the device's format, instead of the whole track up front (a
// minute of music is about 10 MB of samples, a few hundred KB as OGG). Loops
// without a gap; past the end of a clip that does not loop it gives silence and
// says it has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/clip_decoder.hpp"

struct _SDL_AudioStream;

namespace eng {

class MusicStream {
 public:
  // nullptr when the bytes are not a WAV or OGG file this can stream (the clip
  // then decodes them whole, as an effect). `bytes` must outlive the stream.
  static std::unique_ptr<MusicStream> open(const std::string& bytes, const MixerFormat& to);
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Before the stream plays.
  void setLoop(bool loop) { loop_ = loop; }
  // Back to the clip's first sample, for another play (only while no thread reads
  // it); false when the source cannot seek back, and the stream is then of no use.
  bool restart();

  // Audio thread (or one thread at a time): fills `out` with `len` bytes of
  // device-format frames.
  void read(std::uint8_t* out, int len);
  // Every sample of a clip that does not loop has been read (any thread).
  bool ended() const { return ended_.load(std::memory_order_acquire); }

  struct Source;  // the decoder: OGG through libvorbisfile, WAV from SDL's loader

 private:
  MusicStream() = default;
  // Decodes the next block into the converter; false at the end of the source.
  bool decodeBlock();

  std::unique_ptr<Source> source_;
  ::_SDL_AudioStream* convert_ = nullptr;
  bool loop_ = false;
  bool sourceDone_ = false;
  std::atomic<bool> ended_{false};
};

}  // namespace eng
