// The GL renderer's own render targets: the shadow map and the multisampled screen
// buffer with its resolve to the window. The render benchmark's bare loop draws
// into these same types, so its targets cannot drift from the renderer's.
#pragma once

#include <glm/glm.hpp>

namespace eng {

// A depth texture the light's view is drawn into. It is compared in the sampler,
// so each tap of the lit shader is a 2x2 hardware PCF, and clamped at its edges.
class ShadowMap {
 public:
  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // Makes the map `size` texels square. False, with a log line, when the driver
  // refuses the framebuffer: the map stays empty and shadows are off.
  bool create(int size);
  void release();
  bool ready() const { return framebuffer_ != 0; }
  int size() const { return size_; }

  // Binds its framebuffer and sets the viewport to the whole map.
  void bindForDrawing() const;
  // Binds the depth texture to texture unit `unit` (a number from 0), then makes
  // unit 0 active again. With no map this binds no texture there.
  void bindForSampling(int unit) const;

 private:
  unsigned framebuffer_ = 0, texture_ = 0;
  int size_ = 0;
  unsigned generation_ = 0;
};

// What the screen cameras draw into: multisampled colour plus depth and stencil,
// resolved to the window's framebuffer once they are done.
class ScreenBuffer {
 public:
  ScreenBuffer() = default;
  ~ScreenBuffer();
  ScreenBuffer(const ScreenBuffer&) = delete;
  ScreenBuffer& operator=(const ScreenBuffer&) = delete;

  // (Re)makes the buffers at `size` with `samples` per pixel (1 or less: none);
  // nothing to do when they already have that size. False, with a log line, when
  // the framebuffer is incomplete.
  bool resize(glm::ivec2 size, int samples);
  void release();
  glm::ivec2 size() const { return size_; }

  // Binds its framebuffer; each camera sets its own viewport.
  void bindForDrawing() const;
  // Copies the whole buffer to the window's framebuffer (sample resolve), and
  // leaves the window's framebuffer bound.
  void resolveToScreen() const;

 private:
  unsigned framebuffer_ = 0, colour_ = 0, depthStencil_ = 0;
  glm::ivec2 size_{0};
  int samples_ = 0;
  bool complete_ = false;
  unsigned generation_ = 0;
};

}  // namespace eng
