// Decoding a WAV or OGG file's bytes into a mixer chunk of the device's format,
// without the mixer's audio lock (SDL_mixer holds it while it decodes an OGG file
// into a chunk, which would stall every play on the main thread): safe on a worker.
#pragma once

#include <cstdint>
#include <string>

struct Mix_Chunk;
struct OggVorbis_File;

namespace eng {

// The open device's sample format (Mix_QuerySpec), read on the main thread.
struct MixerFormat {
  int frequency = 0;
  std::uint16_t format = 0;
  int channels = 0;
};

// Samples as Mix_LoadWAV_RW gives them, in a chunk Mix_FreeChunk frees; nullptr
// when the bytes are not a WAV or OGG file this can decode (the caller then asks
// the mixer, for its own error text).
Mix_Chunk* decodeChunk(const std::string& bytes, const MixerFormat& to);

// An OGG file's bytes as libvorbisfile reads them: `at` is its read position.
struct OggMemory {
  const std::string* bytes = nullptr;
  std::size_t at = 0;
};
// ov_open_callbacks over `memory` (which must outlive `file`); 0 when opened, and
// then ov_clear closes it.
int openOgg(OggMemory& memory, OggVorbis_File& file);

// Seconds of an OGG Vorbis file from its headers (no decoding); negative when it
// is not one.
double oggSeconds(const std::string& bytes);

}  // namespace eng
