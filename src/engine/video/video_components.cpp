// Video player registration for scene files.
#include "engine/video/video_components.hpp"

#include "engine/video/video_player.hpp"

namespace eng {

void registerVideoComponents(ComponentRegistry& registry) {
  registry.add<VideoPlayer>("VideoPlayer")
      .field("url", &VideoPlayer::url)
      .field("loop", &VideoPlayer::loop)
      .field("playOnStart", &VideoPlayer::playOnStart);
}

}  // namespace eng
