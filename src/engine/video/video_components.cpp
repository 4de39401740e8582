// Video player and texture feed registration for scene files.
#include "engine/video/video_components.hpp"

#include "engine/video/video_player.hpp"
#include "engine/video/video_texture_feed.hpp"

namespace eng {

// Ties the names used in scene files to the two video component types and their members; a saved
// scene depends on these strings, so changing one breaks the scenes that use it.
void registerVideoComponents(ComponentRegistry& registry) {
  registry.add<VideoPlayer>("VideoPlayer")
      .field("url", &VideoPlayer::url)
      .field("loop", &VideoPlayer::loop)
      .field("playOnStart", &VideoPlayer::playOnStart);
  registry.add<VideoTextureFeed>("VideoTextureFeed")
      .field("player", &VideoTextureFeed::player)
      .field("image", &VideoTextureFeed::image)
      .field("background", &VideoTextureFeed::background);
}

}  // namespace eng
