// Renderer service plumbing shared by the null and GL renderers.
#include "engine/render/renderer.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/particle_atlas.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace eng {

Renderer& Renderer::install(Engine& engine, std::unique_ptr<Renderer> renderer) {
  const bool hooked = engine.service<Renderer>() != nullptr;
  Renderer& r = engine.setService<Renderer>(std::move(renderer));
  // The particle atlas is drawn by code: made here, before play, so that the first
  // burst's frame does not build it.
  particleAtlas();
  if (hooked) return r;
  Engine* e = &engine;
  // Looked up each frame, so a renderer replaced later is the one that draws.
  engine.hook(FramePhase::Render, [e] {
    if (auto* current = e->service<Renderer>()) current->render(*e);
  });
  return r;
}

void Renderer::measureFps(double dt) {
  fpsAccum_ += dt;
  ++fpsFrames_;
  if (fpsAccum_ >= 0.5) {
    fps_ = static_cast<float>(fpsFrames_ / fpsAccum_);
    fpsAccum_ = 0.0;
    fpsFrames_ = 0;
  }
}

glm::ivec2 screenSize(const Engine& engine) {
  if (auto* r = engine.service<Renderer>()) return r->screenSize();
  return Renderer::kDefaultScreenSize;
}

void NullRenderer::render(Engine& engine) {
  measureFps(engine.time().unscaledDeltaTime);
  UiDrawList::of(engine).rebuild();
}

}  // namespace eng
