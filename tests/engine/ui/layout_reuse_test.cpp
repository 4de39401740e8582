// The UI keeps a layout pass while nothing it read has changed. Whatever a game
// component changes between the pointer pass and the draw list, or between frames,
// must show in the very next pass exactly as a fresh layout would place it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_group.hpp"
#include "ui_fixture.hpp"

namespace {

// Runs a change once, from its onFrame: after the pointer pass, before the draw list.
class Between : public eng::Component {
 public:
  std::function<void()> change;

 protected:
  void onFrame() override {
    if (!change) return;
    auto run = std::move(change);
    change = nullptr;
    run();
  }
};

// One small UI with every input the layout reads: a group, a scaled marker, a slider
// with its fill, a flow of two boxes, a portrait layout, a clipping parent and a
// second canvas above the first.
struct Stage : ui_test::UiFixture {
  void TestBody() override {}

  eng::UiGroup* group = nullptr;
  eng::SceneObject* marker = nullptr;
  eng::Button* button = nullptr;
  eng::Slider* slider = nullptr;
  eng::UiLayout* fillLayout = nullptr;
  eng::UiFlow* flow = nullptr;
  eng::SceneObject* flowBox = nullptr;
  eng::UiPortraitLayout* portrait = nullptr;
  eng::UiLayout* clipper = nullptr;
  eng::Canvas* top = nullptr;
  eng::Canvas* canvas = nullptr;
  Between* between = nullptr;

  void build(glm::vec2 screen) {
    SetUp();
    ui->setScreenSize(screen);
    canvas = makeCanvas();
    auto* root = &canvas->object();
    auto* panel = fill(root, "panel");
    group = panel->addComponent<eng::UiGroup>();
    group->alpha = 0.8f;  // what an element laid out again alone must still inherit
    marker = box(panel, {0.25f, 0.25f}, {0.5f, 0.5f}, {10, 20}, {120, 80}, "marker");
    marker->addComponent<eng::Image>()->color = {1, 0, 0, 1};
    auto* b = box(panel, {0.75f, 0.25f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, "button");
    b->addComponent<eng::Image>();
    button = b->addComponent<eng::Button>();

    auto* track = box(panel, {0.5f, 0.6f}, {0.5f, 0.5f}, {0, 0}, {600, 40}, "track");
    track->addComponent<eng::Image>()->color = {0.2f, 0.2f, 0.2f, 1};
    auto* fillObject = fill(track, "fillArea");
    fillObject->addComponent<eng::Image>()->color = {0, 1, 0, 1};
    fillLayout = fillObject->getComponent<eng::UiLayout>();
    slider = track->addComponent<eng::Slider>();
    slider->fillRect = fillLayout;
    slider->setValue(0.4f);

    auto* row = box(panel, {0.5f, 0.85f}, {0.5f, 0.5f}, {0, 0}, {900, 120}, "row");
    flow = row->addComponent<eng::UiFlow>();
    flowBox = box(row, {0, 0}, {0, 0}, {0, 0}, {100, 100}, "flowA");
    flowBox->addComponent<eng::Image>();
    box(row, {0, 0}, {0, 0}, {0, 0}, {150, 100}, "flowB")->addComponent<eng::Image>();

    auto* tallOne = box(panel, {0.1f, 0.1f}, {0.5f, 0.5f}, {0, 0}, {90, 90}, "tallOne");
    tallOne->addComponent<eng::Image>();
    portrait = tallOne->addComponent<eng::UiPortraitLayout>();
    portrait->anchorMin = portrait->anchorMax = {0.2f, 0.9f};
    portrait->size = {70, 70};

    auto* window = box(panel, {0.1f, 0.5f}, {0, 0}, {0, 0}, {100, 100}, "window");
    clipper = window->getComponent<eng::UiLayout>();
    box(window, {0, 0}, {0, 0}, {50, 50}, {200, 200}, "wide")->addComponent<eng::Image>();

    top = makeCanvas({1920, 1080}, 0.0f, 1);
    box(&top->object(), {0.9f, 0.9f}, {0.5f, 0.5f}, {0, 0}, {60, 60}, "badge")
        ->addComponent<eng::Image>()
        ->color = {0, 0, 1, 1};
    between = engine.createObject("between")->addComponent<Between>();
  }
};

struct Drawn {
  std::vector<eng::UiVertex> vertices;
  std::vector<std::uint32_t> batches;  // first vertex and count of each
};
Drawn copy(const eng::UiDrawList& l) {
  Drawn d{l.vertices(), {}};
  for (const auto& b : l.batches()) d.batches.insert(d.batches.end(), {b.firstVertex, b.vertexCount});
  return d;
}
bool sameDrawn(const Drawn& a, const Drawn& b) {
  if (a.vertices.size() != b.vertices.size() || a.batches != b.batches) return false;
  for (std::size_t i = 0; i < a.vertices.size(); ++i)
    if (a.vertices[i].position != b.vertices[i].position || a.vertices[i].uv != b.vertices[i].uv ||
        a.vertices[i].colour != b.vertices[i].colour)
      return false;
  return true;
}

struct ChangeCase {
  const char* name;
  glm::vec2 screen;
  std::function<void(Stage&)> change;
  bool shows = true;  // false: the pass puts it back (a slider's fill) or ignores it (a flow)
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

const glm::vec2 kWide{1920, 1080};
const glm::vec2 kTall{1080, 1920};

class ChangeBetweenPasses : public ::testing::TestWithParam<ChangeCase> {};

// The stage that kept its layout across the change draws what a stage given the
// change before its first pass draws; and the change shows (the case is not idle).
TEST_P(ChangeBetweenPasses, ShowsInTheSameFrameAsAFreshLayoutWouldPlaceIt) {
  const ChangeCase& c = GetParam();
  Stage kept;
  kept.build(c.screen);
  kept.step();
  kept.drawn();
  kept.step();  // two passes in, both kept from the first
  const Drawn before = copy(kept.drawn());
  kept.between->change = [&] { c.change(kept); };
  kept.step();  // the pointer pass lays out first, then the change
  const Drawn after = copy(kept.drawn());
  EXPECT_EQ(!sameDrawn(before, after), c.shows) << "whether the change shows on screen";

  Stage fresh;
  fresh.build(c.screen);
  c.change(fresh);
  fresh.step();
  EXPECT_TRUE(sameDrawn(after, copy(fresh.drawn())));
  EXPECT_EQ(kept.fillLayout->anchorMin, fresh.fillLayout->anchorMin);
  EXPECT_EQ(kept.fillLayout->anchorMax, fresh.fillLayout->anchorMax);

  kept.step();  // and it stays in the next frame
  EXPECT_TRUE(sameDrawn(after, copy(kept.drawn())));
}

INSTANTIATE_TEST_SUITE_P(
    UiLayoutReuse, ChangeBetweenPasses,
    ::testing::Values(
        ChangeCase{"MarkerMoved", kWide,
                   [](Stage& s) { s.marker->getComponent<eng::UiLayout>()->position += glm::vec2(7, 3); }},
        ChangeCase{"MarkerResized", kWide,
                   [](Stage& s) {
                     s.marker->getComponent<eng::UiLayout>()->size = {30, 30};
                   }},
        ChangeCase{"MarkerAnchored", kWide,
                   [](Stage& s) {
                     s.marker->getComponent<eng::UiLayout>()->anchorMax = {0.5f, 0.5f};
                   }},
        ChangeCase{"MarkerPivot", kWide,
                   [](Stage& s) {
                     s.marker->getComponent<eng::UiLayout>()->pivot = {0, 0};
                   }},
        ChangeCase{"MarkerScaled", kWide,
                   [](Stage& s) {
                     s.marker->transform().localScale = {1.5f, 0.5f, 1};
                   }},
        ChangeCase{"GroupFaded", kWide, [](Stage& s) { s.group->alpha = 0.5f; }},
        ChangeCase{"GroupNotInteractable", kWide, [](Stage& s) { s.group->interactable = false; }},
        ChangeCase{"ButtonNotInteractable", kWide, [](Stage& s) { s.button->interactable = false; }},
        ChangeCase{"SliderRangeField", kWide, [](Stage& s) { s.slider->maxValue = 2.0f; }},
        ChangeCase{"SliderValueSet", kWide, [](Stage& s) { s.slider->setValue(0.9f); }},
        ChangeCase{"FillAnchorsMovedByHand", kWide,
                   [](Stage& s) {
                     s.fillLayout->anchorMax = {1, 1};
                   },
                   false},
        ChangeCase{"SliderDirection", kWide,
                   [](Stage& s) { s.slider->direction = eng::SliderDirection::RightToLeft; }},
        ChangeCase{"FlowSpacing", kWide,
                   [](Stage& s) {
                     s.flow->spacing = {60, 10};
                   }},
        ChangeCase{"FlowChildResized", kWide,
                   [](Stage& s) {
                     s.flowBox->getComponent<eng::UiLayout>()->size = {300, 60};
                   }},
        ChangeCase{"FlowRowLimit", kWide, [](Stage& s) { s.flow->maxPerRow = 1; }},
        ChangeCase{"PortraitMoved", kTall,
                   [](Stage& s) {
                     s.portrait->position = {15, -40};
                   }},
        ChangeCase{"PortraitScaled", kTall, [](Stage& s) { s.portrait->scale = 0.5f; }},
        ChangeCase{"ClipTurnedOn", kWide, [](Stage& s) { s.clipper->clipChildren = true; }},
        ChangeCase{"CanvasReference", kWide,
                   [](Stage& s) {
                     s.canvas->referenceResolution = {1280, 720};
                   }},
        ChangeCase{"CanvasesReordered", kWide, [](Stage& s) { s.top->sortOrder = -1; }},
        ChangeCase{"ScreenResized", kWide,
                   [](Stage& s) {
                     s.ui->setScreenSize({1280, 1024});
                   }},
        // Several elements at once: each changed subtree is laid out again, in pass order.
        ChangeCase{"MarkerMovedAndSliderSet", kWide,
                   [](Stage& s) {
                     s.marker->getComponent<eng::UiLayout>()->position = {-40, 0};
                     s.slider->setValue(0.1f);
                   }},
        ChangeCase{"PanelAndMarkerBothChanged", kWide,
                   [](Stage& s) {
                     s.group->alpha = 0.25f;
                     s.group->object().getComponent<eng::UiLayout>()->size = {-200, -100};
                     s.marker->transform().localScale = {2, 2, 1};
                   }},
        ChangeCase{"TopCanvasBadgeMoved", kWide,
                   [](Stage& s) {
                     s.top->object().children().front()->getComponent<eng::UiLayout>()->position = {-30, -30};
                   }},
        ChangeCase{"FlowChildAnchorsIgnored", kWide,
                   [](Stage& s) { s.flowBox->getComponent<eng::UiLayout>()->anchorMin = {1, 1}; }, false},
        ChangeCase{"MarkerHidden", kWide, [](Stage& s) { s.marker->setActive(false); }},
        ChangeCase{"MarkerDestroyed", kWide, [](Stage& s) { s.engine.destroy(s.marker); }},
        ChangeCase{"MarkerImageDisabled", kWide,
                   [](Stage& s) { s.marker->getComponent<eng::Image>()->setEnabled(false); }},
        ChangeCase{"MarkerLayoutDisabled", kWide,
                   [](Stage& s) { s.marker->getComponent<eng::UiLayout>()->setEnabled(false); }},
        ChangeCase{"MarkerGainsADisabledGroup", kWide,
                   [](Stage& s) {
                     // Disabled from the start: only the added component says anything moved.
                     auto* g = s.marker->addComponent<eng::UiGroup>();
                     g->setEnabled(false);
                     s.marker->getComponent<eng::UiLayout>()->size = {10, 10};
                   }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// ---- input after a kept pass ----------------------------------------------------

struct InputCase {
  const char* name;
  std::function<void(Stage&)> change;
  int clicks;  // on the button, tapped where it was
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class ChangeBeforeATap : public ::testing::TestWithParam<InputCase> {};

TEST_P(ChangeBeforeATap, TheTapMeetsTheButtonAsItIsNow) {
  const InputCase& c = GetParam();
  Stage s;
  s.build(kWide);
  int clicks = 0;
  struct Counter {
    int* n;
    void hit() { ++*n; }
  } counter{&clicks};
  s.button->onClick.add(&counter, &Counter::hit);
  s.step();
  s.drawn();
  const eng::UiRect r = s.button->object().getComponent<eng::UiLayout>()->screenRect();
  const glm::vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  s.moveTo(at);  // laid out and kept, with the pointer resting on the button
  s.drawn();
  c.change(s);  // between frames: the next pointer pass is the first to see it
  s.tap(at);
  EXPECT_EQ(clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    UiLayoutReuse, ChangeBeforeATap,
    ::testing::Values(
        InputCase{"Unchanged", [](Stage&) {}, 1},
        InputCase{"Hidden", [](Stage& s) { s.button->object().setActive(false); }, 0},
        InputCase{"Destroyed", [](Stage& s) { s.engine.destroy(&s.button->object()); }, 0},
        InputCase{"ImageDisabled",
                  [](Stage& s) { s.button->object().getComponent<eng::Image>()->setEnabled(false); }, 0},
        InputCase{"ButtonDisabled", [](Stage& s) { s.button->setEnabled(false); }, 0},
        InputCase{"NotInteractable", [](Stage& s) { s.button->interactable = false; }, 0},
        InputCase{"GroupLetsThrough", [](Stage& s) { s.group->blocksInput = false; }, 0},
        InputCase{"GroupNotInteractable", [](Stage& s) { s.group->interactable = false; }, 0},
        InputCase{"MovedAway",
                  [](Stage& s) {
                    s.button->object().getComponent<eng::UiLayout>()->position = {-700, 0};
                  },
                  0},
        InputCase{"ShrunkAway",
                  [](Stage& s) {
                    s.button->object().getComponent<eng::UiLayout>()->size = {0, 0};
                  },
                  0},
        InputCase{"CanvasOff", [](Stage& s) { s.canvas->setEnabled(false); }, 0},
        InputCase{"CoveredByANewPanel",
                  [](Stage& s) {
                    s.box(&s.top->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {4000, 4000}, "cover")
                        ->addComponent<eng::Image>();
                  },
                  0}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

}  // namespace
