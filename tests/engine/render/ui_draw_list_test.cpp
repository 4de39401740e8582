// UiDrawList: triangles batched by texture and clip in submission order,
// incomplete triangles dropped, rebuilt from its builder by the null renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace {

TEST(UiDrawList, ConsecutiveTrianglesShareABatchUntilTextureOrClipChanges) {
  eng::UiDrawList l;
  const std::uint8_t px[4] = {255, 255, 255, 255};
  auto tex = eng::Texture::fromRgba(1, 1, px);
  l.addRect({0, 0, 10, 10}, {255, 0, 0, 255});
  l.addRect({10, 0, 10, 10}, {0, 255, 0, 255});           // same: joins
  l.addRect({0, 10, 10, 10}, {255, 255, 255, 255}, tex);  // texture: new batch
  l.addRect({0, 20, 10, 10}, {255, 255, 255, 255}, tex, {0, 0}, {1, 1},
            eng::UiRect{0, 0, 5, 5});  // clip: new
  l.addRect({0, 30, 10, 10}, {255, 255, 255, 255}, tex, {0, 0}, {1, 1}, eng::UiRect{0, 0, 5, 5});  // joins
  l.addRect({0, 40, 10, 10}, {255, 255, 255, 255});  // back to none: new
  ASSERT_EQ(l.batches().size(), 4u);
  const std::uint32_t counts[] = {12, 6, 12, 6};
  std::uint32_t first = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(l.batches()[i].vertexCount, counts[i]) << i;
    EXPECT_EQ(l.batches()[i].firstVertex, first) << i;
    first += counts[i];
  }
  EXPECT_EQ(l.vertices().size(), 36u);
  // Submission order is kept: the second rect's first vertex follows the first's.
  EXPECT_EQ(l.vertices()[6].colour, glm::u8vec4(0, 255, 0, 255));
  EXPECT_EQ(l.vertices()[6].position, glm::vec2(10, 0));
}

// Labels over buttons: with joinAcross the labels share a batch, the buttons another.
TEST(UiDrawList, JoiningAcrossPutsTrianglesInAnEarlierBatchOnlyWhenNothingBetweenOverlapsThem) {
  const std::uint8_t px[4] = {255, 255, 255, 255};
  auto button = eng::Texture::fromRgba(1, 1, px), glyphs = eng::Texture::fromRgba(1, 1, px);
  struct Case {
    const char* what;
    bool join;
    std::vector<std::uint32_t> counts;
  };
  const Case cases[] = {
      {"without joining: one batch per change", false, {6, 6, 6, 6, 6, 6}},
      {"with joining: both buttons, both labels, the plain rectangle, the label over it",
       true,
       {12, 12, 6, 6}},
  };
  for (const auto& c : cases) {
    eng::UiDrawList l;
    l.setJoinAcross(c.join);
    l.addRect({0, 0, 100, 40}, {255, 255, 255, 255}, button);
    l.addRect({10, 10, 80, 20}, {1, 0, 0, 255}, glyphs);        // over the first button
    l.addRect({0, 50, 100, 40}, {255, 255, 255, 255}, button);  // overlaps no label: joins the first
    l.addRect({10, 60, 80, 20}, {2, 0, 0, 255}, glyphs);  // over the second button: joins the first label
    l.addRect({0, 55, 100, 40}, {255, 255, 255, 255});    // untextured, over the second label
    l.addRect({5, 65, 20, 20}, {3, 0, 0, 255}, glyphs);   // over that: may not move before it
    std::vector<std::uint32_t> counts;
    std::uint32_t first = 0;
    for (const auto& b : l.batches()) {
      counts.push_back(b.vertexCount);
      EXPECT_EQ(b.firstVertex, first) << c.what << ": batches stay contiguous, in order";
      first += b.vertexCount;
    }
    EXPECT_EQ(counts, c.counts) << c.what;
  }
}

// Random rectangles of three looks: whatever the joins, every rectangle is still
// drawn after each earlier one it overlaps.
TEST(UiDrawList, JoiningAcrossKeepsWhatIsDrawnOverWhat) {
  const std::uint8_t px[4] = {255, 255, 255, 255};
  const std::shared_ptr<eng::Texture> looks[] = {nullptr, eng::Texture::fromRgba(1, 1, px),
                                                 eng::Texture::fromRgba(1, 1, px)};
  std::uint32_t seed = 7;
  const auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  for (int round = 0; round < 20; ++round) {
    eng::UiDrawList plain, joined;
    joined.setJoinAcross(true);
    std::vector<eng::UiRect> rects;
    for (int i = 0; i < 60; ++i) {
      const eng::UiRect r{static_cast<float>(next(900)), static_cast<float>(next(500)),
                          static_cast<float>(20 + next(120)), static_cast<float>(10 + next(60))};
      const auto& tex = looks[next(3)];
      // The colour names the rectangle.
      const glm::u8vec4 tag(static_cast<std::uint8_t>(i), 0, 0, 255);
      plain.addRect(r, tag, tex);
      joined.addRect(r, tag, tex);
      rects.push_back(r);
    }
    ASSERT_EQ(joined.vertices().size(), plain.vertices().size());
    EXPECT_LT(joined.batches().size(), plain.batches().size()) << "round " << round;
    // Draw order is vertex order (batches are drawn first to last, each in order).
    std::vector<std::size_t> drawnAt(rects.size());
    for (std::size_t v = 0; v < joined.vertices().size(); v += 6) drawnAt[joined.vertices()[v].colour.r] = v;
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const auto& a = rects[i];
        const auto& b = rects[j];
        const bool overlap =
            a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
        if (overlap) {
          EXPECT_LT(drawnAt[i], drawnAt[j]) << "round " << round << ": " << j << " over " << i;
        }
      }
    // Each batch's vertices all have its look.
    for (const auto& b : joined.batches())
      for (std::uint32_t v = b.firstVertex; v < b.firstVertex + b.vertexCount; v += 6) {
        const std::size_t id = joined.vertices()[v].colour.r;
        const auto& pb = plain.batches();
        const auto in = std::find_if(pb.begin(), pb.end(), [&](const auto& p) {
          return id * 6 >= p.firstVertex && id * 6 < p.firstVertex + p.vertexCount;
        });
        ASSERT_NE(in, pb.end());
        EXPECT_EQ(in->texture, b.texture);
      }
  }
}

TEST(UiDrawList, TheEnginesListJoinsAcross) {
  eng::Engine engine;
  EXPECT_TRUE(eng::UiDrawList::of(engine).joinAcross());
  EXPECT_FALSE(eng::UiDrawList().joinAcross());
}

TEST(UiDrawList, DropsIncompleteTrianglesAndRebuildsFromItsBuilder) {
  eng::UiDrawList l;
  std::vector<eng::UiVertex> v(7);
  l.addTriangles(v);
  EXPECT_EQ(l.vertices().size(), 6u);
  l.rebuild();  // no builder: what was submitted stays
  EXPECT_EQ(l.vertices().size(), 6u);
  int calls = 0;
  l.setBuilder([&](eng::UiDrawList& list) {
    ++calls;
    list.addRect({0, 0, 1, 1}, {255, 255, 255, 255});
  });
  l.rebuild();
  l.rebuild();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(l.vertices().size(), 6u) << "cleared before each build";
}

TEST(UiDrawList, TheNullRendererBuildsItEveryFrame) {
  eng::Engine engine;
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>());
  int builds = 0;
  eng::UiDrawList::of(engine).setBuilder([&](eng::UiDrawList&) { ++builds; });
  for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60.0);
  EXPECT_EQ(builds, 3);
  // Installing again replaces the renderer without a second Render hook.
  eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>());
  engine.frame(1.0 / 60.0);
  EXPECT_EQ(builds, 4);
}

}  // namespace
