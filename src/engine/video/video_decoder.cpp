// FFmpeg decoding on a worker thread: demux, decode, convert to RGBA, queue.
#include "engine/video/video_decoder.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "engine/io/files.hpp"

namespace eng {

namespace {

// The decoder reports failures through error(); FFmpeg's own console output
// would only duplicate them from another thread.
void quietFfmpegOnce() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string avError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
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
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<std::int64_t>(left, size));
    std::memcpy(buf, in->bytes.data() + in->position, static_cast<std::size_t>(n));
    in->position += n;
    return n;
  }
  static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(in->bytes.size());
    if (whence & AVSEEK_SIZE) return size;
    std::int64_t target = 0;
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
    if (target < 0 || target > size) return -1;
    in->position = target;
    return target;
  }
};

// Owns the FFmpeg state of one open file (worker thread only).
struct Media {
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
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format) avformat_close_input(&format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }

  // Returns an error text, or "" when open.
  std::string open(const std::string& path, double& length) {
    std::string target = path;
    if (target.rfind("file://", 0) == 0) target = target.substr(7);
    files::FileRead read = files::readFile(target, files::caps::kVideo);
    if (!read.ok()) return read.problem;
    input.bytes = std::move(read.bytes);
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (!buffer) return "out of memory";
    io = avio_alloc_context(buffer, kBufferSize, 0, &input, &MemoryInput::read, nullptr, &MemoryInput::seek);
    if (!io) {
      av_free(buffer);
      return "out of memory";
    }
    format = avformat_alloc_context();
    if (!format) return "out of memory";
    format->pb = io;
    // Only our memory reader: the demuxer opens no file or URL of its own.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    int rc = avformat_open_input(&format, nullptr, nullptr, nullptr);
    if (rc < 0) return "cannot open (" + avError(rc) + ")";
    if ((rc = avformat_find_stream_info(format, nullptr)) < 0)
      return "no stream information (" + avError(rc) + ")";
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return "no decodable video stream";
    AVStream* st = format->streams[stream];
    codec = avcodec_alloc_context3(decoder);
    if (!codec || avcodec_parameters_to_context(codec, st->codecpar) < 0) return "cannot set up the decoder";
    codec->thread_count = 1;
    if ((rc = avcodec_open2(codec, decoder, nullptr)) < 0)
      return "cannot open the decoder (" + avError(rc) + ")";
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!packet || !frame) return "out of memory";
    timeBase = av_q2d(st->time_base);
    startTime = st->start_time != AV_NOPTS_VALUE ? st->start_time * timeBase : 0.0;
    // WebM carries no stream duration: fall back to the container's.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      length = st->duration * timeBase;
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
      length = static_cast<double>(format->duration) / AV_TIME_BASE;
    return "";
  }

  bool convert(VideoFrame& out) {
    const int w = frame->width, h = frame->height;
    if (w <= 0 || h <= 0) return false;
    sws = sws_getCachedContext(sws, w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_RGBA,
                               SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    std::uint8_t* dst[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride);
    const std::int64_t pts = frame->best_effort_timestamp;
    out.time = pts != AV_NOPTS_VALUE ? pts * timeBase - startTime : 0.0;
    if (out.time < 0.0) out.time = 0.0;
    return true;
  }
};

}  // namespace

VideoDecoder::VideoDecoder(std::string path) : path_(std::move(path)) {
  quietFfmpegOnce();
  worker_ = std::thread([this] { run(); });
}

VideoDecoder::~VideoDecoder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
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

void VideoDecoder::dropStale() {
  while (!queue_.empty() && queue_.front().pass != pass_) queue_.pop_front();
}

bool VideoDecoder::hasFrame() const { return nextFrameTime().has_value(); }

std::optional<double> VideoDecoder::nextFrameTime() const {
  std::lock_guard lock(mutex_);
  for (auto& q : queue_)
    if (q.pass == pass_) return q.frame.time;
  return std::nullopt;
}

bool VideoDecoder::takeFrame(double upTo, VideoFrame& out) {
  bool took = false;
  {
    std::lock_guard lock(mutex_);
    dropStale();
    while (!queue_.empty() && queue_.front().frame.time <= upTo) {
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
  if (workerPass_ != pass_ || !endOfFile_) return false;
  for (auto& q : queue_)
    if (q.pass == pass_) return false;
  return true;
}

void VideoDecoder::restart() {
  {
    std::lock_guard lock(mutex_);
    ++pass_;
    dropStale();
  }
  wake_.notify_all();
}

void VideoDecoder::run() {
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

  std::uint64_t pass = 0;
  bool flushing = false;  // the null packet was sent: drain what the decoder holds
  std::uint64_t framesThisPass = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] {
        if (stop_ || pass_ != pass) return true;
        std::size_t mine = 0;
        for (auto& q : queue_) mine += q.pass == pass ? 1 : 0;
        return !endOfFile_ && mine < kQueueDepth;
      });
      if (stop_) return;
      if (pass_ != pass) {
        pass = pass_;
        workerPass_ = pass;
        endOfFile_ = false;
        lock.unlock();
        const std::int64_t first = media.format->streams[media.stream]->start_time;
        av_seek_frame(media.format, media.stream, first == AV_NOPTS_VALUE ? 0 : first, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(media.codec);
        flushing = false;
        framesThisPass = 0;
        continue;
      }
    }

    // One frame out of the decoder, or else one packet into it, per turn, so no
    // more than kQueueDepth pictures are ever held and sending never meets EAGAIN.
    const int rc = avcodec_receive_frame(media.codec, media.frame);
    if (rc == 0) {
      VideoFrame out;
      const bool ok = media.convert(out);
      av_frame_unref(media.frame);
      if (!ok) continue;
      ++framesThisPass;
      std::lock_guard lock(mutex_);
      if (pass_ == pass) queue_.push_back({pass, std::move(out)});
    } else if (rc == AVERROR(EAGAIN) && !flushing) {
      if (av_read_frame(media.format, media.packet) < 0) {
        avcodec_send_packet(media.codec, nullptr);  // the last frames come out only now
        flushing = true;
      } else {
        // A damaged packet is skipped; the pictures around it still play.
        if (media.packet->stream_index == media.stream) avcodec_send_packet(media.codec, media.packet);
        av_packet_unref(media.packet);
      }
    } else {  // AVERROR_EOF after the flush, or a decoder that cannot go on
      std::lock_guard lock(mutex_);
      if (pass_ == pass) {
        endOfFile_ = true;
        if (framesThisPass == 0 && !error_) error_ = "no picture could be decoded";
      }
    }
  }
}

}  // namespace eng
