// Video decoder: opens a file with FFmpeg on a worker thread and decodes it into a
// short queue of RGBA frames that the main thread takes. The worker only touches
// its own FFmpeg state; everything it shares sits behind one mutex.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/video/video_frame.hpp"

namespace eng {

class VideoDecoder {
 public:
  // Starts the worker at once. Only local files are opened (no network or other
  // FFmpeg protocols), whatever the path looks like.
  explicit VideoDecoder(std::string path);

  // Opens FFmpeg's libraries now (blocking; any thread), which the first decoder
  // would otherwise do: a caller can take that cost where it shows least. An
  // empty string when they are in, else what is missing.
  static std::string loadLibraries();
  ~VideoDecoder();  // stops and joins the worker, frees every buffer
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // ---- main thread -------------------------------------------------------------
  // The error text once the file failed to open or decode (nullopt otherwise).
  std::optional<std::string> error() const;
  // Length in seconds (stream duration, else the container's); 0 until opened.
  double length() const;
  // True when a frame of the current pass is waiting.
  bool hasFrame() const;
  // Time of the next waiting frame of the current pass, if any.
  std::optional<double> nextFrameTime() const;
  // Moves the latest waiting frame with time <= upTo into `out` (dropping earlier
  // ones); false when none is due. `out.version` is left to the caller.
  bool takeFrame(double upTo, VideoFrame& out);
  // The whole file has been decoded and every frame of this pass taken.
  bool finished() const;
  // Starts a new pass from the first frame; frames of the old pass are dropped.
  void restart();

 private:
  struct Queued {
    std::uint64_t pass;
    VideoFrame frame;
  };
  void run();
  void dropStale();  // with mutex_ held

  std::string path_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Queued> queue_;
  std::uint64_t pass_ = 0;        // current pass, bumped by restart()
  std::uint64_t workerPass_ = 0;  // pass the worker is decoding
  bool endOfFile_ = false;        // for workerPass_
  bool stop_ = false;
  double length_ = 0.0;
  std::optional<std::string> error_;
  std::thread worker_;
};

}  // namespace eng
