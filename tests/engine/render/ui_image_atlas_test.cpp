// UiImageAtlas: small UI images copied into one page with their edges repeated,
// the draw list moving their uvs there, and the screen showing the same pixels as
// with each image's own texture, in fewer batches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/render/texture.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/render/ui_image_atlas.hpp"
#include "gl_fixture.hpp"

namespace {

// Tests an image page first on its own, by reading its texels in memory, then through a draw
// list's uvs and batches, and last on the rendered screen. Pictures are noise from fixed seeds, so
// a texel taken from the wrong place almost surely shows and a failure repeats exactly. The atlas
// tests call locate, which returns an image's origin and extent as fractions of the page, or false
// when the image stays in its own texture. expectCopied turns that origin back into texels and
// compares the page with the image's own pixels.
std::vector<std::uint8_t> noise(int w, int h, unsigned seed) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (auto& b : px) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  return px;
}

std::shared_ptr<eng::Texture> noiseTexture(int w, int h, unsigned seed) {
  const auto px = noise(w, h, seed);
  return eng::Texture::fromRgba(w, h, px.data());
}

// The page texel at (x, y), RGBA.
glm::u8vec4 pageAt(eng::UiImageAtlas& atlas, int x, int y) {
  const auto& px = atlas.page()->pendingPixels();
  const std::size_t i = (static_cast<std::size_t>(y) * eng::UiImageAtlas::kPageSize + x) * 4;
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}
glm::u8vec4 imageAt(const eng::Texture& t, int x, int y) {
  // The image must still hold its pixels: after release this vector is empty and there is nothing
  // to index.
  const auto& px = t.pendingPixels();
  const std::size_t i = (static_cast<std::size_t>(y) * t.width() + x) * 4;
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// Checks that the image sits at `origin` with every edge texel repeated once outside it.
void expectCopied(eng::UiImageAtlas& atlas, const eng::Texture& image, glm::vec2 origin) {
  // The cast cuts off the fraction, so adding a half first keeps a product such as 8.9999 at texel
  // 9 instead of 8.
  const int ox = static_cast<int>(origin.x * eng::UiImageAtlas::kPageSize + 0.5f);
  const int oy = static_cast<int>(origin.y * eng::UiImageAtlas::kPageSize + 0.5f);
  const int w = image.width(), h = image.height();
  // Runs one texel past each side: a 7x5 image is checked over 9x7 texels, with column -1 expected
  // to equal column 0 and column 7 to equal column 6. A failed ASSERT ends only this helper, at
  // the first wrong texel; the calling test goes on.
  for (int y = -1; y <= h; ++y)
    for (int x = -1; x <= w; ++x)
      ASSERT_EQ(pageAt(atlas, ox + x, oy + y),
                imageAt(image, std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)))
          << "texel " << x << "," << y;
}

TEST(UiImageAtlas, CopiesEachImageOnceWithItsEdgesRepeatedAndGivesItsPlace) {
  eng::UiImageAtlas atlas;
  auto a = noiseTexture(7, 5, 1), b = noiseTexture(128, 40, 2), c = noiseTexture(3, 90, 3);
  glm::vec2 oa, ea, ob, eb, oc, ec;
  ASSERT_TRUE(atlas.locate(a, oa, ea));
  ASSERT_TRUE(atlas.locate(b, ob, eb));
  ASSERT_TRUE(atlas.locate(c, oc, ec));
  // Compared only after all three are placed, so a later copy that ran over an earlier image or
  // its border would show.
  expectCopied(atlas, *a, oa);
  expectCopied(atlas, *b, ob);
  expectCopied(atlas, *c, oc);
  constexpr float kPage = eng::UiImageAtlas::kPageSize;
  EXPECT_EQ(ea, glm::vec2(7 / kPage, 5 / kPage));
  EXPECT_EQ(eb, glm::vec2(128 / kPage, 40 / kPage));
  // Asked again: the same place, nothing copied anew.
  glm::vec2 again, extent;
  ASSERT_TRUE(atlas.locate(a, again, extent));
  EXPECT_EQ(again, oa);
  EXPECT_EQ(atlas.imageCount(), 3);
  // The white block is white all around its centre.
  const glm::vec2 white = atlas.whiteUv() * kPage;
  // The uv names the corner where four texels meet. Linear filtering blends those four, so one
  // that is not white would tint plain colours.
  for (int dy = -1; dy <= 0; ++dy)
    for (int dx = -1; dx <= 0; ++dx)
      EXPECT_EQ(pageAt(atlas, static_cast<int>(white.x) + dx, static_cast<int>(white.y) + dy),
                glm::u8vec4(255, 255, 255, 255));
}

TEST(UiImageAtlas, LeavesOutWhatItCannotShowTheSame) {
  struct Case {
    const char* what;
    std::shared_ptr<eng::Texture> image;
  };
  auto nearest = eng::Texture::fromRgba(4, 4, noise(4, 4, 5).data(), eng::TextureFilter::Nearest);
  auto repeating = noiseTexture(4, 4, 6);
  // Uvs past 1 would run into the neighbouring images on a shared page instead of starting the
  // image again.
  repeating->wrap = eng::TextureWrap::Repeat;
  auto released = noiseTexture(4, 4, 7);
  released->release();
  const Case cases[] = {
      {"larger than the limit", noiseTexture(eng::UiImageAtlas::kMaxSide + 1, 8, 4)},
      {"nearest filtering", nearest},
      {"repeating", repeating},
      {"released", released},
      {"a render target", eng::RenderTexture::create(16, 16)},
  };
  for (const Case& c : cases) {
    // A fresh atlas for each case, so the count of 0 speaks for that image alone.
    eng::UiImageAtlas atlas;
    glm::vec2 o, e;
    EXPECT_FALSE(atlas.locate(c.image, o, e)) << c.what;
    EXPECT_EQ(atlas.imageCount(), 0) << c.what;
  }
}

TEST(UiImageAtlas, CopiesChangedPixelsAgainButLeavesOutAnImageThatKeepsChanging) {
  eng::UiImageAtlas atlas;
  auto t = noiseTexture(6, 6, 8);
  glm::vec2 o, e, o2, e2;
  ASSERT_TRUE(atlas.locate(t, o, e));
  const auto second = noise(6, 6, 9);
  // The change reaches the page at the next locate, not at the update itself.
  t->update(6, 6, second.data());
  ASSERT_TRUE(atlas.locate(t, o2, e2));
  EXPECT_EQ(o2, o) << "same size: same place";
  expectCopied(atlas, *t, o);
  // A new size moves it.
  const auto bigger = noise(9, 6, 10);
  t->update(9, 6, bigger.data());
  ASSERT_TRUE(atlas.locate(t, o2, e2));
  expectCopied(atlas, *t, o2);
  // Changing on every frame: after a few copies it keeps its own texture.
  t->update(9, 6, bigger.data());
  // The third update passes the same bytes as the second and is still refused, so updates count
  // here, not differences in the pixels.
  EXPECT_FALSE(atlas.locate(t, o2, e2));
  EXPECT_FALSE(atlas.locate(t, o2, e2)) << "and stays out";
}

TEST(UiImageAtlas, AFullPageLeavesNewImagesOutAndStartsOverOnceSomeOfItsImagesAreGone) {
  eng::UiImageAtlas atlas;
  std::vector<std::shared_ptr<eng::Texture>> kept;
  glm::vec2 o, e;
  // 64 only bounds the loop. Holding the accepted images in kept matters: one that was destroyed
  // would leave room to win back and spoil the check below.
  for (unsigned i = 0; i < 64; ++i) {
    auto t = noiseTexture(eng::UiImageAtlas::kMaxSide, eng::UiImageAtlas::kMaxSide, i);
    if (!atlas.locate(t, o, e)) break;
    kept.push_back(t);
  }
  ASSERT_GT(kept.size(), 4u);
  ASSERT_LT(kept.size(), 64u) << "the page must fill up";
  auto late = noiseTexture(8, 8, 99);
  EXPECT_FALSE(atlas.locate(late, o, e)) << "full: the late image keeps its own texture";
  atlas.beginFrame();
  EXPECT_EQ(atlas.startCount(), 1) << "nothing to win back: the page stays";
  // Drops the last reference the test holds to that image. The page starts over in beginFrame, not
  // in locate, so the late image fits only after that call.
  kept.pop_back();
  atlas.beginFrame();
  EXPECT_EQ(atlas.startCount(), 2);
  EXPECT_TRUE(atlas.locate(late, o, e));
  expectCopied(atlas, *late, o);
}

TEST(UiImageAtlas, TheDrawListMovesUvsIntoThePageAndJoinsImagesWithPlainColour) {
  eng::UiDrawList l;
  l.setJoinAcross(true);
  l.setImageAtlasOn(true);
  auto icon = noiseTexture(16, 8, 11), big = noiseTexture(300, 300, 12);
  l.addRect({0, 0, 10, 10}, {255, 0, 0, 255});
  l.addRect({20, 0, 16, 8}, {255, 255, 255, 255}, icon, {0.25f, 0.5f}, {1, 1});
  l.addRect({40, 0, 10, 10}, {0, 0, 255, 128});
  l.addRect({0, 20, 30, 30}, {255, 255, 255, 255}, big);                     // too large: its own batch
  // A uv of -0.5 on its own texture repeats the edge texel, but on the page it would reach 8
  // texels left of this 16 wide icon, far past its one texel border.
  l.addRect({60, 0, 4, 4}, {255, 255, 255, 255}, icon, {-0.5f, 0}, {1, 1});  // clamps: its own
  ASSERT_EQ(l.batches().size(), 3u);
  eng::UiImageAtlas& atlas = *l.imageAtlas();
  EXPECT_EQ(l.batches()[0].texture, atlas.page());
  EXPECT_EQ(l.batches()[0].vertexCount, 18u);
  EXPECT_EQ(l.batches()[1].texture, big);
  EXPECT_EQ(l.batches()[2].texture, icon);
  glm::vec2 o, e;
  // Asking again gives the place the list already used, from which the expected uvs follow: 0.25
  // of 16 and 0.5 of 8 put the first corner 4 texels in and 4 down.
  ASSERT_TRUE(atlas.locate(icon, o, e));
  const auto& v = l.vertices();
  EXPECT_EQ(v[0].uv, atlas.whiteUv());
  EXPECT_EQ(v[6].uv, o + glm::vec2(0.25f, 0.5f) * e);  // the icon's top left
  EXPECT_EQ(v[8].uv, o + e);                           // its bottom right
  EXPECT_EQ(v[12].uv, atlas.whiteUv());
  EXPECT_EQ(v[18].uv, glm::vec2(0, 0)) << "the large image keeps its uvs";
}

using UiImageAtlasScreen = render_test::GlFixture;

TEST_F(UiImageAtlasScreen, ImagesDrawTheSamePixelsFromThePageInOneBatch) {
  addCamera({0, 0, -5}, {0, 0, 0}, {0.2f, 0.3f, 0.4f, 1});
  auto small = noiseTexture(7, 5, 21), shrunk = noiseTexture(64, 48, 22), part = noiseTexture(9, 9, 23);
  auto& ui = eng::UiDrawList::of(engine);
  ui.setBuilder([&](eng::UiDrawList& l) {
    // Fractional positions and sizes make samples fall between texels, where a wrong border would
    // bleed into the edges.
    l.addRect({3.3f, 3.6f, 70, 50}, {255, 255, 255, 255}, small);  // magnified: the edges filter
    l.addRect({80, 5, 21.5f, 17}, {255, 200, 255, 230}, shrunk);   // shrunk
    l.addRect({10, 60, 50, 41}, {255, 255, 255, 255}, part, {0.25f, 0.1f}, {0.9f, 0.8f});
    l.addRect({90, 50, 40, 30}, {40, 220, 90, 160});  // plain colour over them
    l.addRect({100, 70, 30, 30}, {255, 255, 255, 200}, small, {0, 0}, {1, 1}, eng::UiRect{95, 75, 20, 40});
  });
  renderer->setUiImageAtlas(false);
  frame();
  // Copied, as are the batch counts below, because the next frame replaces both.
  const std::vector<std::uint8_t> own = pixels;
  const int ownBatches = renderer->stats().uiBatches;
  renderer->setUiImageAtlas(true);
  frame();
  EXPECT_EQ(ownBatches, 5);
  EXPECT_EQ(renderer->stats().uiBatches, 2) << "one batch, and one for the clipped image";
  ASSERT_EQ(pixels.size(), own.size());
  int differing = 0, worst = 0;
  for (std::size_t i = 0; i < own.size(); ++i) {
    const int d = std::abs(static_cast<int>(pixels[i]) - static_cast<int>(own[i]));
    // worst is the largest difference in one colour channel; differing counts the channels that
    // differ at all, and must stay under one in 200, so 64000 bytes allow at most 319.
    worst = std::max(worst, d);
    differing += d != 0;
  }
  EXPECT_LE(worst, 1) << "a filtering weight may round the other way, no more";
  EXPECT_LT(differing, static_cast<int>(own.size() / 200));
}

}  // namespace
