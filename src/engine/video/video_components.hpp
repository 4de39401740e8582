// Scene-file support for the video room.
#pragma once

#include "engine/io/component_registry.hpp"

namespace eng {

// "VideoPlayer" (url, loop, playOnStart), "VideoTextureFeed" (player, image, background).
void registerVideoComponents(ComponentRegistry& registry);

}  // namespace eng
