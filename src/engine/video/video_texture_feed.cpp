// Copies the player's pictures into one texture in the late phase of the frame,
// after the player presented its frame.
#include "engine/video/video_texture_feed.hpp"

namespace eng {

void VideoTextureFeed::onLateFrame() {
  VideoPlayer* p = player.get();
  if (!p) return;
  const VideoFrame& frame = p->currentFrame();
  if (frame.empty() || frame.version == uploaded_) return;
  if (!texture_) {
    texture_ = Texture::fromRgba(frame.width, frame.height, frame.rgba.data());
  } else {
    texture_->update(frame.width, frame.height, frame.rgba.data());
  }
  uploaded_ = frame.version;
  if (RawImage* target = image.get()) target->texture = texture_;
  if (RawImage* back = background.get()) back->texture = texture_;
}

void VideoTextureFeed::release() {
  if (!texture_) return;
  for (RawImage* target : {image.get(), background.get()})
    if (target && target->texture == texture_) target->texture.reset();
  texture_->release();
  texture_.reset();
  uploaded_ = 0;
}

}  // namespace eng
