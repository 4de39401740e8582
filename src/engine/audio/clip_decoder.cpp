// WAV through SDL's loader, OGG through libvorbisfile, both converted with SDL's
// audio converter: none of it takes the mixer's lock.
#include "engine/audio/clip_decoder.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <vector>

namespace eng {

namespace {

// Turns the bytes of a sound file into a mixer chunk. decodeChunk() picks the decoder by the
// file's signature; both decoders produce PCM in an SDL-allocated buffer and hand it to toChunk(),
// which owns it from then on. OGG data is read through callbacks over an OggMemory, whose position
// the read and seek callbacks move, and openOgg() installs them for decoding and for the length
// query alike.
std::size_t readMemory(void* out, std::size_t size, std::size_t count, void* source) {
  auto* m = static_cast<OggMemory*>(source);
  const std::size_t left = m->bytes->size() - m->at;
  // Whole items only, as fread counts them: with 10 bytes left, size 4 and count 5, n is 2 and the
  // position moves by 8. The size test avoids a division by zero.
  const std::size_t n = size == 0 ? 0 : std::min(count, left / size);
  std::memcpy(out, m->bytes->data() + m->at, n * size);
  m->at += n * size;
  return n;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<OggMemory*>(source);
  const auto size = static_cast<ogg_int64_t>(m->bytes->size());
  const ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                                : size;
  const ogg_int64_t to = base + offset;
  // The end itself is a valid position, since libvorbisfile seeks there to find the length. A
  // refused seek leaves the position as it was.
  if (to < 0 || to > size) return -1;
  m->at = static_cast<std::size_t>(to);
  return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<OggMemory*>(source)->at); }

// Converts `pcm` (SDL_malloc'd, `len` bytes of `from`) to the device format and
// wraps it in a chunk; frees `pcm` on failure.
Mix_Chunk* toChunk(Uint8* pcm, Uint32 len, const SDL_AudioSpec& from, const MixerFormat& to) {
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, from.format, from.channels, static_cast<int>(from.freq),
                                      to.format, static_cast<Uint8>(to.channels), to.frequency);
  if (built < 0) {
    SDL_free(pcm);
    return nullptr;
  }
  // Zero means the formats already match, and the PCM goes into the chunk untouched.
  if (built > 0) {
    cvt.len = static_cast<int>(len);
    // SDL converts in place, so the buffer must first grow to the largest size any step needs.
    // When the realloc fails the old block is still allocated, hence the free of pcm below.
    auto* grown = static_cast<Uint8*>(SDL_realloc(pcm, static_cast<std::size_t>(len) * cvt.len_mult));
    if (!grown) {
      SDL_free(pcm);
      return nullptr;
    }
    cvt.buf = grown;
    if (SDL_ConvertAudio(&cvt) < 0) {
      SDL_free(grown);
      return nullptr;
    }
    pcm = grown;
    // The converted length can be less than the buffer's size, so the chunk must take len_cvt.
    len = static_cast<Uint32>(cvt.len_cvt);
  }
  auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  if (!chunk) {
    SDL_free(pcm);
    return nullptr;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees abuf with SDL_free
  chunk->abuf = pcm;
  chunk->alen = len;
  chunk->volume = MIX_MAX_VOLUME;
  return chunk;
}

Mix_Chunk* decodeWav(const std::string& bytes, const MixerFormat& to) {
  SDL_AudioSpec spec;
  Uint8* pcm = nullptr;
  Uint32 len = 0;
  // The 1 makes SDL close the memory reader, on failure too.
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &spec, &pcm, &len))
    return nullptr;
  return toChunk(pcm, len, spec, to);
}

Mix_Chunk* decodeOgg(const std::string& bytes, const MixerFormat& to) {
  OggMemory memory{&bytes};
  OggVorbis_File file;
  if (openOgg(memory, file) != 0) return nullptr;
  const vorbis_info* info = ov_info(&file, -1);
  if (!info || info->channels <= 0 || info->channels > 8 || info->rate <= 0) {
    ov_clear(&file);
    return nullptr;
  }
  SDL_AudioSpec spec{};
  spec.freq = static_cast<int>(info->rate);
  // Must agree with the ov_read arguments below: little-endian, 2-byte, signed.
  spec.format = AUDIO_S16LSB;
  spec.channels = static_cast<Uint8>(info->channels);
  std::vector<char> pcm;
  const ogg_int64_t total = ov_pcm_total(&file, -1);
  // Only saves reallocations: one second of 44100 Hz stereo reserves 176400 bytes. Without a known
  // total the vector simply grows.
  if (total > 0) pcm.reserve(static_cast<std::size_t>(total) * 2 * static_cast<std::size_t>(info->channels));
  char block[16384];
  int section = 0;
  for (;;) {
    const long n = ov_read(&file, block, sizeof block, /*bigendian=*/0, /*word=*/2, /*sgned=*/1, &section);
    if (n == 0) break;
    if (n < 0) {
      if (n == OV_HOLE) continue;  // a gap in the stream: the mixer plays on past it too
      ov_clear(&file);
      return nullptr;
    }
    pcm.insert(pcm.end(), block, block + n);
  }
  ov_clear(&file);
  if (pcm.empty()) return nullptr;
  // Copied out of the vector because toChunk() reallocates the buffer and the chunk later frees
  // it, both with SDL's allocator.
  auto* buffer = static_cast<Uint8*>(SDL_malloc(pcm.size()));
  if (!buffer) return nullptr;
  std::memcpy(buffer, pcm.data(), pcm.size());
  return toChunk(buffer, static_cast<Uint32>(pcm.size()), spec, to);
}

}  // namespace

int openOgg(OggMemory& memory, OggVorbis_File& file) {
  // No close callback: the bytes belong to the caller, and ov_clear leaves them alone.
  const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
  return ov_open_callbacks(&memory, &file, nullptr, 0, callbacks);
}

double oggSeconds(const std::string& bytes) {
  OggMemory memory{&bytes};
  OggVorbis_File file;
  if (openOgg(memory, file) != 0) return -1.0;
  const double seconds = ov_time_total(&file, -1);
  ov_clear(&file);
  return seconds == OV_EINVAL ? -1.0 : seconds;
}

Mix_Chunk* decodeChunk(const std::string& bytes, const MixerFormat& to) {
  // Twelve bytes cover the longest signature test, "WAVE" at offsets 8 to 11. A default
  // MixerFormat is refused here as well.
  if (bytes.size() < 12 || to.frequency <= 0 || to.channels <= 0) return nullptr;
  if (std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
    return decodeWav(bytes, to);
  if (std::memcmp(bytes.data(), "OggS", 4) == 0) return decodeOgg(bytes, to);
  return nullptr;
}

}  // namespace eng
