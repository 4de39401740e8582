// The copies of kept screen views (see view_keep.hpp).
#include "engine/render/view_keep.hpp"

#include <epoxy/gl.h>

namespace eng {

bool KeptView::copyFromScreen() {
  if (!copy)
    copy = RenderTexture::create(rect.z, rect.w);
  else
    copy->resize(rect.z, rect.w);
  if (!copy || !copy->bindFramebuffer()) return false;
  // Only the read side moves to the window, so the copy bound just above stays the blit's target.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBlitFramebuffer(rect.x, rect.y, rect.x + rect.z, rect.y + rect.w, 0, 0, rect.z, rect.w,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  return true;
}

void KeptView::copyToScreen() {
  // `copy` must not be null here; copyReady() checks that and the size.
  if (!copy->bindFramebuffer()) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Both boxes are the same size, so nothing is scaled: a rect of {100, 50, 200, 80} lands on x
  // 100 to 300, y 50 to 130.
  glBlitFramebuffer(0, 0, rect.z, rect.w, rect.x, rect.y, rect.x + rect.z, rect.y + rect.w,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

}  // namespace eng
