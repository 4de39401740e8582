// Audio clip loading, validation and lazily decoded mixer data.
#include "engine/audio/audio_clip.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "engine/audio/clip_decoder.hpp"
#include "engine/audio/mixer_library.hpp"
#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/resources.hpp"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Main thread only, like every clip.
std::set<AudioClip*>& liveClips() {
  static std::set<AudioClip*> clips;
  return clips;
}
bool g_deviceOpen = false;
JobQueue* g_decodeQueue = nullptr;

// What a worker decoded; freed here unless the clip took it (a cancelled decode).
struct Decoded {
  Mix_Chunk* chunk = nullptr;
  std::unique_ptr<MusicStream> stream;
  std::unique_ptr<MusicStream> second;  // keepStreams(2)
  Decoded() = default;
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  ~Decoded() {
    if (chunk) mixerLibrary().FreeChunk(chunk);
  }
};

enum class ClipFormat { Unknown, Wav, Ogg };

ClipFormat sniff(const std::string& bytes) {
  if (bytes.size() < 12) return ClipFormat::Unknown;
  const char* head = bytes.data();
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) return ClipFormat::Wav;
  if (std::memcmp(head, "OggS", 4) == 0) return ClipFormat::Ogg;
  return ClipFormat::Unknown;
}

// SDL reads the clip from the bytes the engine's file reader gave, never from the path.
SDL_RWops* memoryOf(const std::string& bytes) {
  return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

// Length of a WAV file from its decoded sample data (SDL_LoadWAV needs no device).
double wavLength(const std::string& bytes) {
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(memoryOf(bytes), 1, &spec, &buf, &len)) return -1.0;
  SDL_FreeWAV(buf);
  const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  if (frameBytes <= 0 || spec.freq <= 0) return -1.0;
  return static_cast<double>(len / frameBytes) / spec.freq;
}

}  // namespace

AudioClip::~AudioClip() {
  releaseDeviceData();
  liveClips().erase(this);
}

std::shared_ptr<AudioClip> AudioClip::load(const fs::path& file) {
  files::FileRead read = files::readFile(file, files::caps::kAudio);
  if (read.failure == files::ReadFailure::Missing) {
    log::error("Audio clip '" + file.string() + "' not found: check the path and that the file exists");
    return nullptr;
  }
  if (!read.ok()) {
    log::error("Audio clip: " + read.problem);
    return nullptr;
  }
  const ClipFormat format = sniff(read.bytes);
  if (format == ClipFormat::Unknown) {
    log::error("Audio clip '" + file.string() +
               "' is not a WAV or OGG file: re-export it as WAV or OGG Vorbis");
    return nullptr;
  }
  double length = 0.0;
  if (format == ClipFormat::Ogg) {
    // Known from the headers; a file they do not describe keeps 0 until decoded.
    length = std::max(0.0, oggSeconds(read.bytes));
  } else if (format == ClipFormat::Wav) {
    length = wavLength(read.bytes);
    if (length < 0.0) {
      log::error("Audio clip '" + file.string() + "' is a damaged WAV file (" + SDL_GetError() +
                 "): re-export it");
      return nullptr;
    }
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = file.stem().string();
  clip->path_ = file;
  clip->bytes_ = std::move(read.bytes);
  clip->length_ = length;
  liveClips().insert(clip.get());
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::loadResource(const std::string& path) {
  if (auto file = Resources::find(path, {".wav", ".ogg"})) {
    // Every component naming a sound asks for it; while one copy is alive the
    // others share it (its bytes and decoded samples), unless the file changed.
    struct Shared {
      std::weak_ptr<AudioClip> clip;
      fs::file_time_type written;
    };
    static std::map<std::string, Shared> loaded;
    static std::mutex guard;
    const std::lock_guard lock(guard);
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(*file, error);
    Shared& slot = loaded[file->string()];
    if (auto alive = slot.clip.lock();
        alive && !error && slot.written == written && alive->resourcePath_ == path)
      return alive;
    auto clip = load(*file);
    if (clip) clip->resourcePath_ = path;
    slot = {clip, written};
    return clip;
  }
  log::error("Audio resource '" + path + "' not found under '" + Resources::root().string() +
             "' (looked for .wav and .ogg)");
  return nullptr;
}

Mix_Chunk* AudioClip::chunk() {
  if (decodeJob_ && g_decodeQueue) g_decodeQueue->finish(decodeJob_);  // applies: takeChunk
  if (chunk_ || chunkFailed_ || !g_deviceOpen) return chunk_;
  Mix_Chunk* decoded = mixerLibrary().LoadWAV_RW(memoryOf(bytes_), 1);
  takeChunk(decoded, decoded ? std::string() : std::string(Mix_GetError()));
  return chunk_;
}

void AudioClip::prefetch() {
  if (!g_decodeQueue || !g_deviceOpen || decodeJob_ || chunk_ || chunkFailed_) return;
  MixerFormat to;
  if (!mixerLibrary().QuerySpec(&to.frequency, &to.format, &to.channels)) return;
  auto result = std::make_shared<Decoded>();
  // bytes_ stays as it is while the job exists: the clip cancels the job before it
  // frees or changes anything (releaseDeviceData, the destructor).
  const std::string* bytes = &bytes_;
  decodeJob_ = g_decodeQueue->submit([result, bytes, to] { result->chunk = decodeChunk(*bytes, to); },
                                     [this, result] {
                                       decodeJob_ = 0;
                                       if (Mix_Chunk* decoded = std::exchange(result->chunk, nullptr)) {
                                         takeChunk(decoded, "");
                                       } else {
                                         // The mixer tries too, and says why it cannot.
                                         chunk();
                                       }
                                     });
}

void AudioClip::prefetchStream() {
  if (streamed_ || holdsStream()) return;
  openStreams(1);
}

void AudioClip::keepStreams(int count) {
  count = std::min(count, kKeptStreams);
  int kept = 0;
  for (const auto& s : streams_) kept += s != nullptr;
  if (kept < count) openStreams(count - kept);
}

void AudioClip::openStreams(int count) {
  if (!g_decodeQueue || !g_deviceOpen || decodeJob_ || chunk_ || chunkFailed_) return;
  MixerFormat to;
  if (!mixerLibrary().QuerySpec(&to.frequency, &to.format, &to.channels)) return;
  auto result = std::make_shared<Decoded>();
  const std::string* bytes = &bytes_;  // kept as it is while the job exists (see prefetch)
  decodeJob_ = g_decodeQueue->submit(
      [result, bytes, to, count] {
        result->stream = MusicStream::open(*bytes, to);
        if (result->stream && count > 1) result->second = MusicStream::open(*bytes, to);
        // A file the stream cannot read is decoded whole, as before streaming.
        if (!result->stream) result->chunk = decodeChunk(*bytes, to);
      },
      [this, result] {
        decodeJob_ = 0;
        streamed_ = true;
        if (result->stream) {
          keep(std::move(result->stream));
          keep(std::move(result->second));
        } else if (Mix_Chunk* decoded = std::exchange(result->chunk, nullptr)) {
          takeChunk(decoded, "");
        } else {
          chunk();  // the mixer tries too, and says why it cannot
        }
      });
}

bool AudioClip::holdsStream() const {
  for (const auto& s : streams_)
    if (s) return true;
  return false;
}

void AudioClip::keep(std::unique_ptr<MusicStream> stream) {
  for (auto& s : streams_)
    if (!s) {
      s = std::move(stream);
      return;
    }
}

std::unique_ptr<MusicStream> AudioClip::takeStream() {
  if (decodeJob_ && g_decodeQueue) g_decodeQueue->finish(decodeJob_);  // applies: the streams or the chunk
  if (!g_deviceOpen) return nullptr;
  streamed_ = true;
  for (auto& s : streams_)
    if (s) return std::move(s);
  if (chunk_ || chunkFailed_) return nullptr;  // decoded whole already, or damaged
  MixerFormat to;
  if (!mixerLibrary().QuerySpec(&to.frequency, &to.format, &to.channels)) return nullptr;
  return MusicStream::open(bytes_, to);
}

void AudioClip::giveBack(std::unique_ptr<MusicStream> stream) {
  if (!stream || !g_deviceOpen || decodeJob_) return;
  if (stream->restart()) keep(std::move(stream));  // dropped when both places are taken
}

void AudioClip::takeChunk(Mix_Chunk* decoded, const std::string& error) {
  chunk_ = decoded;
  if (!chunk_) {
    chunkFailed_ = true;
    log::error("Audio clip '" + path_.string() + "' could not be decoded: " + error);
  } else if (length_ <= 0.0) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (mixerLibrary().QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0)
      length_ = static_cast<double>(chunk_->alen) / (SDL_AUDIO_BITSIZE(format) / 8 * channels) / freq;
  }
}

Mix_Music* AudioClip::music() {
  if (music_ || musicFailed_ || !g_deviceOpen) return music_;
  // The music streams from bytes_, which live as long as the clip.
  music_ = mixerLibrary().LoadMUS_RW(memoryOf(bytes_), 1);
  if (!music_) {
    musicFailed_ = true;
    log::error("Audio clip '" + path_.string() + "' could not be opened as music: " + Mix_GetError());
  } else if (length_ <= 0.0) {
    const double d = mixerLibrary().MusicDuration(music_);
    if (d > 0.0) length_ = d;
  }
  return music_;
}

void AudioClip::releaseDeviceData() {
  if (decodeJob_ && g_decodeQueue) g_decodeQueue->cancel(decodeJob_);
  decodeJob_ = 0;
  if (chunk_) mixerLibrary().FreeChunk(chunk_);
  if (music_) mixerLibrary().FreeMusic(music_);
  chunk_ = nullptr;
  music_ = nullptr;
  for (auto& s : streams_) s.reset();
  streamed_ = false;
  chunkFailed_ = musicFailed_ = false;
}

void AudioClip::releaseAllDeviceData() {
  for (AudioClip* c : liveClips()) c->releaseDeviceData();
}

void AudioClip::setDeviceOpen(bool open) { g_deviceOpen = open; }

void AudioClip::setDecodeQueue(JobQueue* queue) {
  if (queue == g_decodeQueue) return;
  // Decodes in flight belong to the old queue: each is taken back first.
  for (AudioClip* c : liveClips())
    if (c->decodeJob_) {
      g_decodeQueue->cancel(c->decodeJob_);
      c->decodeJob_ = 0;
    }
  g_decodeQueue = queue;
}

}  // namespace eng
