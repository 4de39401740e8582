// Pointer routing: hits through canvas scaling, hidden panels, consumption of the
// pointer, button handlers, slider drags, groups and canvas order.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_group.hpp"
#include "ui_fixture.hpp"

namespace {

using ui_test::UiFixture;

// Handlers are registered as an object address plus a member function, so two instances on one
// button count separately and either can be removed by naming the same pair.
struct Clicks {
  int count = 0;
  void onClick() { ++count; }
};

// A game component that records the pointer presses and releases it is left with.
class GameReader : public eng::Component {
 public:
  // These count frames in which an edge was seen, so each rises by at most one per frame.
  int downs = 0, ups = 0;

 protected:
  // This polls the input service as game code would. A press or release that the UI has consumed
  // reads false here, so an unchanged count is how the tests see consumption.
  void onFrame() override {
    auto* in = engine().service<eng::Input>();
    downs += in->pointerButtonDown(0) ? 1 : 0;
    ups += in->pointerButtonUp(0) ? 1 : 0;
  }
};

// The Image is the graphic the pointer can hit and the tints can colour, and the Button on the
// same object supplies the click handling.
eng::Button* makeButton(eng::SceneObject* o) {
  o->addComponent<eng::Image>();
  return o->addComponent<eng::Button>();
}

// ---- hits through canvas scaling ------------------------------------------------

struct ScaledHitCase {
  // Also used as the test's name suffix, where gtest accepts just letters, digits and underscores,
  // and needs every name in the suite to be unique.
  const char* name;
  glm::vec2 screen;
  float match;
  glm::vec2 anchor;    // anchors and pivot of the button
  // Measured from the anchor with y growing downwards, so {-40, -40} at the bottom-right corner
  // moves the button left and up, into the canvas.
  glm::vec2 position;  // reference units
  glm::vec2 size;
  // The values are rounded to two decimals. The probes stay 1.5 pixels away from every edge, so
  // the rounding can't turn a hit into a miss.
  float left, top, right, bottom;  // expected screen pixels
};
// gtest finds this overload through the argument's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const ScaledHitCase& c, std::ostream* os) { *os << c.name; }

// UiFixture is already a gtest fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class ScaledHit : public UiFixture, public ::testing::WithParamInterface<ScaledHitCase> {};

TEST_P(ScaledHit, ButtonIsHitExactlyInsideItsScaledRectangle) {
  const ScaledHitCase& c = GetParam();
  ui->setScreenSize(c.screen);
  auto* canvas = makeCanvas({1920, 1080}, c.match);
  // The same value serves as anchor and pivot, which pins a corner of the button to the matching
  // corner of the canvas. For portrait_height the canvas is 607.5 units wide, so the right edge is
  // 607.5 - 40 = 567.5 units, and times 1280/1080 that is 672.59 pixels.
  auto* button = makeButton(box(&canvas->object(), c.anchor, c.anchor, c.position, c.size));
  Clicks clicks;
  button->onClick.add(&clicks, &Clicks::onClick);

  // The centre comes from the expected pixel edges rather than from the layout, so a wrong scale
  // or anchor in the engine makes the tap miss.
  const glm::vec2 centre{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
  tap(centre);
  EXPECT_EQ(clicks.count, 1) << "centre " << centre.x << "," << centre.y;
  // Just outside each edge: no click.
  for (glm::vec2 p : {glm::vec2{c.left - 1.5f, centre.y}, glm::vec2{c.right + 1.5f, centre.y},
                      glm::vec2{centre.x, c.top - 1.5f}, glm::vec2{centre.x, c.bottom + 1.5f}})
    tap(p);
  // The count runs on through the whole test: still one here means that none of the four outside
  // taps clicked.
  EXPECT_EQ(clicks.count, 1);
  // Just inside each corner: clicks.
  for (glm::vec2 p : {glm::vec2{c.left + 1.5f, c.top + 1.5f}, glm::vec2{c.right - 1.5f, c.bottom - 1.5f}})
    tap(p);
  // One click from the centre, plus one each from the top-left and bottom-right probes.
  EXPECT_EQ(clicks.count, 3);
}

// Reference canvas 1920x1080. Bottom-right button: 200x100 units, 40 units from the
// corner, i.e. x 1680..1880, y 940..1040 in reference units. Top-left button: 300x120
// at (100, 50).
INSTANTIATE_TEST_SUITE_P(
    Screens, ScaledHit,
    ::testing::Values(
        // 1280x720: both rules scale by 2/3.
        ScaledHitCase{"landscape_width",
                      {1280, 720},
                      0.0f,
                      {1, 1},
                      {-40, -40},
                      {200, 100},
                      1120,
                      626.67f,
                      1253.33f,
                      693.33f},
        ScaledHitCase{"landscape_height",
                      {1280, 720},
                      1.0f,
                      {1, 1},
                      {-40, -40},
                      {200, 100},
                      1120,
                      626.67f,
                      1253.33f,
                      693.33f},
        // 720x1280 by width: scale 0.375, the canvas is 1920 x 3413.3 units.
        ScaledHitCase{
            "portrait_width", {720, 1280}, 0.0f, {1, 1}, {-40, -40}, {200, 100}, 630, 1227.5f, 705, 1265},
        // 720x1280 by height: scale 1280/1080, the canvas is 607.5 x 1080 units.
        ScaledHitCase{"portrait_height",
                      {720, 1280},
                      1.0f,
                      {1, 1},
                      {-40, -40},
                      {200, 100},
                      435.56f,
                      1114.07f,
                      672.59f,
                      1232.59f},
        ScaledHitCase{"portrait_height_top_left",
                      {720, 1280},
                      1.0f,
                      {0, 0},
                      {100, 50},
                      {300, 120},
                      118.52f,
                      59.26f,
                      474.07f,
                      201.48f},
        ScaledHitCase{"portrait_width_top_left",
                      {720, 1280},
                      0.0f,
                      {0, 0},
                      {100, 50},
                      {300, 120},
                      37.5f,
                      18.75f,
                      150,
                      63.75f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- hidden panels, consumption ---------------------------------------------------

TEST_F(UiFixture, TapOnButtonIsConsumedAndTapElsewhereReachesTheGame) {
  auto* canvas = makeCanvas();
  auto* button = makeButton(box(&canvas->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}));
  Clicks clicks;
  button->onClick.add(&clicks, &Clicks::onClick);
  // The reader lives on an object outside the canvas, so what it counts is what the UI left over.
  auto* game = engine.createObject("game")->addComponent<GameReader>();

  tap({960, 540});
  EXPECT_EQ(clicks.count, 1);
  EXPECT_EQ(game->downs, 0);
  EXPECT_EQ(game->ups, 0);

  // This point is inside the canvas but over no graphic. A canvas alone does not take the pointer.
  tap({100, 100});
  EXPECT_EQ(clicks.count, 1);
  EXPECT_EQ(game->downs, 1);
  EXPECT_EQ(game->ups, 1);
}

TEST_F(UiFixture, FingerTapClicksLikeAMouseAndIsConsumed) {
  auto* canvas = makeCanvas();
  auto* button = makeButton(box(&canvas->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}));
  Clicks clicks;
  button->onClick.add(&clicks, &Clicks::onClick);
  auto* game = engine.createObject("game")->addComponent<GameReader>();
  using T = eng::InputEventType;
  // Down and up are fed in separate frames, and the finger id must match between them. The id
  // itself is arbitrary, and the later taps use new ones.
  input->feed(eng::InputEvent::touch(T::TouchDown, 7, {960, 540}));
  step();
  input->feed(eng::InputEvent::touch(T::TouchUp, 7, {960, 540}));
  step();
  EXPECT_EQ(clicks.count, 1);
  // Neither counter can go down, so a sum of zero proves that both are zero.
  EXPECT_EQ(game->downs + game->ups, 0);

  // A finger taken away by the system gives no click, and the next tap works again.
  input->feed(eng::InputEvent::touch(T::TouchDown, 8, {960, 540}));
  step();
  input->feed(eng::InputEvent::touch(T::TouchCancel, 8, {960, 540}));
  step();
  EXPECT_EQ(clicks.count, 1);
  EXPECT_FALSE(button->isHeld());
  // A different finger id shows that the cancelled touch left nothing held that would block the
  // next one.
  input->feed(eng::InputEvent::touch(T::TouchDown, 9, {960, 540}));
  step();
  input->feed(eng::InputEvent::touch(T::TouchUp, 9, {960, 540}));
  step();
  EXPECT_EQ(clicks.count, 2);
}

TEST_F(UiFixture, NonInteractiveGraphicStillBlocksTheGameUnlessNotARaycastTarget) {
  auto* canvas = makeCanvas();
  // An Image without a Button: it has no click to give, yet it covers x 760..1160, y 340..740 and
  // takes the pointer there.
  auto* image =
      box(&canvas->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400})->addComponent<eng::Image>();
  auto* game = engine.createObject("game")->addComponent<GameReader>();
  tap({960, 540});
  EXPECT_EQ(game->downs, 0);
  image->raycastTarget = false;
  tap({960, 540});
  EXPECT_EQ(game->downs, 1);
  EXPECT_EQ(game->ups, 1);
}

TEST_F(UiFixture, ReleaseOfAGamePressOverAButtonStaysWithTheGame) {
  auto* canvas = makeCanvas();
  auto* button = makeButton(box(&canvas->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}));
  Clicks clicks;
  button->onClick.add(&clicks, &Clicks::onClick);
  auto* game = engine.createObject("game")->addComponent<GameReader>();
  // The press lands on no graphic, so the whole gesture belongs to the game. Where the pointer is
  // at release does not change the owner.
  press({100, 100});
  moveTo({960, 540});
  release({960, 540});
  EXPECT_EQ(clicks.count, 0);
  EXPECT_EQ(game->downs, 1);
  EXPECT_EQ(game->ups, 1);
}

TEST_F(UiFixture, HiddenPanelTakesNoInputAndLetsTheButtonBelowBeHit) {
  auto* canvas = makeCanvas();
  auto* below = makeButton(box(&canvas->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, "below"));
  // Created after the lower button and stretched over the canvas, so as the later sibling it lies
  // on top and receives the pointer first.
  auto* panel = fill(&canvas->object(), "panel");
  panel->addComponent<eng::Image>();  // full-screen backdrop over the button
  auto* onPanel = makeButton(box(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, "onPanel"));
  Clicks belowClicks, panelClicks;
  below->onClick.add(&belowClicks, &Clicks::onClick);
  onPanel->onClick.add(&panelClicks, &Clicks::onClick);
  auto* game = engine.createObject("game")->addComponent<GameReader>();

  tap({960, 540});
  tap({50, 50});  // on the backdrop only
  EXPECT_EQ(panelClicks.count, 1);
  EXPECT_EQ(belowClicks.count, 0);
  EXPECT_EQ(game->downs, 0);

  // Deactivating the panel hides its button too. The centre tap then goes to the lower button,
  // which consumes it, and the tap at (50, 50) is the single press the game sees.
  panel->setActive(false);
  tap({960, 540});
  tap({50, 50});
  EXPECT_EQ(panelClicks.count, 1);
  EXPECT_EQ(belowClicks.count, 1);
  EXPECT_EQ(game->downs, 1);  // the backdrop no longer covers the screen
}

TEST_F(UiFixture, HidingAHeldButtonCancelsItsClick) {
  auto* canvas = makeCanvas();
  auto* panel = fill(&canvas->object(), "panel");
  auto* button = makeButton(box(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}));
  Clicks clicks;
  button->onClick.add(&clicks, &Clicks::onClick);
  press({960, 540});
  EXPECT_TRUE(button->isHeld());
  // Hidden between press and release. The panel is shown again before the checks, so they also
  // prove that reappearing does not revive the old hold.
  panel->setActive(false);
  release({960, 540});
  panel->setActive(true);
  EXPECT_EQ(clicks.count, 0);
  EXPECT_FALSE(button->isHeld());
}

// ---- buttons -----------------------------------------------------------------------

TEST_F(UiFixture, ClickHandlersCanBeRemovedAndAddedAgain) {
  auto* canvas = makeCanvas();
  auto* button = makeButton(box(&canvas->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}));
  Clicks a, b;
  button->onClick.add(&a, &Clicks::onClick);
  button->onClick.add(&b, &Clicks::onClick);
  tap({960, 540});
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(b.count, 1);

  // Removal matches the object as well as the function and returns true when it found the pair.
  // The handler of b shares the function and must stay registered.
  EXPECT_TRUE(button->onClick.remove(&a, &Clicks::onClick));
  tap({960, 540});
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(b.count, 2);

  button->onClick.add(&a, &Clicks::onClick);
  tap({960, 540});
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(b.count, 3);
}

TEST_F(UiFixture, ClickNeedsPressAndReleaseOverTheSameInteractableButton) {
  auto* canvas = makeCanvas();
  auto* left = makeButton(box(&canvas->object(), {0.25f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, "left"));
  auto* right = makeButton(box(&canvas->object(), {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, "right"));
  Clicks l, r;
  left->onClick.add(&l, &Clicks::onClick);
  right->onClick.add(&r, &Clicks::onClick);

  // The anchors put the button centres at 0.25 x 1920 = 480 and 0.75 x 1920 = 1440. Neither button
  // clicks: one saw just the press, the other just the release.
  press({480, 540});  // slide off onto the other button
  moveTo({1440, 540});
  release({1440, 540});
  EXPECT_EQ(l.count + r.count, 0);

  left->interactable = false;
  tap({480, 540});
  EXPECT_EQ(l.count, 0);
  EXPECT_EQ(left->state(), eng::SelectableState::Disabled);
}

TEST_F(UiFixture, PressedButtonTintsItsGraphicWhileHeld) {
  auto* canvas = makeCanvas();
  auto* o = box(&canvas->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  auto* image = o->addComponent<eng::Image>();
  auto* button = o->addComponent<eng::Button>();
  button->tints.pressed = {0.5f, 0.5f, 0.5f, 1.0f};

  press({960, 540});
  EXPECT_EQ(button->state(), eng::SelectableState::Pressed);
  // An ASSERT, because the next line indexes the first vertex and must not run on an empty list.
  ASSERT_FALSE(drawn().vertices().empty());
  // The white image times the pressed tint gives 0.5 x 255 = 127.5, stored as 128. Alpha stays at
  // 255.
  EXPECT_EQ(drawn().vertices()[0].colour, glm::u8vec4(128, 128, 128, 255));
  moveTo({100, 100});  // held but off the button: not shown pressed
  EXPECT_EQ(button->state(), eng::SelectableState::Normal);
  release({100, 100});
  EXPECT_EQ(image->tint(), glm::vec4(1.0f));
}

TEST_F(UiFixture, ClickThatSwitchesTheSceneLeavesTheUiSound) {
  // The new scene builds nothing, so the empty draw list below shows that the old canvas is really
  // gone.
  engine.registerScene("Next", [](eng::Engine&, eng::Scene&) { return true; });
  auto* canvas = makeCanvas();
  auto* button = makeButton(box(&canvas->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}));
  button->onClick.add([&] { engine.loadScene("Next"); });  // canvas and button go at the end of the frame
  press({960, 540});
  // The release is fed by hand and followed by a single step, so the checks look at the state
  // right after the frame in which the handler asked for the switch.
  input->feed(eng::InputEvent::pointerUp({960, 540}));
  step();
  EXPECT_EQ(engine.activeSceneName(), "Next");
  EXPECT_TRUE(drawn().empty());
  step();  // the pointer pass runs without the old canvas

  // A fresh canvas in the new scene must click normally, which shows that no hold on the destroyed
  // button remained.
  auto* again = makeButton(box(&makeCanvas()->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}));
  Clicks clicks;
  again->onClick.add(&clicks, &Clicks::onClick);
  tap({960, 540});
  EXPECT_EQ(clicks.count, 1);
}

// ---- groups and canvas order -----------------------------------------------------

TEST_F(UiFixture, GroupFlagsGovernTheSubtree) {
  auto* canvas = makeCanvas();
  auto* panel = fill(&canvas->object(), "panel");
  auto* group = panel->addComponent<eng::UiGroup>();
  auto* button = makeButton(box(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}));
  Clicks clicks;
  button->onClick.add(&clicks, &Clicks::onClick);
  auto* game = engine.createObject("game")->addComponent<GameReader>();

  group->interactable = false;  // shown disabled, still blocks
  tap({960, 540});
  EXPECT_EQ(clicks.count, 0);
  EXPECT_EQ(game->downs, 0);
  EXPECT_EQ(button->state(), eng::SelectableState::Disabled);

  // Restored first, so that the next tap tests blocksInput alone. With it off the button gets no
  // click either, because the whole subtree lets the pointer through.
  group->interactable = true;
  group->blocksInput = false;  // the pointer passes through to the game
  tap({960, 540});
  EXPECT_EQ(clicks.count, 0);
  EXPECT_EQ(game->downs, 1);

  group->blocksInput = true;
  tap({960, 540});
  EXPECT_EQ(clicks.count, 1);
}

TEST_F(UiFixture, HigherSortOrderCanvasTakesThePointerFirst) {
  // The arguments are the reference size, the width/height match and the sort order. The top
  // canvas is made first, so creation order alone would not put it in front.
  auto* top = makeCanvas({1920, 1080}, 0, 5);
  auto* bottom = makeCanvas({1920, 1080}, 0, 0);  // enabled later but sorted below
  auto* a = makeButton(box(&top->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}));
  auto* b = makeButton(box(&bottom->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}));
  Clicks ca, cb;
  a->onClick.add(&ca, &Clicks::onClick);
  b->onClick.add(&cb, &Clicks::onClick);
  tap({960, 540});
  EXPECT_EQ(ca.count, 1);
  EXPECT_EQ(cb.count, 0);

  // Changing the order on a live canvas takes effect by the next tap: -1 now sorts below the other
  // canvas at 0.
  top->sortOrder = -1;
  tap({960, 540});
  EXPECT_EQ(ca.count, 1);
  EXPECT_EQ(cb.count, 1);

  // Within a canvas the later sibling is on top.
  auto* c = makeButton(box(&bottom->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}));
  Clicks cc;
  c->onClick.add(&cc, &Clicks::onClick);
  // Both buttons lie under this point, and just the front one is clicked; the count for b stays
  // where it was.
  tap({960, 540});
  EXPECT_EQ(cc.count, 1);
  EXPECT_EQ(cb.count, 1);
}

// ---- slider ------------------------------------------------------------------------

struct SliderFixture : UiFixture {
  void SetUp() override {
    // An override replaces the base set-up unless it calls it, and the rest of this method builds
    // on the fixture.
    UiFixture::SetUp();
    auto* canvas = makeCanvas();
    // A 400x40 track centred on the screen: x 760..1160, y 520..560.
    auto* root = box(&canvas->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40}, "slider");
    root->addComponent<eng::Image>();
    slider = root->addComponent<eng::Slider>();
    // Both areas stretch over the whole track, so a fraction of the slider's value is the same
    // fraction of the 400-pixel width for fill and handle.
    auto* fillArea = fill(root, "fillArea");
    fillPart = fill(fillArea, "fill");
    fillPart->addComponent<eng::Image>();
    auto* handleArea = fill(root, "handleArea");
    handlePart = box(handleArea, {0, 0}, {0.5f, 0.5f}, {0, 0}, {20, 0}, "handle");
    handlePart->addComponent<eng::Image>();
    // The slider is given the layouts of its parts, so the parts must exist before this. From then
    // on it positions them by its value.
    slider->fillRect = fillPart->getComponent<eng::UiLayout>();
    slider->handleRect = handlePart->getComponent<eng::UiLayout>();
    // Records the values that were notified, in order, so a test can tell a silent change from an
    // announced one.
    slider->onValueChanged.add([this](float v) { changes.push_back(v); });
  }
  eng::Slider* slider = nullptr;
  eng::SceneObject* fillPart = nullptr;
  eng::SceneObject* handlePart = nullptr;
  std::vector<float> changes;
};

TEST_F(SliderFixture, DragSetsTheValueAndRaisesChanges) {
  // (860 - 760) / 400 = 0.25. The press already sets the value, before any movement.
  press({860, 540});  // a quarter along the track
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  moveTo({1060, 600});  // three quarters, below the track: the drag keeps going
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  moveTo({1500, 540});  // past the end
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  moveTo({1600, 540});  // still past the end: no change, no event
  release({1600, 540});
  moveTo({800, 540});  // released: moving no longer drags
  // Exact comparison works here because 0.25, 0.75 and 1 have exact float representations. Three
  // entries for six pointer actions show that a repeated value and moves after the release add
  // nothing.
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

TEST_F(SliderFixture, FillAndHandleFollowTheValue) {
  press({1060, 540});
  release({1060, 540});
  // screenRect holds the result of the last layout pass, so without this the rectangles could
  // predate the new value.
  drawn();  // a layout pass
  const eng::UiRect f = fillPart->getComponent<eng::UiLayout>()->screenRect();
  EXPECT_FLOAT_EQ(f.x, 760);
  // The value is (1060 - 760) / 400 = 0.75, so the fill is 0.75 x 400 = 300 wide and the handle is
  // centred at 760 + 300 = 1060.
  EXPECT_FLOAT_EQ(f.width, 300);
  const eng::UiRect h = handlePart->getComponent<eng::UiLayout>()->screenRect();
  EXPECT_FLOAT_EQ(h.x + h.width / 2, 1060);
}

TEST_F(SliderFixture, ValueSetWithoutNotifyRaisesNothing) {
  slider->setValueWithoutNotify(0.4f);
  EXPECT_FLOAT_EQ(slider->value(), 0.4f);
  slider->setValue(0.4f);  // unchanged: no event either
  EXPECT_TRUE(changes.empty());
  // From 0.4 the clamped result 1 is a real change, so one event is raised, and it carries the
  // clamped value rather than the 2 passed in.
  slider->setValue(2.0f);  // clamped to the range
  EXPECT_EQ(changes, (std::vector<float>{1.0f}));
}

TEST_F(SliderFixture, DragThatBeganOutsideDoesNotMoveTheSlider) {
  // x 500 is left of the track, which starts at 760. The later move crosses the track, but a drag
  // has to begin with a press on the slider.
  press({500, 540});
  moveTo({900, 540});
  release({900, 540});
  EXPECT_TRUE(changes.empty());
}

TEST_F(SliderFixture, NonInteractableSliderIgnoresDrags) {
  // The same kind of drag as in the test above that sets the value, so the flag alone accounts for
  // the missing events.
  slider->interactable = false;
  press({860, 540});
  moveTo({1060, 540});
  release({1060, 540});
  EXPECT_TRUE(changes.empty());
}

}  // namespace
