// UI components authored in a scene file: fields, references between them, enum
// names, textures by resource path, and errors for bad values.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <vector>

#include "engine/io/component_registry.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_files.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_components.hpp"
#include "engine/ui/ui_group.hpp"
#include "support/temp_dir.hpp"
#include "ui_fixture.hpp"

namespace {

// Checks that UI written as scene JSON turns into live components with the right field values.
// Each test passes a JSON text to build(), which parses it and creates the objects in the
// fixture's active scene, then finds those objects by name in the engine and reads their
// components. Texture paths resolve against a temporary folder that holds one small picture. The
// log is captured around each build, so tests can check what was reported as well as what was
// built.
struct SceneFileFixture : ui_test::UiFixture {
  void SetUp() override {
    // Has to come first: it loads the scene that build() dereferences through activeScene() and
    // installs the UI service.
    UiFixture::SetUp();
    eng::registerUiComponents(registry);
    // The root is static state, not part of the engine. With it set here, "UI/Heart" in a scene
    // means UI/Heart.png in this folder.
    eng::Resources::setRoot(folder.path());
    // A 4x2 PNG at UI/Heart.
    std::vector<std::uint8_t> px(4 * 2 * 4, 200);
    std::filesystem::create_directories(folder / "UI");
    // The last argument is the row stride: 4 pixels of 4 bytes make 16. The writer returns 0 on
    // failure.
    ASSERT_NE(stbi_write_png((folder / "UI/Heart.png").c_str(), 4, 2, 4, px.data(), 16), 0);
  }
  // Runs before the fixture's members are destroyed, so the root stops pointing at the temporary
  // folder before that folder goes.
  void TearDown() override { eng::Resources::setRoot({}); }

  // Returns the number of problems found. Malformed JSON never gets that far, because parse()
  // throws.
  int build(const char* text) {
    return eng::SceneFiles::buildScene(engine, registry, nlohmann::json::parse(text), *engine.activeScene(),
                                       "scene \"Menu\"");
  }

  testing_support::TempDir folder;
  eng::ComponentRegistry registry;
};

TEST_F(SceneFileFixture, MenuPanelBuildsFromItsFile) {
  eng::LogCapture log;
  // References are written as object ids. The button's "play" is its own object, while the
  // slider's "musicFill" is a child that appears later in the text, so a reference may point
  // forward.
  const int problems = build(R"({"objects": [
    {"id": "canvas", "name": "Canvas", "components": [
       {"type": "Canvas", "fields": {"referenceResolution": [1080, 1920], "matchWidthOrHeight": 1, "sortOrder": 3}}],
     "children": [
       {"id": "play", "name": "Play", "scale": 0.5, "components": [
          {"type": "UiLayout", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                          "position": [0, 100], "size": [400, 120]}},
          {"type": "Image", "fields": {"roundedRadius": 24, "color": [0.2, 0.6, 1, 1]}},
          {"type": "Button", "fields": {"targetGraphic": "play", "tints": {"pressed": [0.5, 0.5, 0.5, 1]}}}]},
       {"id": "heart", "name": "Heart", "components": [
          {"type": "UiLayout"},
          {"type": "Image", "fields": {"texture": "UI/Heart", "type": "Filled", "fillMethod": "Horizontal",
                                       "fillOrigin": "Right", "fillAmount": 0.5, "preserveAspect": true}}]},
       {"id": "label", "name": "Label", "components": [
          {"type": "UiLayout"},
          {"type": "Text", "fields": {"text": "Play", "fontSize": 48, "bold": true, "horizontalAlign": "Left",
                                      "verticalAlign": "Bottom", "raycastTarget": false}}]},
       {"id": "music", "name": "Music", "components": [
          {"type": "UiLayout"}, {"type": "Image"},
          {"type": "Slider", "fields": {"value": 0.3, "direction": "RightToLeft", "fillRect": "musicFill"}},
          {"type": "UiGroup", "fields": {"alpha": 0.5, "blocksInput": false}}],
        "children": [{"id": "musicFill", "components": [{"type": "UiLayout"}]}]}
     ]}
  ]})");
  EXPECT_EQ(problems, 0);
  EXPECT_FALSE(log.contains("error")) << (log.lines().empty() ? "" : log.lines()[0].text);

  auto* canvas = engine.findObject("Canvas")->getComponent<eng::Canvas>();
  EXPECT_EQ(canvas->referenceResolution, glm::vec2(1080, 1920));
  EXPECT_EQ(canvas->sortOrder, 3);

  auto* play = engine.findObject("Play");
  auto* button = play->getComponent<eng::Button>();
  // The file names an object, and the reference resolves to the Image on it.
  EXPECT_EQ(button->targetGraphic.get(), play->getComponent<eng::Image>());
  EXPECT_EQ(button->tints.pressed, glm::vec4(0.5f, 0.5f, 0.5f, 1));
  auto* rounded = play->getComponent<eng::Image>();
  // The file gives this image a roundedRadius but neither a type nor a texture.
  EXPECT_EQ(rounded->type, eng::ImageType::Sliced);  // made a rounded panel on creation
  EXPECT_EQ(rounded->texture, eng::roundedPanelTexture());

  auto* heart = engine.findObject("Heart")->getComponent<eng::Image>();
  // Fatal on failure, since the next line dereferences the texture.
  ASSERT_TRUE(heart->texture);
  EXPECT_EQ(heart->texture->width(), 4);
  EXPECT_EQ(heart->fillOrigin, eng::FillOrigin::Right);
  EXPECT_EQ(heart->fillMethod, eng::FillMethod::Horizontal);

  auto* label = engine.findObject("Label")->getComponent<eng::Text>();
  EXPECT_EQ(label->horizontalAlign, eng::TextAlignH::Left);
  EXPECT_EQ(label->verticalAlign, eng::TextAlignV::Bottom);
  EXPECT_FALSE(label->raycastTarget);

  auto* music = engine.findObject("Music");
  auto* slider = music->getComponent<eng::Slider>();
  EXPECT_FLOAT_EQ(slider->value(), 0.3f);
  // The fill runs from the right edge to the value (created with its reference set).
  auto* fillLayout = engine.findObject("musicFill")->getComponent<eng::UiLayout>();
  // Filling from the right with value 0.3 puts the left anchor at 1 - 0.3 = 0.7 and leaves the
  // right one at 1. The object has no "name" in the file and is found by its id.
  EXPECT_FLOAT_EQ(fillLayout->anchorMin.x, 0.7f);
  EXPECT_FLOAT_EQ(fillLayout->anchorMax.x, 1.0f);
  EXPECT_FALSE(music->getComponent<eng::UiGroup>()->blocksInput);

  // The file's canvas is live: the button is hit at its scaled place. Screen 1080x1920:
  // scale 1; the button is 400x120, 100 below the top edge, halved about its top-centre
  // pivot: x 440..640, y 100..160.
  ui->setScreenSize({1080, 1920});
  int clicks = 0;
  button->onClick.add([&] { ++clicks; });
  tap({540, 130});
  EXPECT_EQ(clicks, 1);
  // x is 690: the unscaled button would span 340..740, the halved one ends at 640.
  tap({540 + 150, 130});  // inside the unscaled button, outside the halved one
  EXPECT_EQ(clicks, 1);

  // A texture read from a file writes back as its path; one made in code as null.
  const nlohmann::json written = registry.writeFields(*registry.find("Image"), heart);
  // The path comes back as the scene wrote it, without the .png extension.
  EXPECT_EQ(written["texture"], "UI/Heart");
  EXPECT_TRUE(registry.writeFields(*registry.find("Image"), rounded)["texture"].is_null());
}

// A bad value costs only its own field: the component is still created and the field keeps its
// default.
TEST_F(SceneFileFixture, BadValuesAreReportedByFieldAndKeepDefaults) {
  eng::LogCapture log;
  const int problems = build(R"({"objects": [
    {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": "a", "name": "A", "components": [
        {"type": "Image", "fields": {"texture": "UI/Missing", "type": "Rounded", "fillAmount": "half"}}]},
      {"id": "b", "name": "B", "components": [
        {"type": "Image", "fields": {"texture": "../secret"}}]}]}]})");
  // Only a lower bound; the log checks below tell which values were reported.
  EXPECT_GE(problems, 1);
  EXPECT_TRUE(log.contains("UI/Missing"));
  // The quotes are part of the search, so the bare word type elsewhere in a message does not
  // match.
  EXPECT_TRUE(log.contains("\"type\""));
  EXPECT_TRUE(log.contains("fillAmount"));
  auto* a = engine.findObject("A")->getComponent<eng::Image>();
  EXPECT_FALSE(a->texture);
  EXPECT_EQ(a->type, eng::ImageType::Simple);
  EXPECT_FLOAT_EQ(a->fillAmount, 1.0f);
  EXPECT_FALSE(engine.findObject("B")->getComponent<eng::Image>()->texture);
}

}  // namespace
