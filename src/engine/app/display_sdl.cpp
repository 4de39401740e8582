// The SDL/GL display: window, event translation, renderer installation, screenshots,
// and the fence ring that bounds the frames in flight.
#include "engine/app/display_sdl.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cassert>
#include <cstdlib>

#include "engine/app/launch_options.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/program_cache.hpp"
#include "engine/render/screenshot.hpp"

namespace eng {

namespace {

std::optional<KeyCode> keyFromSdl(SDL_Keycode k) {
  if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return static_cast<KeyCode>(k);
  switch (k) {
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_RETURN:
      return KeyCode::Return;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_MINUS:
      return KeyCode::Minus;
    case SDLK_EQUALS:
      return KeyCode::Equals;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    default:
      return std::nullopt;
  }
}

// A frame the driver has not finished after this long is stuck rather than slow:
// the game goes on without waiting for it instead of freezing.
constexpr GLuint64 kFrameWaitTimeoutNs = 1'000'000'000;

GLsync asSync(void* fence) { return static_cast<GLsync>(fence); }

int buttonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

bool SdlDisplay::translate(const SDL_Event& e, glm::vec2 scale, glm::ivec2 drawable,
                           std::vector<InputEvent>& out) {
  auto at = [&](int x, int y) {
    return glm::vec2(static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y);
  };
  auto finger = [&](float x, float y) {
    return glm::vec2(x * static_cast<float>(drawable.x), y * static_cast<float>(drawable.y));
  };
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as finger events too; the mouse copies SDL makes of them
      // would press the pointer twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const int b = buttonFromSdl(e.button.button);
      if (b < 0) break;
      const glm::vec2 p = at(e.button.x, e.button.y);
      out.push_back(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::pointerDown(p, b)
                                                  : InputEvent::pointerUp(p, b));
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      InputEvent ev = InputEvent::pointerMove(at(e.motion.x, e.motion.y));
      if (SDL_GetRelativeMouseMode()) ev.motion = at(e.motion.xrel, e.motion.yrel);
      out.push_back(ev);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches != 0.0f) out.push_back(InputEvent::wheelBy(notches));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const InputEventType t = e.type == SDL_FINGERDOWN ? InputEventType::TouchDown
                               : e.type == SDL_FINGERUP ? InputEventType::TouchUp
                                                        : InputEventType::TouchMove;
      out.push_back(
          InputEvent::touch(t, static_cast<int>(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y)));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      if (auto k = keyFromSdl(e.key.keysym.sym))
        out.push_back(e.type == SDL_KEYDOWN ? InputEvent::keyDown(*k) : InputEvent::keyUp(*k));
      break;
    }
    default:
      break;
  }
  return true;
}

// Stands in until the context is there, with the window's size for layout. Its
// first draw takes the context and puts the GL renderer in its place.
class SdlDisplay::StartingRenderer : public Renderer {
 public:
  StartingRenderer(SdlDisplay& display, glm::ivec2 size) : display_(display) { setScreenSize(size); }
  bool hasGpu() const override { return true; }  // what is being started; a failure ends the run
  void render(Engine& engine) override {
    display_.finishStartForFrame();
    // This renderer has been replaced (and freed): only the engine from here on.
    if (Renderer* now = engine.service<Renderer>()) now->render(engine);
  }

 private:
  SdlDisplay& display_;
};

std::unique_ptr<SdlDisplay> SdlDisplay::open(Engine& engine, const WindowOptions& options) {
  std::unique_ptr<SdlDisplay> d(new SdlDisplay());
  d->engine_ = &engine;
  d->window_ = Window::open(options);
  d->portraitAsked_ = portraitPreferred();
  if (!d->window_ || !d->installRenderer()) return nullptr;
  return d;
}

std::unique_ptr<SdlDisplay> SdlDisplay::openStarting(Engine& engine, const WindowOptions& options) {
  std::unique_ptr<SdlDisplay> d(new SdlDisplay());
  d->engine_ = &engine;
  d->window_ = Window::openWithoutContext(options);
  d->portraitAsked_ = portraitPreferred();
  if (!d->window_) return nullptr;
  // The driver takes tens of milliseconds over the context (llvmpipe: its libraries'
  // symbols and its threads); nothing before the first draw needs it.
  Window* window = d->window_.get();
  std::string* error = &d->contextError_;
  d->starting_ = true;
  d->contextThread_ = std::thread([window, error] {
    *error = window->makeContext();
    if (error->empty()) window->releaseContext();
  });
  auto stand = std::make_unique<StartingRenderer>(*d, window->drawableSize());
  d->startingRenderer_ = stand.get();
  Renderer::install(engine, std::move(stand));
  return d;
}

bool SdlDisplay::finishStart() {
  if (!starting_) return renderer_ != nullptr;
  starting_ = false;
  contextThread_.join();
  bool ok = contextError_.empty();
  if (!ok) {
    log::error(contextError_);
  } else {
    window_->takeContext();
    ok = installRenderer();
  }
  if (!ok && engine_->service<Renderer>() == startingRenderer_)
    Renderer::install(*engine_, std::make_unique<NullRenderer>(size()));
  startingRenderer_ = nullptr;
  if (ok && uncappedAsked_) setUncapped(*uncappedAsked_);
  uncappedAsked_.reset();
  return ok;
}

void SdlDisplay::finishStartForFrame() {
  if (!starting_ || finishStart()) return;
  reportNoWindow();
  engine_->requestQuit(kExitNoWindow);
}

bool SdlDisplay::installRenderer() {
  // Programs linked on an earlier start come back from the data folder.
  ProgramCache::setFolder(DataFolder::path() / "shader-cache");
  if (portraitPreferred() != portraitAsked_) {  // asked for while the context was made
    portraitAsked_ = portraitPreferred();
    window_->setPortrait(portraitAsked_);
  }
  auto renderer = GlRenderer::create(window_->drawableSize());
  if (!renderer) return false;
  // What was asked of the stand-in (unless something replaced it meanwhile).
  if (startingRenderer_ && engine_->service<Renderer>() == startingRenderer_) {
    renderer->fpsOverlay = startingRenderer_->fpsOverlay;
    renderer->fpsCounter = startingRenderer_->fpsCounter;
  }
  renderer_ = renderer.get();
  Renderer::install(*engine_, std::move(renderer));
  log::info("Display: " + std::to_string(size().x) + "x" + std::to_string(size().y) +
            " window, video driver '" + window_->videoDriver() + "', MSAA x" +
            std::to_string(renderer_->msaaSamples()));
  return true;
}

SdlDisplay::~SdlDisplay() {
  if (starting_) {
    contextThread_.join();
    starting_ = false;
  }
  if (engine_ && startingRenderer_ && engine_->service<Renderer>() == startingRenderer_)
    Renderer::install(*engine_, std::make_unique<NullRenderer>(size()));
  // The fences and the renderer's GL objects must go while the context still exists.
  releaseFences();
  if (engine_ && renderer_ && engine_->service<Renderer>() == renderer_)
    Renderer::install(*engine_, std::make_unique<NullRenderer>(size()));
}

std::vector<InputEvent> SdlDisplay::pollEvents() {
  std::vector<InputEvent> out;
  // The helper may be talking to the display server for the context: events wait
  // in the server's queue until the next frame.
  if (starting_) return out;
  const glm::ivec2 win = window_->size(), px = window_->drawableSize();
  const glm::vec2 scale(win.x > 0 ? float(px.x) / float(win.x) : 1.0f,
                        win.y > 0 ? float(px.y) / float(win.y) : 1.0f);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    pause_.apply(e);
    if (!translate(e, scale, px, out)) quit_ = true;
  }
  return out;
}

void SdlDisplay::PauseState::apply(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focusLost = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focusLost = false;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimised = false;
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      background = true;
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      background = false;
      break;
    default:
      break;
  }
}

void SdlDisplay::beginFrame() {
  if (starting_) return;  // the first draw takes the context and sets all this
  if (portraitPreferred() != portraitAsked_) {
    portraitAsked_ = portraitPreferred();
    window_->setPortrait(portraitAsked_);
  }
  renderer_->setScreenSize(window_->drawableSize());
  waitForOldFrames();
}

void SdlDisplay::endFrame() {
  finishStartForFrame();
  if (!renderer_) return;  // no context: nothing to present
  waitForOldFrames();      // a no-op after beginFrame; bounds callers that only present
  window_->swap();
  void*& slot = fences_[framesPresented_ % kFenceRing];
  assert(!slot && "the fence of a frame kFenceRing back is waited for and freed by now");
  slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!slot && !fenceTroubleLogged_) {
    fenceTroubleLogged_ = true;
    log::warning("Display: the GL driver gave no fence for a frame; frames in flight are not bounded");
  }
  ++framesPresented_;
}

void SdlDisplay::waitForOldFrames() {
  if (framesPresented_ < kMaxFramesInFlight) return;
  // The next frame is number framesPresented_; the one two back must be done.
  void*& fence = fences_[(framesPresented_ - kMaxFramesInFlight) % kFenceRing];
  if (!fence) return;
  // The flush bit makes sure the driver has been handed the frame it is waited for.
  const GLenum result = glClientWaitSync(asSync(fence), GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitTimeoutNs);
  if ((result == GL_TIMEOUT_EXPIRED || result == GL_WAIT_FAILED) && !fenceTroubleLogged_) {
    fenceTroubleLogged_ = true;
    log::warning(std::string("Display: ") +
                 (result == GL_WAIT_FAILED ? "waiting for a frame's GL work failed"
                                           : "the GL driver has not finished a frame in a second") +
                 "; going on without waiting for it");
  }
  glDeleteSync(asSync(fence));
  fence = nullptr;
}

int SdlDisplay::framesInFlight() const {
  int n = 0;
  for (void* fence : fences_) {
    if (!fence) continue;
    GLint status = GL_SIGNALED;
    glGetSynciv(asSync(fence), GL_SYNC_STATUS, 1, nullptr, &status);
    if (status == GL_UNSIGNALED) ++n;
  }
  return n;
}

void SdlDisplay::releaseFences() {
  for (void*& fence : fences_) {
    if (fence) glDeleteSync(asSync(fence));
    fence = nullptr;
  }
}

void SdlDisplay::setUncapped(bool on) {
  if (starting_) {  // the swap interval needs the context: set when it is taken
    uncappedAsked_ = on;
    return;
  }
  if (on) {
    vsyncBeforeUncapped_ = window_->vsync();
    window_->setVsync(false);
  } else if (vsyncBeforeUncapped_) {
    window_->setVsync(true);
  }
}

bool SdlDisplay::screenshot(std::int64_t frame, const std::filesystem::path& path) {
  if (!finishStart()) return false;
  const glm::ivec2 s = renderer_->screenSize();
  const auto pixels = renderer_->readScreen();
  if (!writePng(path, s.x, s.y, pixels)) return false;
  log::info("Screenshot of frame " + std::to_string(frame) + " written to '" + path.string() + "'");
  return true;
}

glm::ivec2 SdlDisplay::size() const { return window_->drawableSize(); }

DisplayFactory sdlDisplayFactory(WindowOptions options) {
  return [options]() -> std::unique_ptr<Display> {
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    WindowOptions o = options;
    // --size is taken as given; otherwise the orientation the game asks for.
    if (const auto& size = LaunchOptions::current().screenSize) {
      o.width = size->width;
      o.height = size->height;
      o.portrait = size->height > size->width;
    } else {
      o.portrait = o.portrait || portraitPreferred();
    }
    // Without a display server SDL would try X11 and fail; fall back to EGL offscreen.
    if (o.videoDriver.empty() && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
      o.videoDriver = "offscreen";
    return SdlDisplay::openStarting(*engine, o);
  };
}

}  // namespace eng
