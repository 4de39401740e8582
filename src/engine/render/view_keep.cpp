// The copies of kept screen views (see view_keep.hpp).
#include "engine/render/view_keep.hpp"

#include <epoxy/gl.h>

#include "engine/render/texture.hpp"

namespace eng {

bool KeptView::makeCopy(glm::ivec2 s) {
  if (copyReady() && s == size) return true;
  release();
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.x, s.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  size = s;
  generation = gpu::generation();
  if (!complete) release();
  return complete;
}

bool KeptView::copyReady() const { return framebuffer != 0 && generation == gpu::generation(); }

void KeptView::release() {
  if (generation == gpu::generation() && gpu::available()) {
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (texture != 0) glDeleteTextures(1, &texture);
  }
  framebuffer = texture = 0;
  size = glm::ivec2(0);
  holds = false;
}

void KeptView::copyFromScreen() const {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glBlitFramebuffer(rect.x, rect.y, rect.x + rect.z, rect.y + rect.w, 0, 0, rect.z, rect.w,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void KeptView::copyToScreen() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBlitFramebuffer(0, 0, rect.z, rect.w, rect.x, rect.y, rect.x + rect.z, rect.y + rect.w,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace eng
