// GlRenderer: what is drawn over the lit objects: outline hulls and particle
// sprites in each camera, then the UI draw list and the FPS counter on the screen.
//
// Sections: [buffers]  [outlines]  [particles]  [overlay]
#include "engine/render/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_atlas.hpp"
#include "engine/render/particle_burst.hpp"

namespace eng {

// ---- [buffers] -------------------------------------------------------------------

void GlRenderer::createOverlayBuffers() {
  // Each vertex array records its attribute layout and the buffer it reads, so later draws only
  // bind the array. No storage is allocated here: the byte counts and the quad capacity start at
  // 0, and the first draw that has data sizes the buffers.
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glGenBuffers(1, &particleIbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  // The element buffer binding belongs to the bound vertex array, so drawParticles gets its index
  // buffer back just by binding particleVao_.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_);
  const auto ps = static_cast<GLsizei>(sizeof(ParticleVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps,
                        reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, ps,
                        reinterpret_cast<void*>(offsetof(ParticleVertex, colour)));

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  const auto us = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, us,
                        reinterpret_cast<void*>(offsetof(UiVertex, colour)));
  glEnableVertexAttribArray(3);
  // Not normalised, unlike the colour bytes: page 1 reaches the shader as 1.0, not 1/255.
  glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, us,
                        reinterpret_cast<void*>(offsetof(UiVertex, page)));
  glBindVertexArray(0);
}

// ---- [outlines] -------------------------------------------------------------------

void GlRenderer::drawOutlines(Camera& cam, const glm::mat4& vp, glm::vec2 viewportSize) {
  // State is changed only when the first outlined item this camera sees turns up, so a view
  // without outlines costs no GL calls. An item with visible == false still gets its hull here.
  bool any = false;
  for (const std::uint32_t i : drawOrder_.order()) {
    const DrawItem& d = items_[i];
    if (!d.outline || !cam.sees(d.layer)) continue;
    if (!any) {
      useProgram(outline_.id());
      glUniformMatrix4fv(outlineU_.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
      glUniform2f(outlineU_.viewportSize, viewportSize.x, viewportSize.y);
      glEnable(GL_STENCIL_TEST);
      // Hull pixels pass only where the stencil is not 1, so the silhouettes must already be
      // marked with 1 when this runs. The hulls write no stencil themselves, so one hull never
      // masks another.
      glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glStencilMask(0x00);
      glDisable(GL_CULL_FACE);
      any = true;
    }
    // The hull uses the full mesh, even where the lit passes drew the coarser litMesh.
    bindMesh(d.mesh);
    glUniformMatrix4fv(outlineU_.model, 1, GL_FALSE, glm::value_ptr(d.model));
    glUniformMatrix3fv(outlineU_.normalMatrix, 1, GL_FALSE, glm::value_ptr(d.normalMatrix));
    glUniform1f(outlineU_.width, d.outline->width);
    glUniform4fv(outlineU_.colour, 1, glm::value_ptr(d.outline->colour));
    glDrawElements(GL_TRIANGLES, d.mesh->indexCount(), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
  }
  if (any) {
    // The write mask must be restored because glClear obeys it: with 0 left in place, a later
    // stencil clear would do nothing.
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_CULL_FACE);
  }
}

// ---- [particles] -------------------------------------------------------------------

void GlRenderer::drawParticles(Camera& cam, const glm::mat4& vp) {
  if (bursts_.empty()) return;
  const glm::mat4 view = cam.viewMatrix();
  // Camera axes in world space (rows of the view rotation).
  const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
  const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
  auto atlas = particleAtlas();
  bool setUp = false;
  for (ParticleBurst* b : bursts_) {
    if (!cam.sees(b->object().layer)) continue;
    const auto& ps = b->particles();
    if (ps.empty()) continue;
    const glm::vec4 uv = particleSpriteUv(b->sprite);
    particleVerts_.clear();
    for (const Particle& p : ps) {
      const float half = b->sizeAt(p) * 0.5f;
      const float c = std::cos(p.rotation), s = std::sin(p.rotation);
      // The sprite's half axes, turned in the camera plane. With size 2 and no rotation they are
      // right and up at length 1; a quarter turn makes r = up and u = -right, which is
      // counter-clockwise on screen.
      const glm::vec3 r = (right * c + up * s) * half, u = (up * c - right * s) * half;
      // Clamped before the casts, since converting a float outside 0 to 255 to a byte is
      // undefined. The casts truncate: 0.5 becomes 127.
      const glm::vec4 col = glm::clamp(b->colourAt(p), 0.0f, 1.0f) * 255.0f;
      const glm::u8vec4 c8(static_cast<std::uint8_t>(col.r), static_cast<std::uint8_t>(col.g),
                           static_cast<std::uint8_t>(col.b), static_cast<std::uint8_t>(col.a));
      // uv v runs down the image; the quad's top edge is +up.
      particleVerts_.push_back({p.position - r + u, {uv.x, uv.y}, c8});
      particleVerts_.push_back({p.position + r + u, {uv.z, uv.y}, c8});
      particleVerts_.push_back({p.position + r - u, {uv.z, uv.w}, c8});
      particleVerts_.push_back({p.position - r - u, {uv.x, uv.w}, c8});
    }
    const std::size_t quads = ps.size();
    if (!setUp) {
      useProgram(particle_.id());
      glUniformMatrix4fv(particleU_.viewProjection, 1, GL_FALSE, glm::value_ptr(vp));
      bindTexture0(atlas.get());
      glDisable(GL_CULL_FACE);
      glBindVertexArray(particleVao_);
      // The vertex array was changed without bindMesh, so the cached mesh is forgotten; otherwise
      // the next bindMesh of that same mesh could be skipped as redundant.
      currentMesh_ = nullptr;
      setUp = true;
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const std::size_t bytes = particleVerts_.size() * sizeof(ParticleVertex);
    // Storage grows to the larger of the need and twice the old size: from 1000 bytes, a need of
    // 1200 gives 2000 and a need of 3000 gives 3000. The buffer name stays the same, so the vertex
    // array's pointers remain valid.
    if (bytes > particleVboBytes_) {
      particleVboBytes_ = std::max(bytes, particleVboBytes_ * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVboBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleVerts_.data());
    // The indices depend only on the quad number, so they are rewritten only on growth. Quad 1
    // gets 4, 5, 6, 4, 6, 7, which relies on the corners being pushed in order around the quad.
    // The upload needs particleVao_ bound, as setUp ensures.
    if (quads > particleQuadCapacity_) {
      particleQuadCapacity_ = std::max<std::size_t>(quads, particleQuadCapacity_ * 2);
      std::vector<std::uint32_t> idx;
      idx.reserve(particleQuadCapacity_ * 6);
      for (std::uint32_t q = 0; q < particleQuadCapacity_; ++q)
        idx.insert(idx.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                   idx.data(), GL_STATIC_DRAW);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.particles += static_cast<int>(quads);
  }
  if (setUp) {
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
  }
}

// ---- [overlay] -------------------------------------------------------------------

void GlRenderer::drawUi(const UiDrawList& list) {
  if (list.empty()) return;
  // Depth, culling and blending stay as set here on return, so whatever draws next must set its
  // own.
  glViewport(0, 0, screenSize_.x, screenSize_.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: alpha 0.5 over an opaque pixel stays 1,
  // where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  useProgram(ui_.id());
  glUniform2f(uiU_.screen, static_cast<float>(screenSize_.x), static_cast<float>(screenSize_.y));
  glBindVertexArray(uiVao_);
  currentMesh_ = nullptr;
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  const std::size_t bytes = list.vertices().size() * sizeof(UiVertex);
  if (bytes > uiVboBytes_) {
    uiVboBytes_ = std::max(bytes, uiVboBytes_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVboBytes_), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list.vertices().data());
  // Matches neither 0 nor 1, so the first batch drawn sets the uniform.
  float lastFlip = -1.0f;
  for (const UiDrawList::Batch& b : list.batches()) {
    if (b.clip) {
      const UiRect& c = *b.clip;
      // Edges are rounded outwards so that partly covered pixels are kept: x 10.4 with width 5.2
      // spans 10 to 16, so w is 6.
      const int x = static_cast<int>(std::floor(c.x)), w = static_cast<int>(std::ceil(c.x + c.width)) - x;
      const int top = static_cast<int>(std::floor(c.y)),
                h = static_cast<int>(std::ceil(c.y + c.height)) - top;
      // glScissor rejects negative sizes, and an empty clip shows nothing anyway.
      if (w <= 0 || h <= 0) continue;
      glEnable(GL_SCISSOR_TEST);
      // Clips count rows from the top, GL from the bottom: on a 720-row screen, top 100 and height
      // 50 give y 570.
      glScissor(x, screenSize_.y - top - h, w, h);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    Texture* tex = b.texture.get();
    if (Texture* second = b.second.get()) {
      // Shared batch (neither a render target): a released one of the two samples
      // a transparent texel, so its triangles draw as nothing.
      glActiveTexture(GL_TEXTURE3);
      glBindTexture(GL_TEXTURE_2D, second->released() ? clearTex_ : second->glName());
      // Unit 0 must be active again, because the direct bind of clearTex_ below goes to whichever
      // unit is active.
      glActiveTexture(GL_TEXTURE0);
      if (tex->released()) {
        glBindTexture(GL_TEXTURE_2D, clearTex_);
        // Keeps the cache true after a direct bind, so that a later bindTexture0 does not take the
        // earlier texture as still bound.
        currentTexture0_ = clearTex_;
      } else {
        bindTexture0(tex);
      }
    } else {
      if (tex && tex->released()) continue;  // a released image draws as nothing
      bindTexture0(tex);
    }
    // Render targets hold their image bottom row first; flip them to show upright.
    const float flip = tex && tex->isRenderTarget() ? 1.0f : 0.0f;
    if (flip != lastFlip) {
      glUniform1f(uiU_.flipV, flip);
      lastFlip = flip;
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
    ++stats_.drawCalls;
    ++stats_.uiBatches;
  }
  // The last batch may have left its clip on, which would also limit later draws and clears.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

// Only fills fpsList_ with rectangles and makes no GL calls. The panel goes in first so that the
// glyph pixels land on top of it.
void GlRenderer::buildFpsOverlay() {
  // 3x5 pixel glyphs, one bit per pixel, rows top first: digits then 'F' 'P' 'S'.
  static constexpr std::array<std::uint16_t, 13> kGlyphs = {
      0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF, 0x79E4, 0x7BE4, 0x79CF};
  fpsList_.clear();
  const int fps = static_cast<int>(std::lround(fps_));
  char text[16];
  // The clamp limits the text to "9999 FPS", 8 characters, so it fits the buffer and len is the
  // length really written.
  const int len = std::snprintf(text, sizeof text, "%d FPS", std::clamp(fps, 0, 9999));
  // One glyph pixel in screen pixels: 3 at 720 rows, 5 at 1080 (4.5 rounded up), and never below
  // 2.
  const float px = std::max(2.0f, std::round(screenSize_.y / 240.0f));
  const float x0 = 8.0f, y0 = 8.0f;
  // A character cell is 4 glyph pixels wide, 3 plus a gap. "60 FPS" makes the panel 25 wide: a
  // left margin of 1 and 6 cells, the last gap serving as the right margin.
  fpsList_.addRect({x0 - px, y0 - px, (len * 4 + 1) * px, 7 * px}, {0, 0, 0, 160});
  for (int i = 0; i < len; ++i) {
    int g = -1;
    if (text[i] >= '0' && text[i] <= '9') g = text[i] - '0';
    if (text[i] == 'F') g = 10;
    if (text[i] == 'P') g = 11;
    if (text[i] == 'S') g = 12;
    // The space has no glyph but still takes up a cell, since positions come from i.
    if (g < 0) continue;
    // Bit 14 is the top left pixel and bit 0 the bottom right; row 1, column 2 is bit 14 - 5 = 9.
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (kGlyphs[static_cast<std::size_t>(g)] >> (14 - (row * 3 + col)) & 1)
          fpsList_.addRect({x0 + (i * 4 + col) * px, y0 + row * px, px, px}, {120, 255, 120, 255});
  }
}

}  // namespace eng
