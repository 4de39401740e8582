// Rectangle layout: anchors, pivots and margins against a parent, canvas scaling
// rules, and scaling a subtree about its pivot.
#include <gtest/gtest.h>

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_layout.hpp"
#include "ui_fixture.hpp"

namespace {

struct AnchorCase {
  const char* name;
  glm::vec2 anchorMin, anchorMax, pivot, position, size;
  eng::UiRect expected;
};
void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

class Anchors : public ::testing::TestWithParam<AnchorCase> {};

// Parent rectangle: x 100..500, y 50..250 (400 x 200).
TEST_P(Anchors, ResolveAgainstTheParentRectangle) {
  const AnchorCase& c = GetParam();
  eng::UiLayout l;
  l.anchorMin = c.anchorMin;
  l.anchorMax = c.anchorMax;
  l.pivot = c.pivot;
  l.position = c.position;
  l.size = c.size;
  const eng::UiRect r = l.resolve({100, 50, 400, 200});
  EXPECT_FLOAT_EQ(r.x, c.expected.x);
  EXPECT_FLOAT_EQ(r.y, c.expected.y);
  EXPECT_FLOAT_EQ(r.width, c.expected.width);
  EXPECT_FLOAT_EQ(r.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Anchors,
    ::testing::Values(
        AnchorCase{"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
        AnchorCase{
            "centre_offset", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, -20}, {100, 40}, {260, 110, 100, 40}},
        AnchorCase{"top_left_pivot_top_left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {100, 40}, {105, 55, 100, 40}},
        AnchorCase{"bottom_right_pivot_bottom_right",
                   {1, 1},
                   {1, 1},
                   {1, 1},
                   {-5, -5},
                   {100, 40},
                   {395, 205, 100, 40}},
        AnchorCase{
            "top_left_anchor_centre_pivot", {0, 0}, {0, 0}, {.5f, .5f}, {0, 0}, {100, 40}, {50, 30, 100, 40}},
        AnchorCase{"stretch_full", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 50, 400, 200}},
        AnchorCase{
            "stretch_with_margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}, {110, 55, 380, 190}},
        AnchorCase{"stretch_width_top_bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 30}, {100, 50, 400, 30}},
        AnchorCase{"stretch_height_right_bar", {1, 0}, {1, 1}, {1, .5f}, {0, 0}, {60, 0}, {440, 50, 60, 200}},
        AnchorCase{"half_span_shifted", {.5f, 0}, {1, 1}, {0, 0}, {10, 0}, {0, 0}, {310, 50, 200, 200}},
        AnchorCase{"margin_larger_than_parent_collapses",
                   {0, 0},
                   {1, 1},
                   {.5f, .5f},
                   {0, 0},
                   {-500, 0},
                   {300, 50, 0, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScaleCase {
  glm::vec2 screen;
  float match;
  float expected;
};

TEST(CanvasScale, FollowsWidthHeightOrTheirLogBlend) {
  const ScaleCase cases[] = {
      {{1920, 1080}, 0.0f, 1.0f},
      {{1280, 720}, 0.0f, 2.0f / 3.0f},
      {{1280, 720}, 1.0f, 2.0f / 3.0f},
      {{720, 1280}, 0.0f, 0.375f},
      {{720, 1280}, 1.0f, 1280.0f / 1080.0f},
      {{3840, 1080}, 0.5f, 1.41421356f},       // twice as wide, equally high: sqrt(2)
      {{720, 1280}, 2.0f, 1280.0f / 1080.0f},  // match clamped to 1
  };
  for (const auto& c : cases)
    EXPECT_NEAR(eng::canvasScale(c.screen, {1920, 1080}, c.match), c.expected, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  EXPECT_EQ(eng::canvasScale({0, 720}, {1920, 1080}, 0), 0.0f);  // no screen: nothing drawn
  EXPECT_EQ(eng::canvasScale({1280, 720}, {0, 0}, 0), 1.0f);     // no reference: pixels
}

using ui_test::UiFixture;

TEST_F(UiFixture, NestedRectanglesResolveInScreenPixelsAfterScaling) {
  ui->setScreenSize({960, 540});  // half the reference
  auto* canvas = makeCanvas();
  auto* panel = box(&canvas->object(), {1, 0}, {1, 0}, {0, 20}, {400, 300});  // top-right corner
  auto* child = box(panel, {0, 1}, {0, 1}, {10, -10}, {100, 50});             // panel's bottom left
  child->addComponent<eng::Image>();
  drawn();
  const eng::UiRect p = panel->getComponent<eng::UiLayout>()->screenRect();
  // Reference: panel x 1520..1920, y 20..320; child x 1530..1630, y 260..310.
  EXPECT_FLOAT_EQ(p.x, 760);
  EXPECT_FLOAT_EQ(p.y, 10);
  EXPECT_FLOAT_EQ(p.width, 200);
  EXPECT_FLOAT_EQ(p.height, 150);
  const eng::UiRect c = child->getComponent<eng::UiLayout>()->screenRect();
  EXPECT_FLOAT_EQ(c.x, 765);
  EXPECT_FLOAT_EQ(c.y, 130);
  EXPECT_FLOAT_EQ(c.width, 50);
  EXPECT_FLOAT_EQ(c.height, 25);
}

TEST_F(UiFixture, ObjectScaleShrinksTheSubtreeAboutThePivot) {
  auto* canvas = makeCanvas();
  auto* panel = box(&canvas->object(), {.5f, .5f}, {0, 0}, {0, 0}, {400, 200});  // pivot top left at centre
  auto* child = box(panel, {1, 1}, {1, 1}, {0, 0}, {100, 100});  // the panel's bottom-right corner
  panel->transform().localScale = {0.5f, 0.5f, 1.0f};
  drawn();
  const eng::UiRect p = panel->getComponent<eng::UiLayout>()->screenRect();
  EXPECT_FLOAT_EQ(p.x, 960);
  EXPECT_FLOAT_EQ(p.y, 540);
  EXPECT_FLOAT_EQ(p.width, 200);
  EXPECT_FLOAT_EQ(p.height, 100);
  const eng::UiRect c = child->getComponent<eng::UiLayout>()->screenRect();
  EXPECT_FLOAT_EQ(c.x, 960 + 200 - 50);
  EXPECT_FLOAT_EQ(c.y, 540 + 100 - 50);
  EXPECT_FLOAT_EQ(c.width, 50);
}

}  // namespace
