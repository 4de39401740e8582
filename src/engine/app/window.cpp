// Window, frame pacing and SDL desktop services.
#include "engine/app/window.hpp"

#include <dlfcn.h>
#include <epoxy/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

#include "engine/audio/mixer_library.hpp"
#include "engine/core/log.hpp"

namespace eng {

namespace {
bool gPortraitPreferred = false;

// libepoxy asks, on each GL function's first call, whether a GLX context is current:
// it looks for libGLX.so.1 and libGL.so.1 without loading them, two searches of the
// library path and a file opened, some 150 times in the first frame. With libGL.so.1
// held open its first look finds it and it asks no more (the answer, no GLX context,
// is the same). Opened on a helper thread, off the start's path; a machine without
// libGL.so.1 keeps today's searches.
void holdGlxLibraryOpen() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::thread([] {
      static void* const held = ::dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
      (void)held;
    }).detach();
  });
}
}  // namespace

void setPortraitPreferred(bool portrait) { gPortraitPreferred = portrait; }
bool portraitPreferred() { return gPortraitPreferred; }

std::string Window::defaultTitle() { return std::string(PS_PRODUCT_NAME) + " " + PS_VERSION; }

std::unique_ptr<Window> Window::open(const WindowOptions& o) {
  auto win = openWithoutContext(o);
  if (!win) return nullptr;
  const std::string error = win->makeContext();
  if (!error.empty()) {
    log::error(error);
    return nullptr;
  }
  win->takeContext();
  return win;
}

std::unique_ptr<Window> Window::openWithoutContext(const WindowOptions& o) {
  if (!o.videoDriver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, o.videoDriver.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::error(std::string("Window: cannot start SDL video (") + SDL_GetError() +
               "); set SDL_VIDEODRIVER=offscreen for runs without a display");
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, o.contextMajorVersion);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  int w = std::max(1, o.width), h = std::max(1, o.height);
  // Portrait asks for the tall form of the same size, whichever way it was given.
  if (o.portrait != (h > w)) std::swap(w, h);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

  std::unique_ptr<Window> win(new Window());
  win->vsyncAsked_ = o.vsync;
  const std::string title = o.title.empty() ? defaultTitle() : o.title;
  win->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!win->window_) {
    log::error(std::string("Window: cannot create the window (") + SDL_GetError() + ")");
    return nullptr;
  }
  // The sound library loads on a helper thread while the driver makes the context:
  // by now the driver's own libraries are in, so neither waits on the other's loading.
  startLoadingMixerLibrary();
  holdGlxLibraryOpen();
  return win;
}

std::string Window::makeContext() {
  context_ = SDL_GL_CreateContext(window_);
  if (!context_)
    return std::string("Window: cannot create an OpenGL ES 3.0 context (") + SDL_GetError() + ")";
  return {};
}

void Window::releaseContext() { SDL_GL_MakeCurrent(window_, nullptr); }

void Window::takeContext() {
  SDL_GL_MakeCurrent(window_, context_);
  const char* drv = SDL_GetCurrentVideoDriver();
  driver_ = drv ? drv : "";
  setVsync(vsyncAsked_);
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return size();
  return {w, h};
}

bool Window::setVsync(bool on) {
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
    if (on)
      log::warning(std::string("Window: vsync unavailable (") + SDL_GetError() +
                   "); frames are paced by the timer");
    vsync_ = false;
    return !on;
  }
  vsync_ = on;
  return true;
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

bool Window::portrait() const {
  const glm::ivec2 s = size();
  return s.y > s.x;
}

void Window::setPortrait(bool on) {
  const glm::ivec2 s = size();
  if (on == portrait() || s.x == s.y) return;
  SDL_SetWindowSize(window_, s.y, s.x);
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

// ---- desktop services -------------------------------------------------------------

namespace desktop {

bool isOpenableUrl(std::string_view url) {
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  if (!startsWithNoCase("http://") && !startsWithNoCase("https://")) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f || c == ' ';
  });
}

bool openUrl(std::string_view url) {
  if (!isOpenableUrl(url)) {
    log::warning("OpenURL: refused '" + std::string(url.substr(0, 200)) +
                 "': only http and https addresses are opened");
    return false;
  }
  const std::string u(url);
  // fork + execvp: the address is one argument, never parsed by a shell. The
  // child forks again so the opener is not left as our zombie.
  pid_t pid = fork();
  if (pid < 0) {
    log::error("OpenURL: cannot start the browser (fork failed)");
    return false;
  }
  if (pid == 0) {
    if (fork() == 0) {
      char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(u.c_str()), nullptr};
      execvp("xdg-open", argv);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  log::info("OpenURL: " + u);
  return true;
}

namespace {
// Without a window (headless runs, or a driver without a clipboard) the text is
// kept for the process, so copy and paste still work between the game's screens.
std::string& processClipboard() {
  static std::string text;
  return text;
}
}  // namespace

std::optional<std::string> clipboardText() {
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
    if (char* t = SDL_GetClipboardText()) {
      std::string s(t);
      SDL_free(t);
      if (!s.empty()) return s;
    }
  }
  if (processClipboard().empty()) return std::nullopt;
  return processClipboard();
}

bool setClipboardText(const std::string& text) {
  processClipboard() = text;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
  return true;
}

}  // namespace desktop

}  // namespace eng
