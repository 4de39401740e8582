// VideoTextureFeed: the one way to show a playing video on a UI raw image. Each new
// picture of the player is copied into one texture (updated in place, so handles
// held by draw lists stay valid) and set on the image, and on a second image when
// one is given (a blurred backdrop, an end card's background).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/video/video_player.hpp"

namespace eng {

class VideoTextureFeed : public Component {
 public:
  Ref<VideoPlayer> player;
  Ref<RawImage> image;
  Ref<RawImage> background;  // optional second picture of the same video

  // The texture the pictures go into; none before the first picture.
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // Frees the texture (GPU copy and pixels) and takes it off the images that show
  // it; the next picture starts a new one.
  void release();

 protected:
  void onLateFrame() override;

 private:
  std::shared_ptr<Texture> texture_;
  std::uint64_t uploaded_ = 0;
};

}  // namespace eng
