// Audio clip: a WAV or OGG file, decoded for the mixer while an audio device is
// open: effects whole, on a worker of the decode queue after prefetch() (the audio
// system sets the engine's queue), else on first use; music as a stream, read a
// block at a time while it plays. Loaded by file path or from the resource folder.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/music_stream.hpp"
#include "engine/core/job_queue.hpp"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class AudioClip {
 public:
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // nullptr (and an error line) when the file is missing or not a WAV/OGG file.
  static std::shared_ptr<AudioClip> load(const std::filesystem::path& file);
  // `path` relative to the resource folder (Resources::root()), without its
  // extension: "Sounds/Click" finds "Sounds/Click.wav" or else "Sounds/Click.ogg".
  // A clip of that file still alive from an earlier call is returned again (one
  // copy of its bytes and samples however many components play it).
  static std::shared_ptr<AudioClip> loadResource(const std::string& path);

  const std::string& name() const { return name_; }  // file name without extension
  const std::filesystem::path& path() const { return path_; }
  // The resource path it was loaded by ("" when loaded by file path).
  const std::string& resourcePath() const { return resourcePath_; }
  // Seconds; 0 while unknown (an OGG file whose headers give none, before a device
  // decoded it).
  double length() const { return length_; }

  // Mixer data, decoded on first call (or waited for, while a worker decodes it);
  // nullptr without an open device or when the data cannot be decoded (logged once).
  Mix_Chunk* chunk();
  // Starts decoding the mixer data on a worker of the decode queue (nothing without
  // a queue, a device, or when decoded or decoding already).
  void prefetch();
  // A worker is decoding the mixer data or opening the stream: chunk() and
  // takeStream() would wait for it.
  bool decoding() const { return decodeJob_ != 0; }
  // Music: the clip's first stream opens on a worker of the decode queue (as
  // prefetch() decodes; nothing when the clip was streamed or decoded already).
  void prefetchStream();
  // Opens streams on a worker until the clip keeps `count` (at most kKeptStreams)
  // ready for its next plays: a track that replaces itself (one voice fading out
  // while the other starts it over) then opens nothing in the frame it switches.
  void keepStreams(int count);
  static constexpr int kKeptStreams = 2;  // one per music voice
  // A stream of the clip's samples for one play: the one prefetchStream() opened,
  // else one opened now (from the headers: quick). nullptr without a device, or when
  // the clip cannot be streamed; chunk() then has its samples whole.
  std::unique_ptr<MusicStream> takeStream();
  // A stream taken from this clip whose play is over (no thread reads it any more):
  // kept, rewound, for the next takeStream(), so playing a track again opens and
  // allocates nothing. Dropped when the clip keeps kKeptStreams already or the
  // device closed.
  void giveBack(std::unique_ptr<MusicStream> stream);
  // A stream is ready for the next play (tests).
  bool holdsStream() const;
  // The samples are decoded whole (tests: streamed music decodes nothing whole).
  bool hasChunk() const { return chunk_ != nullptr; }
  Mix_Music* music();

  // Frees the decoded data of every clip (the audio system calls this before it
  // closes the device; clips decode again if a device is opened later).
  static void releaseAllDeviceData();
  static void setDeviceOpen(bool open);
  // Where prefetch() decodes (nullptr: nowhere; clips decode on first use, on the
  // main thread). Decodes in flight on the old queue are taken back. Main thread only.
  static void setDecodeQueue(JobQueue* queue);

 private:
  AudioClip() = default;
  void releaseDeviceData();
  // Keeps the decoded data (or logs why there is none), as the first chunk() does.
  void takeChunk(Mix_Chunk* decoded, const std::string& error);
  void openStreams(int count);  // on a worker; apply keeps them
  void keep(std::unique_ptr<MusicStream> stream);

  std::string name_;
  std::filesystem::path path_;
  std::string bytes_;  // the file as read; the device decodes from it
  std::string resourcePath_;
  double length_ = 0.0;
  Mix_Chunk* chunk_ = nullptr;
  Mix_Music* music_ = nullptr;
  bool chunkFailed_ = false;
  bool musicFailed_ = false;
  std::array<std::unique_ptr<MusicStream>, kKeptStreams> streams_;  // opened by a worker or given back
  bool streamed_ = false;  // a stream was asked for since the device opened
  JobQueue::JobId decodeJob_ = 0;
};

}  // namespace eng
