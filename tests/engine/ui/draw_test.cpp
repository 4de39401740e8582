// The draw list the UI hands to the renderer: what is drawn, in which order, with
// which colours, and buffers that stop growing once the UI is steady.
#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/raw_image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_group.hpp"
#include "ui_fixture.hpp"

namespace {

using ui_test::UiFixture;

// Centres a box of the given size on its parent and gives it a plain coloured Image. The Image is
// returned so that a test can go on to disable it, change its fill or use its object as the parent
// of another box.
eng::Image* colourBox(UiFixture& f, eng::SceneObject* parent, glm::vec4 colour, glm::vec2 size = {100, 100}) {
  auto* img = f.box(parent, {.5f, .5f}, {.5f, .5f}, {0, 0}, size)->addComponent<eng::Image>();
  img->color = colour;
  return img;
}

// The front canvas is created first on purpose: drawing in creation order would put blue first and
// fail. Each box is one quad of 6 vertices, so three boxes give 18, and indices 0, 6 and 12 are
// the first vertex of each quad in draw order.
TEST_F(UiFixture, CanvasesDrawBySortOrderAndChildrenAfterParents) {
  auto* front = makeCanvas({1920, 1080}, 0, 10);
  auto* back = makeCanvas({1920, 1080}, 0, 0);
  colourBox(*this, &front->object(), {0, 0, 1, 1});
  auto* parent = colourBox(*this, &back->object(), {1, 0, 0, 1}, {400, 400});
  colourBox(*this, &parent->object(), {0, 1, 0, 1});
  const auto& v = drawn().vertices();
  ASSERT_EQ(v.size(), 18u);
  EXPECT_EQ(v[0].colour, glm::u8vec4(255, 0, 0, 255));   // back canvas, parent
  EXPECT_EQ(v[6].colour, glm::u8vec4(0, 255, 0, 255));   // its child
  EXPECT_EQ(v[12].colour, glm::u8vec4(0, 0, 255, 255));  // front canvas last
}

TEST_F(UiFixture, HiddenPanelsAndDisabledGraphicsDrawNothing) {
  auto* canvas = makeCanvas();
  auto* panel = fill(&canvas->object(), "panel");
  colourBox(*this, panel, {1, 1, 1, 1});
  auto* other = colourBox(*this, &canvas->object(), {1, 1, 1, 1});
  EXPECT_EQ(drawn().vertices().size(), 12u);
  panel->setActive(false);
  EXPECT_EQ(drawn().vertices().size(), 6u);
  other->setEnabled(false);
  EXPECT_TRUE(drawn().empty());
  // The canvas goes off before the panel and the image come back on, so the empty list at the end
  // can only be due to the canvas.
  canvas->setEnabled(false);
  panel->setActive(true);
  other->setEnabled(true);
  EXPECT_TRUE(drawn().empty());
}

TEST_F(UiFixture, GroupAlphaMultipliesDownTheSubtree) {
  auto* canvas = makeCanvas();
  auto* outer = fill(&canvas->object(), "outer");
  outer->addComponent<eng::UiGroup>()->alpha = 0.5f;
  colourBox(*this, outer, {1, 1, 1, 1});
  auto* inner = fill(outer, "inner");
  inner->addComponent<eng::UiGroup>()->alpha = 0.5f;
  colourBox(*this, inner, {1, 1, 1, 0.8f});
  const auto& v = drawn().vertices();
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[0].colour.a, 128);  // 0.5
  EXPECT_EQ(v[6].colour.a, 51);   // 0.5 * 0.5 * 0.8
  // At zero alpha the subtree must add no vertices at all, rather than invisible ones.
  outer->getComponent<eng::UiGroup>()->alpha = 0.0f;
  EXPECT_TRUE(drawn().empty());
}

TEST_F(UiFixture, RawImageShowsItsUvRectAndNothingWithoutATexture) {
  auto* canvas = makeCanvas();
  auto* raw =
      box(&canvas->object(), {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100})->addComponent<eng::RawImage>();
  EXPECT_TRUE(drawn().empty());
  const std::vector<std::uint8_t> px(4 * 4 * 4, 255);
  raw->texture = eng::Texture::fromRgba(4, 4, px.data());
  // The rectangle starts at v = 1 and has height -1, so v runs from 1 at the top edge down to 0 at
  // the bottom.
  raw->uvRect = {0.0f, 1.0f, 1.0f, -1.0f};  // upside down
  const auto& list = drawn();
  ASSERT_EQ(list.batches().size(), 1u);
  EXPECT_EQ(list.batches()[0].texture, raw->texture);
  // No expected uv is -1, so the check also fails if no vertex lies at the corner. A 200x100 box
  // centred on (960, 540) has its top left at (860, 490).
  glm::vec2 topLeftUv{-1};
  for (const auto& v : list.vertices())
    if (v.position == glm::vec2(860, 490)) topLeftUv = v.uv;
  EXPECT_EQ(topLeftUv, glm::vec2(0, 1));
}

TEST_F(UiFixture, FilledImageDrawsOnlyItsAmount) {
  auto* canvas = makeCanvas();
  auto* img = colourBox(*this, &canvas->object(), {1, 1, 1, 1}, {300, 100});
  img->type = eng::ImageType::Filled;
  img->fillMethod = eng::FillMethod::Horizontal;
  // The 300 wide box spans x 810 to 1110, so a third of it filled from the left ends at 910.
  img->fillAmount = 1.0f / 3.0f;
  const auto& v = drawn().vertices();
  ASSERT_EQ(v.size(), 6u);
  float right = 0;
  for (const auto& x : v) right = std::max(right, x.position.x);
  EXPECT_FLOAT_EQ(right, 810 + 100);
  img->fillAmount = 0;
  EXPECT_TRUE(drawn().empty());
}

TEST_F(UiFixture, SteadyUiReusesTheDrawListStorage) {
  auto* canvas = makeCanvas();
  for (int i = 0; i < 20; ++i) colourBox(*this, &canvas->object(), {1, 1, 1, 1});
  auto* t = box(&canvas->object(), {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 100})->addComponent<eng::Text>();
  t->text = "Coins: 120";
  auto& list = eng::UiDrawList::of(engine);
  list.rebuild();  // the renderer's call each frame
  // Taken after the first rebuild, when the buffer has its full size. A later reallocation would
  // show as a different pointer even if the count stayed the same.
  const auto* data = list.vertices().data();
  const std::size_t count = list.vertices().size();
  for (int frame = 0; frame < 5; ++frame) list.rebuild();
  EXPECT_EQ(list.vertices().size(), count);
  EXPECT_EQ(list.vertices().data(), data);
  // The text was rendered once for all six rebuilds, since its string did not change.
  EXPECT_EQ(t->renderCount(), 1);
}

TEST_F(UiFixture, ClippingParentCutsItsSubtreeForDrawingAndForThePointer) {
  auto* canvas = makeCanvas();
  // A 400x200 viewport centred on the screen: x 760..1160, y 440..640.
  auto* view = box(&canvas->object(), {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 200}, "view");
  view->getComponent<eng::UiLayout>()->clipChildren = true;
  // A button hanging out of the viewport's right edge: x 1060..1260.
  auto* o = box(view, {1, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, "button");
  o->addComponent<eng::Image>();
  auto* button = o->addComponent<eng::Button>();
  int clicks = 0;
  button->onClick.add([&] { ++clicks; });

  const auto& list = drawn();
  ASSERT_EQ(list.batches().size(), 1u);
  ASSERT_TRUE(list.batches()[0].clip.has_value());
  EXPECT_FLOAT_EQ(list.batches()[0].clip->x, 760);
  EXPECT_FLOAT_EQ(list.batches()[0].clip->width, 400);

  // The two taps differ only in x: 1200 and 1100 are both within the button's 1060..1260, but only
  // 1100 is also inside the viewport, which ends at 1160.
  tap({1200, 540});  // on the button, but outside the viewport
  EXPECT_EQ(clicks, 0);
  tap({1100, 540});
  EXPECT_EQ(clicks, 1);

  // Moved along with its viewport, the button is no longer where it was.
  view->getComponent<eng::UiLayout>()->position = {-600, 0};
  // The viewport now covers x 160..560 and the button, still centred on its right edge, 460..660.
  // The old spot misses, and 500 lies in both.
  tap({1100, 540});
  EXPECT_EQ(clicks, 1);
  tap({500, 540});
  EXPECT_EQ(clicks, 2);
}

TEST(UiWithRenderer, HeadlessFramesDrawTheUiAtTheRenderersScreenSize) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene("Ui", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("Ui"));
  eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>(glm::ivec2{960, 540}));
  auto* canvasObject = engine.createObject("Canvas");
  canvasObject->addComponent<eng::Canvas>();  // 1920x1080 reference: scale 0.5
  auto* o = engine.createObject("Panel");
  o->setParent(canvasObject, false);
  o->addComponent<eng::UiLayout>()->stretchToParent();
  o->addComponent<eng::Image>();
  engine.frame(1.0 / 60.0);
  // The list is held by reference, so the loop after the second frame reads the rebuilt vertices.
  // The panel fills the canvas, so its largest vertex position equals the screen size.
  const auto& list = eng::UiDrawList::of(engine);
  ASSERT_EQ(list.vertices().size(), 6u);
  glm::vec2 hi{0};
  for (const auto& v : list.vertices()) hi = glm::max(hi, v.position);
  EXPECT_EQ(hi, glm::vec2(960, 540));

  engine.service<eng::Renderer>()->setScreenSize({540, 960});  // turned to portrait
  engine.frame(1.0 / 60.0);
  // Without this reset the maximum would keep x = 960 from the landscape frame.
  hi = glm::vec2(0);
  for (const auto& v : list.vertices()) hi = glm::max(hi, v.position);
  EXPECT_EQ(hi, glm::vec2(540, 960));
}

}  // namespace
