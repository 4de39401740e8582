// The shadow map and the multisampled screen buffer of the GL renderer (also
// drawn into by the render benchmark's bare loop).
#include "engine/render/render_targets.hpp"

#include <epoxy/gl.h>

#include "engine/core/log.hpp"
#include "engine/render/texture.hpp"

namespace eng {

// ---- shadow map -------------------------------------------------------------------

ShadowMap::~ShadowMap() {
  // GL names belong to the context that made them. Once that context is gone or replaced, the same
  // numbers may belong to other objects, so they are then left alone.
  if (generation_ == gpu::generation() && gpu::available()) release();
}

bool ShadowMap::create(int size) {
  // Dropping the old map first means a repeated create() does not leak it, and that a failure
  // below leaves the map empty.
  release();
  // The names stay in locals until the framebuffer is known to be complete, so ready() turns true
  // only for a usable map.
  GLuint t = 0, f = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  // With the comparison set below, linear filtering blends the results of four depth tests rather
  // than four depths: midway between four texels of which three pass, a lookup gives about 0.75.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Lookups past the edge read the edge, not the far side of the map.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  // A lookup passes where the reference depth is less than or equal to the stored one, which means
  // nothing nearer to the light was drawn there.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &f);
  glBindFramebuffer(GL_FRAMEBUFFER, f);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t, 0);
  // There is no colour attachment, so drawing and reading of colour are switched off; some GL
  // versions otherwise call such a framebuffer incomplete.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    log::warning("Renderer: shadow map framebuffer incomplete; shadows are off");
    glDeleteFramebuffers(1, &f);
    glDeleteTextures(1, &t);
    return false;
  }
  framebuffer_ = f;
  texture_ = t;
  size_ = size;
  generation_ = gpu::generation();
  return true;
}

void ShadowMap::release() {
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_ != 0) glDeleteTextures(1, &texture_);
  // Zeroed names make a second release() do nothing and ready() return false.
  framebuffer_ = texture_ = 0;
  size_ = 0;
}

void ShadowMap::bindForDrawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // The old viewport is not put back, so whatever draws next into another target must set its own.
  glViewport(0, 0, size_, size_);
}

void ShadowMap::bindForSampling(int unit) const {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, texture_);
  glActiveTexture(GL_TEXTURE0);
}

// ---- screen buffer -------------------------------------------------------------------

ScreenBuffer::~ScreenBuffer() {
  if (generation_ == gpu::generation() && gpu::available()) release();
}

bool ScreenBuffer::resize(glm::ivec2 size, int samples) {
  // The result is remembered for a failed size as well, so calling this every frame neither
  // rebuilds the buffers nor logs again until the size or sample count changes.
  if (framebuffer_ != 0 && size == size_ && samples == samples_) return complete_;
  release();
  size_ = size;
  samples_ = samples;
  // GL takes 0 samples as ordinary storage, so 1 or less becomes 0 while 4 stays 4. Both
  // attachments must use the same count or the framebuffer is incomplete.
  const GLsizei stored = samples > 1 ? samples : 0;
  // Unlike the shadow map, the names go straight into the members and stay there even if the
  // framebuffer proves incomplete; the early return above depends on that.
  glGenFramebuffers(1, &framebuffer_);
  glGenRenderbuffers(1, &colour_);
  glGenRenderbuffers(1, &depthStencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, stored, GL_RGBA8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, stored, GL_DEPTH24_STENCIL8, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
  complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete_) log::error("Renderer: the multisampled screen buffer is incomplete");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  generation_ = gpu::generation();
  return complete_;
}

void ScreenBuffer::release() {
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  GLuint renderbuffers[] = {colour_, depthStencil_};
  // GL ignores a zero in the list, so one call serves even when only one of the two buffers
  // exists.
  if (colour_ != 0 || depthStencil_ != 0) glDeleteRenderbuffers(2, renderbuffers);
  // size_ and samples_ keep their values, but the zero framebuffer makes the next resize() build
  // anew even for the same size.
  framebuffer_ = colour_ = depthStencil_ = 0;
  complete_ = false;
}

void ScreenBuffer::bindForDrawing() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_); }

void ScreenBuffer::resolveToScreen() const {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  // Both rectangles are the same because a multisampled source cannot be scaled while it is
  // resolved. Only colour is copied; depth and stencil stay behind, so later drawing to the window
  // cannot test against them.
  glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace eng
