// Display: the seam between the frame loop and a window. The runner asks it for
// input events before a frame, to begin and end the frame around rendering, and
// to write screenshots after the frame has rendered (before the buffers swap).
// NullDisplay is the headless one; the SDL/GL window implements the same interface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/input_event.hpp"

namespace eng {

class Display {
 public:
  virtual ~Display() = default;
  // Pending device events since the last call (window close is reported by shouldQuit).
  virtual std::vector<InputEvent> pollEvents() = 0;
  virtual void beginFrame() = 0;
  // Presents the frame (swap); screenshots are taken before this.
  virtual void endFrame() = 0;
  virtual bool shouldQuit() const = 0;
  // Writes the frame just rendered as a PNG; false (with a log line) when it cannot.
  virtual bool screenshot(std::int64_t frame, const std::filesystem::path& path) = 0;
  // Drawable size in pixels.
  virtual glm::ivec2 size() const = 0;
  // True when presenting waits for the screen's refresh, so the loop needs no
  // pacing of its own at the default frame rate.
  virtual bool pacedBySync() const { return false; }
  // Asked by the runner when Time::uncapped changes: true turns the refresh wait
  // off, false restores what the display did before.
  virtual void setUncapped(bool /*on*/) {}
  // Whether the application is in the background (focus lost, minimised, or the
  // phone's background event) after the last pollEvents; the runner hands it to
  // Engine::setApplicationPaused, which tells each change once.
  virtual bool applicationPaused() const { return false; }
};

// No window: no events, nothing drawn, never asks to quit.
class NullDisplay : public Display {
 public:
  // A phone held upright, so layouts computed headless match the common case.
  static constexpr glm::ivec2 kDefaultSize{720, 1280};

  explicit NullDisplay(glm::ivec2 size = kDefaultSize) : size_(size) {}
  std::vector<InputEvent> pollEvents() override { return {}; }
  void beginFrame() override {}
  void endFrame() override {}
  bool shouldQuit() const override { return false; }
  bool screenshot(std::int64_t frame, const std::filesystem::path& path) override;
  glm::ivec2 size() const override { return size_; }

 private:
  glm::ivec2 size_;
};

}  // namespace eng
