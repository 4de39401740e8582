// FFmpeg decoding on a worker thread: demux, decode, convert to RGBA, queue.
#include "engine/video/video_decoder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version.h>
#include <libavformat/avformat.h>
#include <libavformat/version.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/version.h>
#include <libswscale/swscale.h>
#include <libswscale/version.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/io/files.hpp"

namespace eng {

namespace {

// FFmpeg is opened with the first video, on its worker, not at process start:
// its libraries and theirs (every codec FFmpeg knows) are a third of what the
// dynamic loader would map and relocate before the first frame.
#define PS_FFMPEG_FUNCTIONS        \
  X(av_find_best_stream)           \
  X(av_frame_alloc)                \
  X(av_frame_free)                 \
  X(av_frame_unref)                \
  X(av_free)                       \
  X(av_freep)                      \
  X(av_log_set_level)              \
  X(av_malloc)                     \
  X(av_packet_alloc)               \
  X(av_packet_free)                \
  X(av_packet_unref)               \
  X(av_read_frame)                 \
  X(av_seek_frame)                 \
  X(av_strerror)                   \
  X(avcodec_alloc_context3)        \
  X(avcodec_flush_buffers)         \
  X(avcodec_free_context)          \
  X(avcodec_open2)                 \
  X(avcodec_parameters_to_context) \
  X(avcodec_receive_frame)         \
  X(avcodec_send_packet)           \
  X(avformat_alloc_context)        \
  X(avformat_close_input)          \
  X(avformat_find_stream_info)     \
  X(avformat_open_input)           \
  X(avio_alloc_context)            \
  X(avio_context_free)             \
  X(sws_freeContext)               \
  X(sws_getCachedContext)          \
  X(sws_scale)

// Decodes a video on a worker thread into a short queue of RGBA pictures, which the playing side
// takes by time. FFmpeg is loaded at run time into a table of function pointers, and the calls go
// through that table. The worker opens the clip, then moves packets into the decoder and pictures
// into the queue, sleeping while the queue is full or the file has ended. A mutex guards what both
// threads share. Each queued picture carries a pass number, so a restart makes older ones stale at
// once, without waiting for the worker.
struct Ffmpeg {
#define X(name) decltype(&::name) name = nullptr;
  PS_FFMPEG_FUNCTIONS
#undef X
  std::string problem;  // empty once every function was found
};

// The major version comes from the headers this was built with, so the library loaded matches the
// declared types: ("libx", 7) gives "libx.so.7".
std::string soname(const char* lib, int major) { return std::string(lib) + ".so." + std::to_string(major); }

const Ffmpeg& lib() {
  // A local static is initialised once, and other threads that call meanwhile wait for it. A
  // failure is kept too: later calls return the same problem and do not try again. The libraries
  // are not closed on success, as the table points into them.
  static const Ffmpeg loaded = [] {
    Ffmpeg f;
    std::vector<void*> handles;
    for (const std::string& name :
         {soname("libavutil", LIBAVUTIL_VERSION_MAJOR), soname("libswscale", LIBSWSCALE_VERSION_MAJOR),
          soname("libavcodec", LIBAVCODEC_VERSION_MAJOR), soname("libavformat", LIBAVFORMAT_VERSION_MAJOR)}) {
      // RTLD_NOW makes a library with unresolved functions fail here and not in the middle of
      // decoding. RTLD_LOCAL keeps its symbols out of the global scope, so they are looked up
      // through the handles.
      void* h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!h) {
        const char* why = ::dlerror();
        f.problem = "FFmpeg is not installed (" + std::string(why ? why : name) +
                    "): install the FFmpeg runtime libraries (scripts/setup)";
        return f;
      }
      handles.push_back(h);
    }
    auto find = [&](const char* name) -> void* {
      for (void* h : handles)
        if (void* sym = ::dlsym(h, name)) return sym;
      // Only the first missing name is reported; the search goes on, and the other entries are
      // still filled.
      if (f.problem.empty()) f.problem = std::string("FFmpeg lacks ") + name + ": install a matching version";
      return nullptr;
    };
// Each list entry becomes both the text to look up and the pointer's type, so adding a function to
// the list is enough to make it available.
#define X(name) f.name = reinterpret_cast<decltype(&::name)>(find(#name));
    PS_FFMPEG_FUNCTIONS
#undef X
    if (f.problem.empty()) f.av_log_set_level(AV_LOG_QUIET);
    return f;
  }();
  return loaded;
}

// Needs a loaded FFmpeg, since it calls through the table; open() returns before any use of it
// when loading failed.
std::string avError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  lib().av_strerror(code, buf, sizeof buf);
  return buf;
}

// Frames decoded ahead of the playback clock; small clips need no more.
constexpr std::size_t kQueueDepth = 4;

// The clip's bytes, read through the engine's one file reader (a regular file
// under the video cap), served to the demuxer from memory.
struct MemoryInput {
  std::string bytes;
  std::int64_t position = 0;

  static int read(void* opaque, std::uint8_t* buf, int size) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const std::int64_t left = static_cast<std::int64_t>(in->bytes.size()) - in->position;
    // The end has to be reported as AVERROR_EOF, not as 0 bytes.
    if (left <= 0) return AVERROR_EOF;
    // A short read is fine: with 100 bytes left and 65536 asked for, it returns 100, and the next
    // call reports the end.
    const int n = static_cast<int>(std::min<std::int64_t>(left, size));
    std::memcpy(buf, in->bytes.data() + in->position, static_cast<std::size_t>(n));
    in->position += n;
    return n;
  }
  static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(in->bytes.size());
    // This asks for the total size and must not move the position.
    if (whence & AVSEEK_SIZE) return size;
    std::int64_t target = 0;
    // AVSEEK_FORCE may be combined with the mode and is masked out before the comparison.
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET:
        target = offset;
        break;
      case SEEK_CUR:
        target = in->position + offset;
        break;
      case SEEK_END:
        target = size + offset;
        break;
      default:
        return -1;
    }
    // Seeking exactly to the end is allowed, and the next read reports the end. With 1000 bytes,
    // SEEK_END and -100 give 900, while +1 fails and leaves the position alone.
    if (target < 0 || target > size) return -1;
    in->position = target;
    return target;
  }
};

// Owns the FFmpeg state of one open file (worker thread only).
struct Media {
  // The I/O context keeps a pointer to this member, so a Media must not be moved once open() has
  // run.
  MemoryInput input;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  double timeBase = 0.0;
  double startTime = 0.0;

  ~Media() {
    if (!lib().problem.empty()) return;  // nothing was made
    lib().sws_freeContext(sws);
    lib().av_frame_free(&frame);
    lib().av_packet_free(&packet);
    lib().avcodec_free_context(&codec);
    // Closed before the I/O context it reads through. With custom I/O, closing the format leaves
    // that context to us.
    if (format) lib().avformat_close_input(&format);
    // FFmpeg may have swapped the buffer for another, so the one the context holds now is freed,
    // not the one open() allocated.
    if (io) lib().av_freep(&io->buffer);
    lib().avio_context_free(&io);
  }

  // Returns an error text, or "" when open.
  std::string open(const std::string& path, double& length) {
    if (!lib().problem.empty()) return lib().problem;
    std::string target = path;
    if (target.rfind("file://", 0) == 0) target = target.substr(7);
    files::FileRead read = files::readFile(target, files::caps::kVideo);
    if (!read.ok()) return read.problem;
    input.bytes = std::move(read.bytes);
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(lib().av_malloc(kBufferSize));
    if (!buffer) return "out of memory";
    io = lib().avio_alloc_context(buffer, kBufferSize, 0, &input, &MemoryInput::read, nullptr,
                                  &MemoryInput::seek);
    if (!io) {
      // No context took the buffer over, so it has to be freed here; later failures leave the
      // cleanup to the destructor.
      lib().av_free(buffer);
      return "out of memory";
    }
    format = lib().avformat_alloc_context();
    if (!format) return "out of memory";
    format->pb = io;
    // Only our memory reader: the demuxer opens no file or URL of its own.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure this frees the format and sets the pointer to null, so the destructor does not
    // close it a second time.
    int rc = lib().avformat_open_input(&format, nullptr, nullptr, nullptr);
    if (rc < 0) return "cannot open (" + avError(rc) + ")";
    if ((rc = lib().avformat_find_stream_info(format, nullptr)) < 0)
      return "no stream information (" + avError(rc) + ")";
    const AVCodec* decoder = nullptr;
    stream = lib().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return "no decodable video stream";
    AVStream* st = format->streams[stream];
    codec = lib().avcodec_alloc_context3(decoder);
    if (!codec || lib().avcodec_parameters_to_context(codec, st->codecpar) < 0)
      return "cannot set up the decoder";
    // Decoding stays on this worker; FFmpeg starts no threads of its own for it.
    codec->thread_count = 1;
    if ((rc = lib().avcodec_open2(codec, decoder, nullptr)) < 0)
      return "cannot open the decoder (" + avError(rc) + ")";
    packet = lib().av_packet_alloc();
    frame = lib().av_frame_alloc();
    if (!packet || !frame) return "out of memory";
    timeBase = av_q2d(st->time_base);
    // The stream's first timestamp, which convert() subtracts so that a clip starting late still
    // begins at 0.
    startTime = st->start_time != AV_NOPTS_VALUE ? st->start_time * timeBase : 0.0;
    // WebM carries no stream duration: fall back to the container's.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      length = st->duration * timeBase;
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
      length = static_cast<double>(format->duration) / AV_TIME_BASE;
    // When neither the stream nor the container gives a duration, length keeps the value the
    // caller passed in.
    return "";
  }

  bool convert(VideoFrame& out) {
    const int w = frame->width, h = frame->height;
    if (w <= 0 || h <= 0) return false;
    // The context is reused while size and pixel format stay the same and replaced when they
    // change in mid-stream. Input and output sizes are equal, so only the format is converted.
    sws = lib().sws_getCachedContext(sws, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    out.width = w;
    out.height = h;
    // Rows are packed without gaps: 640 by 360 has a stride of 2560 bytes and takes 921600 in all.
    // The cast comes first so that the product is not computed in int.
    out.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    std::uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    lib().sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride);
    const std::int64_t pts = frame->best_effort_timestamp;
    // With a time base of 1/1000, timestamp 1500 and a start of 0.5 s, the picture is due at 1.0
    // s. One without a timestamp counts as due at 0.
    out.time = pts != AV_NOPTS_VALUE ? pts * timeBase - startTime : 0.0;
    if (out.time < 0.0) out.time = 0.0;
    return true;
  }
};

}  // namespace

// Loads FFmpeg now, on the calling thread, if that has not happened yet, and returns the error
// text, empty on success.
std::string VideoDecoder::loadLibraries() { return lib().problem; }

VideoDecoder::VideoDecoder(std::string path) : path_(std::move(path)) {
  // FFmpeg's own console output is turned off when it loads: the decoder reports
  // failures through error(), and FFmpeg would only repeat them from another thread.
  worker_ = std::thread([this] { run(); });
}

VideoDecoder::~VideoDecoder() {
  {
    // Set under the lock, so the worker cannot miss the wake-up between testing its condition and
    // going to sleep.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // The worker looks at stop_ only between steps, so this may wait for an open or one decoding
  // step to finish.
  if (worker_.joinable()) worker_.join();
}

std::optional<std::string> VideoDecoder::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

double VideoDecoder::length() const {
  std::lock_guard lock(mutex_);
  return length_;
}

// The caller must hold mutex_. Pictures are queued in pass order, so the stale ones are all at the
// front and the loop can stop at the first current one.
void VideoDecoder::dropStale() {
  while (!queue_.empty() && queue_.front().pass != pass_) queue_.pop_front();
}

bool VideoDecoder::hasFrame() const { return nextFrameTime().has_value(); }

std::optional<double> VideoDecoder::nextFrameTime() const {
  std::lock_guard lock(mutex_);
  // Steps over stale pictures and leaves them in place, as a const method may not remove them.
  for (auto& q : queue_)
    if (q.pass == pass_) return q.frame.time;
  return std::nullopt;
}

bool VideoDecoder::takeFrame(double upTo, VideoFrame& out) {
  bool took = false;
  {
    std::lock_guard lock(mutex_);
    dropStale();
    // Takes the latest picture that is due and drops those before it: with 0.00, 0.04 and 0.08
    // queued and upTo = 0.05, the caller gets 0.04 and 0.08 stays.
    while (!queue_.empty() && queue_.front().frame.time <= upTo) {
      // The version belongs to the caller's frame, and the move would overwrite it.
      const std::uint64_t version = out.version;
      out = std::move(queue_.front().frame);
      out.version = version;
      queue_.pop_front();
      took = true;
    }
  }
  if (took) wake_.notify_all();
  return took;
}

bool VideoDecoder::finished() const {
  std::lock_guard lock(mutex_);
  // Right after a restart endOfFile_ still speaks of the old pass, until the worker has caught up
  // and set workerPass_.
  if (workerPass_ != pass_ || !endOfFile_) return false;
  for (auto& q : queue_)
    if (q.pass == pass_) return false;
  return true;
}

void VideoDecoder::restart() {
  {
    std::lock_guard lock(mutex_);
    // Only the number changes here. The worker does the seek itself, since the FFmpeg state
    // belongs to its thread.
    ++pass_;
    dropStale();
  }
  wake_.notify_all();
}

void VideoDecoder::run() {
  // Lives on the worker's stack, so its FFmpeg state is also freed on this thread, whichever way
  // run() ends.
  Media media;
  double length = 0.0;
  const std::string failure = media.open(path_, length);
  {
    std::lock_guard lock(mutex_);
    length_ = length;
    if (!failure.empty()) {
      error_ = failure;
      return;
    }
  }

  // The worker's own copy of the pass number; a difference from pass_ is how it learns of a
  // restart.
  std::uint64_t pass = 0;
  bool flushing = false;  // the null packet was sent: drain what the decoder holds
  std::uint64_t framesThisPass = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] {
        if (stop_ || pass_ != pass) return true;
        std::size_t mine = 0;
        // Stale pictures do not count, so they cannot keep a new pass from filling the queue.
        for (auto& q : queue_) mine += q.pass == pass ? 1 : 0;
        // After the end of the file, only a restart or a stop gets the worker going again.
        return !endOfFile_ && mine < kQueueDepth;
      });
      if (stop_) return;
      if (pass_ != pass) {
        pass = pass_;
        workerPass_ = pass;
        endOfFile_ = false;
        // Seeking can take a while and touches nothing shared, so the playing side is not kept
        // waiting for the lock.
        lock.unlock();
        const std::int64_t first = media.format->streams[media.stream]->start_time;
        lib().av_seek_frame(media.format, media.stream, first == AV_NOPTS_VALUE ? 0 : first,
                            AVSEEK_FLAG_BACKWARD);
        // Drops pictures held from the old position and lets the decoder accept packets again
        // after it was drained.
        lib().avcodec_flush_buffers(media.codec);
        flushing = false;
        framesThisPass = 0;
        continue;
      }
    }

    // One frame out of the decoder, or else one packet into it, per turn, so no
    // more than kQueueDepth pictures are ever held and sending never meets EAGAIN.
    const int rc = lib().avcodec_receive_frame(media.codec, media.frame);
    if (rc == 0) {
      VideoFrame out;
      const bool ok = media.convert(out);
      lib().av_frame_unref(media.frame);
      if (!ok) continue;
      ++framesThisPass;
      std::lock_guard lock(mutex_);
      // A restart may have come while this picture was being decoded; it then belongs to the old
      // pass and is thrown away.
      if (pass_ == pass) queue_.push_back({pass, std::move(out)});
    } else if (rc == AVERROR(EAGAIN) && !flushing) {
      // A read error ends the pass just as the end of the file does: what was decoded so far still
      // comes out.
      if (lib().av_read_frame(media.format, media.packet) < 0) {
        lib().avcodec_send_packet(media.codec, nullptr);  // the last frames come out only now
        flushing = true;
      } else {
        // A damaged packet is skipped; the pictures around it still play.
        if (media.packet->stream_index == media.stream) lib().avcodec_send_packet(media.codec, media.packet);
        lib().av_packet_unref(media.packet);
      }
    } else {  // AVERROR_EOF after the flush, or a decoder that cannot go on
      std::lock_guard lock(mutex_);
      if (pass_ == pass) {
        endOfFile_ = true;
        // Reported only if the whole pass gave no picture, and an earlier error is kept.
        if (framesThisPass == 0 && !error_) error_ = "no picture could be decoded";
      }
    }
  }
}

}  // namespace eng
