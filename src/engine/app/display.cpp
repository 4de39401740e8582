// The headless display.
#include "engine/app/display.hpp"

#include <string>

#include "engine/core/log.hpp"

namespace eng {

// Answers a screenshot request without touching the disk: the frame number and path go only into a
// warning, and the constant false tells the caller that no file exists there from this call.
bool NullDisplay::screenshot(std::int64_t frame, const std::filesystem::path& path) {
  log::warning("Screenshot of frame " + std::to_string(frame) + " not written to '" + path.string() +
               "': this run draws nothing (headless, or no window in this build); for pictures run "
               "without --headless, with SDL_VIDEODRIVER=offscreen when there is no screen");
  return false;
}

}  // namespace eng
