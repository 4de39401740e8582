// Music stream: a decoder over the clip's bytes and SDL's converter to the device format.
#include "engine/audio/music_stream.hpp"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace eng {

struct MusicStream::Source {
  virtual ~Source() = default;
  // Up to `len` bytes of the source's frames; 0 at its end (or on damage past the headers).
  virtual long read(char* out, int len) = 0;
  virtual bool rewind() = 0;
  SDL_AudioSpec spec{};
};

namespace {

struct OggSource final : MusicStream::Source {
  OggMemory memory;
  OggVorbis_File file{};
  bool opened = false;
  ~OggSource() override {
    if (opened) ov_clear(&file);
  }
  long read(char* out, int len) override {
    int section = 0;
    for (;;) {
      const long n = ov_read(&file, out, len, /*bigendian=*/0, /*word=*/2, /*sgned=*/1, &section);
      if (n == OV_HOLE) continue;  // a gap in the stream: played on past, as the whole decode does
      return std::max(n, 0L);
    }
  }
  bool rewind() override { return ov_pcm_seek(&file, 0) == 0; }
};

std::unique_ptr<MusicStream::Source> openOggSource(const std::string& bytes) {
  auto s = std::make_unique<OggSource>();
  s->memory.bytes = &bytes;
  if (openOgg(s->memory, s->file) != 0) return nullptr;
  s->opened = true;
  const vorbis_info* info = ov_info(&s->file, -1);
  if (!info || info->channels <= 0 || info->channels > 8 || info->rate <= 0) return nullptr;
  s->spec.freq = static_cast<int>(info->rate);
  s->spec.format = AUDIO_S16LSB;
  s->spec.channels = static_cast<Uint8>(info->channels);
  return s;
}

// WAV samples are the file's own bytes, give or take a header: SDL's loader reads
// every WAV encoding it knows, and the stream converts from there.
struct WavSource final : MusicStream::Source {
  Uint8* pcm = nullptr;
  Uint32 len = 0, at = 0, frameBytes = 1;
  ~WavSource() override { SDL_FreeWAV(pcm); }
  long read(char* out, int want) override {
    Uint32 n = std::min(static_cast<Uint32>(want), len - at);
    n -= n % frameBytes;
    std::memcpy(out, pcm + at, n);
    at += n;
    return static_cast<long>(n);
  }
  bool rewind() override {
    at = 0;
    return true;
  }
};

std::unique_ptr<MusicStream::Source> openWavSource(const std::string& bytes) {
  auto s = std::make_unique<WavSource>();
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &s->spec, &s->pcm,
                      &s->len))
    return nullptr;
  s->frameBytes = std::max<Uint32>(1, SDL_AUDIO_BITSIZE(s->spec.format) / 8 * s->spec.channels);
  return s;
}

}  // namespace

std::unique_ptr<MusicStream> MusicStream::open(const std::string& bytes, const MixerFormat& to) {
  if (bytes.size() < 12 || to.frequency <= 0 || to.channels <= 0) return nullptr;
  std::unique_ptr<Source> source;
  if (std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
    source = openWavSource(bytes);
  else if (std::memcmp(bytes.data(), "OggS", 4) == 0)
    source = openOggSource(bytes);
  if (!source) return nullptr;
  std::unique_ptr<MusicStream> stream(new MusicStream());
  stream->convert_ = SDL_NewAudioStream(source->spec.format, source->spec.channels, source->spec.freq,
                                        to.format, static_cast<Uint8>(to.channels), to.frequency);
  if (!stream->convert_) return nullptr;
  stream->source_ = std::move(source);
  return stream;
}

bool MusicStream::restart() {
  if (!source_->rewind()) return false;
  SDL_AudioStreamClear(convert_);
  loop_ = false;
  sourceDone_ = false;
  ended_.store(false, std::memory_order_release);
  return true;
}

MusicStream::~MusicStream() {
  if (convert_) SDL_FreeAudioStream(convert_);
}

bool MusicStream::decodeBlock() {
  char block[8192];
  const long n = source_->read(block, sizeof block);
  if (n <= 0) return false;
  SDL_AudioStreamPut(convert_, block, static_cast<int>(n));
  return true;
}

void MusicStream::read(std::uint8_t* out, int len) {
  int got = 0;
  bool rewound = false;  // since the last block: an empty source must not spin
  while (got < len) {
    const int n = SDL_AudioStreamGet(convert_, out + got, len - got);
    if (n > 0) {
      got += n;
      continue;
    }
    if (n < 0 || sourceDone_) break;
    if (decodeBlock()) {
      rewound = false;
      continue;
    }
    if (loop_ && !rewound && source_->rewind()) {
      rewound = true;  // seamless: the converter carries on across the loop point
      continue;
    }
    SDL_AudioStreamFlush(convert_);
    sourceDone_ = true;
  }
  if (got < len) {
    std::memset(out + got, 0, static_cast<std::size_t>(len - got));
    if (sourceDone_ && SDL_AudioStreamAvailable(convert_) == 0) ended_.store(true, std::memory_order_release);
  }
}

}  // namespace eng
