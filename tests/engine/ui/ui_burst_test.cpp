// UI confetti: it plays when shown, its pieces leave the two bottom corners inward
// and up, fall and die, and it draws in its place among its siblings.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/image.hpp"
#include "engine/ui/ui_burst.hpp"
#include "ui_fixture.hpp"

namespace {

using ui_test::UiFixture;

struct UiBurstTest : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    canvas = makeCanvas();
    dim = fill(&canvas->object(), "Dim");
    dim->addComponent<eng::Image>()->color = {0, 0, 0, 0.55f};
    confetti = fill(&canvas->object(), "Confetti");
    confetti->setActive(false);
    burst = confetti->addComponent<eng::UiBurst>();
    burst->seed = 11;
    burst->count = 40;
  }
  eng::Canvas* canvas = nullptr;
  eng::SceneObject* dim = nullptr;
  eng::SceneObject* confetti = nullptr;
  eng::UiBurst* burst = nullptr;
};

TEST_F(UiBurstTest, ShowingItFiresBothCannonsInwardAndUpThenThePiecesFallAndDie) {
  EXPECT_FALSE(burst->isPlaying());
  step();
  confetti->setActive(true);
  ASSERT_EQ(burst->pieceCount(), 40u) << "it plays as it is shown";
  step();
  burst->simulate(0.15f);
  // Drawn once: the pieces are in the rectangle's units, left and right of the middle.
  auto& list = eng::UiDrawList::of(engine);
  list.rebuild();
  std::size_t burstVertices = 0;
  int left = 0, right = 0;
  for (const auto& b : list.batches()) {
    if (!b.texture) continue;  // the dimming layer is plain colour
    burstVertices += b.vertexCount;
    for (std::uint32_t i = b.firstVertex; i < b.firstVertex + b.vertexCount; ++i) {
      const glm::vec2 p = list.vertices()[i].position;
      EXPECT_LT(p.y, 1080.0f) << "risen from the bottom edge";
      (p.x < 960.0f ? left : right) += 1;
    }
  }
  EXPECT_EQ(burstVertices, 6u * burst->pieceCount()) << "two triangles a piece";
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  burst->simulate(burst->lifeSeconds * 1.3f);
  EXPECT_FALSE(burst->isPlaying()) << "every piece dies within its longest life";
}

TEST_F(UiBurstTest, ItDrawsAfterTheDimmingLayerThatComesBeforeIt) {
  confetti->setActive(true);
  step();
  auto& list = eng::UiDrawList::of(engine);
  list.rebuild();
  const auto& batches = list.batches();
  const auto dimBatch =
      std::find_if(batches.begin(), batches.end(), [](const auto& b) { return !b.texture; });
  const auto confettiBatch =
      std::find_if(batches.begin(), batches.end(), [](const auto& b) { return b.texture; });
  ASSERT_NE(dimBatch, batches.end());
  ASSERT_NE(confettiBatch, batches.end());
  EXPECT_LT(dimBatch - batches.begin(), confettiBatch - batches.begin()) << "in front of the dim";
}

}  // namespace
