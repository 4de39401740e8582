// Window: the SDL2 window with its OpenGL ES 3.0 context, plus the desktop
// services that come with SDL (opening a URL, the clipboard). Frame pacing is the
// runner's.
// Headless GL runs use the "offscreen" video driver (EGL, no X server).
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace eng {

struct WindowOptions {
  int width = 1280;  // landscape size; swapped when portrait
  int height = 720;
  bool portrait = false;
  bool vsync = true;
  bool resizable = true;
  bool hidden = false;
  std::string title;            // empty: "<product> <version>"
  std::string videoDriver;      // e.g. "offscreen", "x11"; empty: SDL_VIDEODRIVER or SDL's choice
  int contextMajorVersion = 3;  // OpenGL ES; a version no driver has makes the context fail (tests)

  // A hidden, fixed-size window on the offscreen driver with vsync off: what tests
  // and benchmarks draw into.
  static WindowOptions offscreen(int width = 1280, int height = 720) {
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.resizable = false;
    o.hidden = true;
    o.videoDriver = "offscreen";
    return o;
  }
};

// The orientation the game asks for from its settings. Windows opened afterwards
// by the display factory use it; an open SdlDisplay turns its window at the start
// of the next frame when it changes.
void setPortraitPreferred(bool portrait);
bool portraitPreferred();

class Window {
 public:
  // Opens the window and makes its GL context current; nullptr (and a log line
  // saying what failed) when SDL or GL cannot start.
  // The window with its GL context current on the calling thread; nullptr with a
  // log line when either cannot be made.
  static std::unique_ptr<Window> open(const WindowOptions& options);
  // The window alone (nullptr with a log line); the context comes from makeContext,
  // which may run on another thread while this one goes on.
  static std::unique_ptr<Window> openWithoutContext(const WindowOptions& options);
  // Makes the context, current on the calling thread; the error line when it fails
  // (not logged: the log is the main thread's).
  std::string makeContext();
  // Lets go of the context on the calling thread, so that another can take it.
  void releaseContext();
  // Makes the context current on the calling thread and sets the asked vsync.
  void takeContext();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size in window units and in pixels of the GL surface (they differ on HiDPI).
  glm::ivec2 size() const;
  glm::ivec2 drawableSize() const;
  bool vsync() const { return vsync_; }
  bool setVsync(bool on);  // false when the driver refuses (the old mode stays)
  void setTitle(const std::string& title);
  // Turns the window to the tall (true) or wide form of its current size.
  void setPortrait(bool portrait);
  bool portrait() const;
  void swap();
  SDL_Window* sdl() const { return window_; }
  const std::string& videoDriver() const { return driver_; }

  static std::string defaultTitle();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool vsync_ = false;
  bool vsyncAsked_ = true;
  std::string driver_;
};

namespace desktop {
// Only http:// and https:// addresses without control characters are opened;
// anything else is refused with a log line. Opened with no shell in between.
bool isOpenableUrl(std::string_view url);
bool openUrl(std::string_view url);
// The system clipboard when a window exists; a clipboard of the process otherwise.
std::optional<std::string> clipboardText();      // nullopt when empty
bool setClipboardText(const std::string& text);  // true: the text can be pasted back
}  // namespace desktop

}  // namespace eng
