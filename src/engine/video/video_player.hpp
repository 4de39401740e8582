// Video player: plays a local video file into an RGBA frame that the renderer
// uploads to a texture. Decoding runs on a worker thread (VideoDecoder); events and
// frames reach the game on the main thread, in the frame loop.
//
// Playback follows real (unscaled) time: house-ad videos keep playing at normal
// speed while the game is paused with a small time scale.
//
//   call / event   effect
//   prepare()      opens the file and starts decoding; `prepared` is raised in a
//                  later frame once the first picture is decoded (it is then the
//                  current frame). A missing or damaged file logs one error line
//                  and never raises `prepared`.
//   play()         plays (preparing first if needed); after the end, from the start
//   pause()        holds the picture and the clock; play() continues
//   stop()         stops, rewinds and releases the decoder (play() prepares again)
//   `ended`        raised when playback reaches the end; with `loop` playback goes
//                  on from the start and `ended` is raised at each end
//   release()      stop() and frees the current picture as well
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/video/video_frame.hpp"

namespace eng {

class VideoDecoder;

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  // A local file path ("file://" prefix allowed). A changed path takes effect at
  // the next prepare() or play(), which then start over with the new file.
  std::string url;
  bool loop = false;
  bool playOnStart = false;  // play() when the component starts

  Event<VideoPlayer&> prepared;
  Event<VideoPlayer&> ended;

  void prepare();
  void play();
  void pause();
  void stop();
  void playFromStart();
  void release();

  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playing_; }
  bool failed() const { return failed_; }
  double currentTime() const { return clock_; }
  double length() const { return length_; }  // seconds; 0 until prepared

  const VideoFrame& currentFrame() const { return frame_; }
  std::uint64_t version() const { return frame_.version; }

 protected:
  void onStarted() override;
  void onFrame() override;
  void onDestroyed() override;

 private:
  void present(double upTo);

  std::unique_ptr<VideoDecoder> decoder_;
  std::string decoderUrl_;  // the path decoder_ was opened with
  VideoFrame frame_;
  double clock_ = 0.0;
  double length_ = 0.0;
  double lastFrameTime_ = 0.0;
  bool prepared_ = false;
  bool playing_ = false;
  bool playWhenPrepared_ = false;
  bool announce_ = false;  // raise `prepared` again in the next frame
  bool failed_ = false;
  bool atEnd_ = false;
};

}  // namespace eng
