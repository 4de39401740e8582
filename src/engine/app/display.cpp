// The headless display.
#include "engine/app/display.hpp"

#include <string>

#include "engine/core/log.hpp"

namespace eng {

bool NullDisplay::screenshot(std::int64_t frame, const std::filesystem::path& path) {
  log::warning("Screenshot of frame " + std::to_string(frame) + " not written to '" + path.string() +
               "': this run has no renderer; run without --headless (SDL_VIDEODRIVER=offscreen works "
               "without a screen)");
  return false;
}

}  // namespace eng
