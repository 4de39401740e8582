// UiDrawList: triangles batched by texture and clip in submission order,
// incomplete triangles dropped, rebuilt from its builder by the null renderer.
#include <gtest/gtest.h>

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
