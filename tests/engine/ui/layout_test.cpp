// Rectangle layout: anchors, pivots and margins against a parent, canvas scaling
// rules, scaling a subtree about its pivot, the portrait alternative and flows.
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

eng::UiRect rectOf(eng::SceneObject* o) { return o->getComponent<eng::UiLayout>()->screenRect(); }

// One element, a landscape place top right and a portrait place bottom centre: the
// screen's shape picks the place, every pass (a turned window reflows at once).
TEST_F(UiFixture, APortraitLayoutReplacesTheAnchorsOnlyWhileTheScreenIsTall) {
  auto* canvas = makeCanvas({1920, 1080}, 0.0f);
  auto* b = box(&canvas->object(), {1, 0}, {1, 0}, {0, 0}, {200, 100});  // pivot in the corner too
  auto* tall = b->addComponent<eng::UiPortraitLayout>();
  tall->anchorMin = tall->anchorMax = {0.5f, 1.0f};
  tall->pivot = {0.5f, 1.0f};
  tall->position = {0, -40};
  tall->size = {400, 120};
  struct Case {
    glm::vec2 screen;
    bool portraitEnabled;
  };
  const Case cases[] = {
      {{1920, 1080}, true},   // wide: the landscape anchors
      {{1080, 1920}, true},   // tall: bottom centre
      {{1080, 1920}, false},  // tall, but the alternative is off
      {{1000, 1000}, true},   // square counts as wide
  };
  for (const Case& c : cases) {
    ui->setScreenSize(c.screen);
    tall->setEnabled(c.portraitEnabled);
    drawn();
    const float s = c.screen.x / 1920.0f;  // the canvas follows the width
    const eng::UiRect r = rectOf(b);
    const bool usesPortrait = c.portraitEnabled && c.screen.y > c.screen.x;
    const std::string at = std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y);
    if (usesPortrait) {
      EXPECT_NEAR(r.width, 400 * s, 1e-3) << at;
      EXPECT_NEAR(r.height, 120 * s, 1e-3) << at;
      EXPECT_NEAR(r.x, (c.screen.x - 400 * s) / 2, 1e-3) << at;
      EXPECT_NEAR(r.y + r.height, c.screen.y - 40 * s, 1e-3) << at;
    } else {
      EXPECT_NEAR(r.width, 200 * s, 1e-3) << at;
      EXPECT_NEAR(r.height, 100 * s, 1e-3) << at;
      EXPECT_NEAR(r.x + r.width, c.screen.x, 1e-3) << at << ": in the top right corner";
      EXPECT_NEAR(r.y, 0, 1e-3) << at;
    }
  }
}

// Pure arrangement: greedy rows, each row centred, the block centred, hidden sizes
// simply absent from the list.
TEST(UiFlowRects, RowsWrapAtTheWidthAndEveryRowIsCentred) {
  const eng::UiRect area{0, 0, 1000, 400};
  struct Case {
    const char* name;
    std::vector<glm::vec2> sizes;
    int maxPerRow;
    std::vector<eng::UiRect> expected;
  };
  const Case cases[] = {
      {"one row, centred",
       {{200, 100}, {200, 100}, {200, 100}},
       0,
       {{160, 150, 200, 100}, {400, 150, 200, 100}, {640, 150, 200, 100}}},
      // 4 x 200 + 3 x 40 = 920 fits; a fifth would need 1160.
      {"wraps the fifth",
       {{200, 100}, {200, 100}, {200, 100}, {200, 100}, {200, 100}},
       0,
       {{40, 80, 200, 100},
        {280, 80, 200, 100},
        {520, 80, 200, 100},
        {760, 80, 200, 100},
        {400, 220, 200, 100}}},
      {"at most two a row",
       {{200, 100}, {200, 100}, {200, 100}},
       2,
       {{280, 80, 200, 100}, {520, 80, 200, 100}, {400, 220, 200, 100}}},
      {"a shorter one sits in the middle of its row",
       {{200, 100}, {100, 50}},
       0,
       {{330, 150, 200, 100}, {570, 175, 100, 50}}},
      {"wider than the area: a row of its own",
       {{1200, 100}, {200, 100}},
       0,
       {{-100, 80, 1200, 100}, {400, 220, 200, 100}}},
      {"nothing", {}, 0, {}},
  };
  for (const Case& c : cases) {
    const auto got = eng::flowRects(area, c.sizes, {40, 40}, c.maxPerRow);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_FLOAT_EQ(got[i].x, c.expected[i].x) << c.name << " #" << i;
      EXPECT_FLOAT_EQ(got[i].y, c.expected[i].y) << c.name << " #" << i;
      EXPECT_FLOAT_EQ(got[i].width, c.expected[i].width) << c.name << " #" << i;
      EXPECT_FLOAT_EQ(got[i].height, c.expected[i].height) << c.name << " #" << i;
    }
  }
}

// In a scene: a hidden button takes no room, so the others close up evenly, and a
// child without a layout is left where it was.
TEST_F(UiFixture, AFlowClosesUpOverAHiddenChildAndKeepsEvenGaps) {
  auto* canvas = makeCanvas();
  auto* row = box(&canvas->object(), {0.5f, 1}, {0.5f, 1}, {0, -100}, {1000, 120});
  row->addComponent<eng::UiFlow>()->spacing = {50, 20};
  std::vector<eng::SceneObject*> pills;
  for (int i = 0; i < 4; ++i)
    pills.push_back(box(row, {0, 0}, {0, 0}, {999, 999}, {200, 100}, "pill" + std::to_string(i)));
  pills[1]->setActive(false);
  drawn();
  // Three of 200 with gaps of 50: 700 wide, centred in 460..1460 of the screen.
  const float xs[] = {610, 0, 860, 1110};
  for (int i : {0, 2, 3}) {
    const eng::UiRect r = rectOf(pills[static_cast<std::size_t>(i)]);
    EXPECT_FLOAT_EQ(r.x, xs[i]) << i;
    EXPECT_FLOAT_EQ(r.width, 200) << i;
    EXPECT_FLOAT_EQ(r.y, 1080 - 100 - 60 - 50) << i;  // the row's centre minus half a pill
  }
  pills[1]->setActive(true);
  drawn();
  EXPECT_FLOAT_EQ(rectOf(pills[0]).x, 460 + (1000 - 950) / 2.0f) << "four fit: 950 wide";
}

}  // namespace
