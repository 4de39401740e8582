// Video player state machine on the main thread, fed by the decoder's queue.
#include "engine/video/video_player.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/video/video_decoder.hpp"

namespace eng {

// Runs playback as flags and a clock that onFrame() advances; a null decoder_ means there is
// nothing to do. prepare() creates the decoder, onFrame() waits for its first picture, then moves
// the clock and takes the frames due. Calls such as play() and pause() mostly set flags that the
// next onFrame() acts on. Event handlers may call back into the player, so decoder_ is checked
// again after `prepared` is raised.
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::prepare() {
  if (decoder_ && url != decoderUrl_) stop();
  if (decoder_) {
    // Already prepared: the event waits for the next onFrame(), so it is not raised inside this
    // call. While still opening, the first picture will raise it anyway.
    if (prepared_) announce_ = true;
    return;
  }
  failed_ = false;
  prepared_ = false;
  atEnd_ = false;
  clock_ = 0.0;
  lastFrameTime_ = 0.0;
  if (url.empty()) {
    failed_ = true;
    log::error("Video player on '" + object().name + "': no video path set");
    return;
  }
  decoder_ = std::make_unique<VideoDecoder>(url);
  decoderUrl_ = url;
}

void VideoPlayer::play() {
  // This must precede setting playWhenPrepared_ below, because stop() clears that flag.
  if (decoder_ && url != decoderUrl_) stop();
  if (!prepared_) {
    playWhenPrepared_ = true;
    prepare();
    return;
  }
  if (atEnd_) {
    playFromStart();
    return;
  }
  playing_ = true;
}

void VideoPlayer::pause() {
  playing_ = false;
  playWhenPrepared_ = false;
}

void VideoPlayer::stop() {
  // Destroying the decoder joins its worker thread. frame_ is kept, so the last picture stays
  // available.
  decoder_.reset();
  playing_ = playWhenPrepared_ = prepared_ = atEnd_ = announce_ = false;
  clock_ = 0.0;
}

void VideoPlayer::playFromStart() {
  if (!prepared_ || !decoder_) {
    stop();
    play();
    return;
  }
  decoder_->restart();
  clock_ = 0.0;
  lastFrameTime_ = 0.0;
  atEnd_ = false;
  playing_ = true;
}

void VideoPlayer::release() {
  stop();
  // If the version restarted at 0, a feed that had uploaded version 1 would skip the next video's
  // first picture, also version 1.
  frame_ = VideoFrame{0, 0, {}, 0.0, frame_.version};  // the version keeps counting
  length_ = 0.0;
}

void VideoPlayer::present(double upTo) {
  if (decoder_->takeFrame(upTo, frame_)) {
    ++frame_.version;
    lastFrameTime_ = frame_.time;
  }
}

void VideoPlayer::onFrame() {
  if (!decoder_) return;
  if (auto err = decoder_->error(); err && !prepared_) {
    log::error("Video '" + url + "' could not be played: " + *err +
               ". Check that the file exists and is a complete MP4 or WebM video.");
    decoder_.reset();
    failed_ = true;
    playWhenPrepared_ = false;
    return;
  }

  if (!prepared_) {
    if (!decoder_->hasFrame()) return;
    // The first picture's own time is used because it may be later than 0, where present(0.0)
    // would find nothing due.
    present(*decoder_->nextFrameTime());
    length_ = decoder_->length();
    prepared_ = true;
    prepared.raise(*this);
    if (playWhenPrepared_ && decoder_) {
      playWhenPrepared_ = false;
      playing_ = true;
    }
    return;  // the clock starts with the next frame
  }

  if (announce_) {
    announce_ = false;
    prepared.raise(*this);
    if (!decoder_) return;  // a handler stopped the player
  }
  if (!playing_) return;
  clock_ += time().unscaledDeltaTime;
  present(clock_);
  // The end: every picture shown and the clock past the length (the last picture's
  // time when the file states no length).
  const double end = std::max(length_, lastFrameTime_);
  // With length 10.0 and a last picture at 9.96, playback ends at 10.0; with length 0 it ends at
  // 9.96.
  if (decoder_->finished() && clock_ >= end) {
    clock_ = end;
    if (loop) {
      decoder_->restart();
      clock_ = 0.0;
      lastFrameTime_ = 0.0;
    } else {
      playing_ = false;
      atEnd_ = true;
    }
    // Raised last, with the state settled: a handler calling play() after a non-looping end
    // restarts through atEnd_.
    ended.raise(*this);
  }
}

void VideoPlayer::onStarted() {
  if (playOnStart) play();
}

void VideoPlayer::onDestroyed() { release(); }

}  // namespace eng
