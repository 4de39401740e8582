// Renderer: the engine service that draws every loaded scene once per frame, in
// the Render phase: cameras with a render texture first, then the screen cameras
// (each group by Camera::depth), then the UI overlay in submission order, then
// the FPS counter. It is optional: without one, cameras still do their maths on
// the screen size below, and nothing is drawn.
//
// NullRenderer is the headless one (no GL at all); GlRenderer (gl_renderer.hpp)
// draws with OpenGL ES 3.0.
#pragma once

#include <memory>

#include <glm/glm.hpp>

namespace eng {

class Engine;

// Figures of the last rendered frame (the benchmarks report them).
struct RenderStats {
  int drawCalls = 0;        // glDraw* calls, every pass included
  int shadowDrawCalls = 0;  // of them, the shadow pass's
  int programChanges = 0;   // shader program switches
  int materialChanges = 0;  // material uniform uploads
  int meshBinds = 0;        // vertex array switches
  int textureBinds = 0;
  int cameras = 0;
  int objectsDrawn = 0;         // mesh draws over all cameras (shadow pass excluded)
  int coarserObjectsDrawn = 0;  // of them, those drawn with a coarser copy of their mesh
  int shadowCasters = 0;        // casters the light's box is fitted around
  int shadowCastersDrawn = 0;   // of them, those whose shadow can reach a camera's view
  int shadowMapDraws = 0;       // 1 when the shadow map was drawn, 0 when last frame's was kept
  int particles = 0;
  int viewsKept = 0;  // cameras that showed last frame's image instead of drawing
  int flushes = 0;    // pieces of lit work handed to the driver mid-frame (GlRenderer::setWorkPieces)
  int uiBatches = 0;
};

enum class FpsCounterMode { Off, Shown };

class Renderer {
 public:
  // Used when no renderer is installed (and by the null renderer by default).
  static constexpr glm::ivec2 kDefaultScreenSize{1280, 720};

  virtual ~Renderer() = default;

  // Installs `renderer` as the engine's service and hooks it on the Render phase.
  static Renderer& install(Engine& engine, std::unique_ptr<Renderer> renderer);

  virtual bool hasGpu() const = 0;
  // Draws one frame (the Render hook calls it).
  virtual void render(Engine& engine) = 0;

  glm::ivec2 screenSize() const { return screenSize_; }
  void setScreenSize(glm::ivec2 size) {
    if (size.x > 0 && size.y > 0) screenSize_ = size;
  }
  const RenderStats& stats() const { return stats_; }

  // Whether this run has the counter overlay at all (a QA switch, --fps): players
  // never see it, whatever the build's stage says.
  bool fpsOverlay = false;
  FpsCounterMode fpsCounter = FpsCounterMode::Off;
  // The frames per second the counter shows (smoothed over about half a second).
  float measuredFps() const { return fps_; }

 protected:
  void measureFps(double unscaledDelta);
  glm::ivec2 screenSize_ = kDefaultScreenSize;
  RenderStats stats_;
  float fps_ = 0.0f;
  double fpsAccum_ = 0.0;
  int fpsFrames_ = 0;
};

// Screen size the cameras of `engine` project onto: the renderer's, or the default.
glm::ivec2 screenSize(const Engine& engine);

// Draws nothing; builds the UI draw list each frame like a real renderer would,
// so headless runs and tests see the same UI geometry.
class NullRenderer : public Renderer {
 public:
  explicit NullRenderer(glm::ivec2 size = kDefaultScreenSize) { setScreenSize(size); }
  bool hasGpu() const override { return false; }
  void render(Engine& engine) override;
};

}  // namespace eng
