// SdlDisplay: the windowed Display. It owns the SDL window and its GL context,
// installs the GL renderer on the engine, turns SDL events into input events
// (mouse, touch, keys, wheel), writes screenshots of the frame just drawn and
// bounds the frames the GL driver has queued when nothing else does (no vsync).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/app/app_run.hpp"
#include "engine/app/display.hpp"
#include "engine/app/window.hpp"
#include "engine/input/input_event.hpp"

union SDL_Event;

namespace eng {

class Engine;
class GlRenderer;
class Renderer;

class SdlDisplay : public Display {
 public:
  // Opens the window and installs a GlRenderer on `engine`; nullptr (with a log
  // line) when there is no video driver or GL ES 3.0.
  static std::unique_ptr<SdlDisplay> open(Engine& engine, const WindowOptions& options);
  // As open, but the GL context is made on a helper thread while the caller goes on
  // (the first scene loads, the first frame runs its update); the display takes the
  // context and installs the GL renderer when the first frame draws (a stand-in
  // renderer until then). nullptr only when the window cannot open; a context or GL
  // renderer that cannot be made ends the run at that frame with kExitNoWindow.
  static std::unique_ptr<SdlDisplay> openStarting(Engine& engine, const WindowOptions& options);
  // Waits for the context and installs the GL renderer (once); false when either
  // could not be made (logged). True at once for a display made by open.
  bool finishStart();
  ~SdlDisplay() override;

  std::vector<InputEvent> pollEvents() override;
  void beginFrame() override;
  void endFrame() override;
  bool shouldQuit() const override { return quit_; }
  bool screenshot(std::int64_t frame, const std::filesystem::path& path) override;
  glm::ivec2 size() const override;
  bool pacedBySync() const override { return window_->vsync(); }
  void setUncapped(bool on) override;

  // Frames the GL driver may hold at once: the one being issued and the one
  // before it. Without vsync nothing else stops the driver queueing frames (and
  // their memory) without end, so each frame waits for the one two back.
  static constexpr int kMaxFramesInFlight = 2;
  // Frames presented whose GL work the driver has not finished yet.
  int framesInFlight() const;

  Window& window() { return *window_; }
  GlRenderer& renderer() {
    finishStart();
    return *renderer_;
  }

  // Appends the input events for one SDL event; returns false for a quit request.
  // `pixelScale` maps window units to drawable pixels, `drawable` is the pixel size.
  static bool translate(const SDL_Event& event, glm::vec2 pixelScale, glm::ivec2 drawable,
                        std::vector<InputEvent>& out);

  // The application's pause as the window and system events tell it: paused while
  // the window has lost focus, is minimised, or the application is in the background.
  struct PauseState {
    bool focusLost = false;
    bool minimised = false;
    bool background = false;
    void apply(const SDL_Event& event);
    bool paused() const { return focusLost || minimised || background; }
  };
  bool applicationPaused() const override { return pause_.paused(); }

 private:
  class StartingRenderer;
  SdlDisplay() = default;
  bool installRenderer();
  // finishStart for a frame: a failure is reported and ends the run.
  void finishStartForFrame();
  // Waits for the GL work of the frame two back of the next one (and frees its fence).
  void waitForOldFrames();
  void releaseFences();

  // One fence per presented frame, in a fixed ring (nothing allocated per frame).
  // The ring is larger than the bound so framesInFlight() would show a broken one.
  static constexpr std::size_t kFenceRing = kMaxFramesInFlight + 2;
  std::array<void*, kFenceRing> fences_{};  // GLsync; null: slot free
  std::uint64_t framesPresented_ = 0;
  bool fenceTroubleLogged_ = false;
  Engine* engine_ = nullptr;
  std::unique_ptr<Window> window_;
  GlRenderer* renderer_ = nullptr;
  bool quit_ = false;
  PauseState pause_;
  bool portraitAsked_ = false;  // the preference when last looked at
  bool vsyncBeforeUncapped_ = false;
  // While the context is being made: the helper, its error line, the stand-in.
  bool starting_ = false;
  std::thread contextThread_;
  std::string contextError_;
  Renderer* startingRenderer_ = nullptr;
  std::optional<bool> uncappedAsked_;  // setUncapped before the context was taken
};

// The factory runApp uses for windowed runs: a landscape (or, with portrait, an
// upright) window on the engine being run; the video driver comes from
// SDL_VIDEODRIVER when set.
DisplayFactory sdlDisplayFactory(WindowOptions options = {});

}  // namespace eng
