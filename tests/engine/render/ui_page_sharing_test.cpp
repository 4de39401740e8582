// UI page sharing: a batch of the image page also samples one other texture (the
// glyph page), each vertex saying which, so text and images interleaved draw in
// one call in submission order, with the pixels of one call per texture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/texture.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "gl_fixture.hpp"

namespace {

std::shared_ptr<eng::Texture> noiseTexture(int w, int h, unsigned seed) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (auto& b : px) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  return eng::Texture::fromRgba(w, h, px.data());
}

// A UI of images in the page and "text" from a texture too large for it (as the
// glyph page is), stacked so that each overlaps what came before.
struct Layers {
  std::shared_ptr<eng::Texture> icon = noiseTexture(16, 12, 1), glyphs = noiseTexture(300, 300, 2),
                                other = noiseTexture(260, 260, 3);
  void build(eng::UiDrawList& l) const {
    l.addRect({10, 10, 60, 40}, {255, 255, 255, 255}, icon);    // image
    l.addRect({30, 20, 60, 40}, {255, 255, 255, 200}, glyphs);  // text over it
    l.addRect({50, 30, 40, 40}, {90, 200, 40, 180});            // plain colour over both
    l.addRect({60, 50, 50, 30}, {255, 255, 255, 255}, glyphs, {0.2f, 0.1f}, {0.6f, 0.5f});  // text again
    l.addRect({70, 60, 30, 30}, {255, 255, 255, 255}, icon);  // and an image on top
  }
};

TEST(UiPageSharing, TextAndImagesShareOneBatchInSubmissionOrder) {
  Layers ui;
  eng::UiDrawList l;
  l.setJoinAcross(true);
  l.setImageAtlasOn(true);
  l.setPageSharing(true);
  ui.build(l);
  ASSERT_EQ(l.batches().size(), 1u);
  const eng::UiDrawList::Batch& b = l.batches()[0];
  EXPECT_EQ(b.texture, l.imageAtlas()->page());
  EXPECT_EQ(b.second, ui.glyphs);
  ASSERT_EQ(b.vertexCount, 30u);
  // Six vertices a rectangle, in the order they came, each naming its texture.
  const int pages[] = {0, 1, 0, 1, 0};
  const float lefts[] = {10, 30, 50, 60, 70};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(l.vertices()[static_cast<std::size_t>(r * 6 + k)].page, pages[r]);
    EXPECT_FLOAT_EQ(l.vertices()[static_cast<std::size_t>(r * 6)].position.x, lefts[r]);
  }
  // A third texture cannot join: a batch of its own, after them.
  l.addRect({0, 0, 5, 5}, {255, 255, 255, 255}, ui.other);
  ASSERT_EQ(l.batches().size(), 2u);
  EXPECT_EQ(l.batches()[1].texture, ui.other);
  EXPECT_EQ(l.batches()[1].second, nullptr);
  EXPECT_EQ(l.vertices().back().page, 0);
}

TEST(UiPageSharing, WhatDoesNotShare) {
  struct Case {
    const char* what;
    bool sharing, atlas;
    bool renderTarget;  // the "text" is a render target
    std::size_t batches;
  };
  const Case cases[] = {
      {"sharing off: one batch per texture switch", false, true, false, 5},
      {"no image page to share with", true, false, false, 5},
      {"a render target (flipped) keeps its own batches", true, true, true, 5},
      {"shared", true, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layers ui;
    if (c.renderTarget) ui.glyphs = eng::RenderTexture::create(300, 300);
    eng::UiDrawList l;
    l.setJoinAcross(true);
    l.setImageAtlasOn(c.atlas);
    l.setPageSharing(c.sharing);
    ui.build(l);
    EXPECT_EQ(l.batches().size(), c.batches);
    if (c.batches == 1) {
      EXPECT_EQ(l.batches()[0].second, ui.glyphs);
      continue;
    }
    for (const eng::UiVertex& v : l.vertices()) EXPECT_EQ(v.page, 0);
    for (const auto& b : l.batches()) EXPECT_EQ(b.second, nullptr);
  }
}

using UiPageSharingScreen = render_test::GlFixture;

TEST_F(UiPageSharingScreen, OneCallDrawsThePixelsOfOneCallPerTexture) {
  addCamera({0, 0, -5}, {0, 0, 0}, {0.2f, 0.3f, 0.4f, 1});
  Layers layers;
  auto& ui = eng::UiDrawList::of(engine);
  ui.setBuilder([&](eng::UiDrawList& l) { layers.build(l); });
  renderer->setUiPageSharing(false);
  frame();
  const std::vector<std::uint8_t> perTexture = pixels;
  EXPECT_EQ(renderer->stats().uiBatches, 5);
  renderer->setUiPageSharing(true);
  frame();
  EXPECT_EQ(renderer->stats().uiBatches, 1);
  EXPECT_EQ(pixels, perTexture) << "same pixels, same order";

  // The glyphs' texture released: its triangles draw as nothing, in both ways.
  layers.glyphs->release();
  frame();
  const std::vector<std::uint8_t> sharedGone = pixels;
  renderer->setUiPageSharing(false);
  frame();
  EXPECT_EQ(sharedGone, pixels);
  EXPECT_NE(sharedGone, perTexture) << "the text is gone";
}

}  // namespace
