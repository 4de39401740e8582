// A camera view that clears itself and shows nothing that moves on its own keeps
// last frame's image while every input of its draw is the same: it is not drawn
// again, and the screen shows the same pixels. Any change to what it shows (an
// object, the camera, the light, a look, a texture) draws it again, and the
// picture is then the one a renderer drawing everything afresh shows.
#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "engine/render/camera.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/particle_burst.hpp"
#include "engine/render/point_light.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "gl_fixture.hpp"

namespace render_test {
namespace {

constexpr int kInset = 8;  // the inset view's layer

// A main view that can never be kept (it clears only depth) and an inset view in
// the top-right quarter that shows a lit, shadowed box on its own layer.
class ViewKeepTest : public GlFixture {
 public:
  using GlFixture::addShape;
  using GlFixture::engine;

 protected:
  void SetUp() override {
    GlFixture::SetUp();
    light = addLight({60, 30, 0});
    light->shadowSoftness = 0.1f;
    main = addCamera({0, 2, -6}, {0, 0, 0}, {0.1f, 0.1f, 0.3f, 1});
    main->isMain = true;
    main->clear = eng::CameraClear::DepthOnly;
    main->cullingMask = 1u << 0;
    addShape(eng::PrimitiveShape::Sphere, {0, 0, 0}, glm::vec3(1.5f), {0.9f, 0.5f, 0.2f, 1});
    inset = addCamera({20, 2, -5}, {20, 0, 0}, {0.8f, 0.9f, 0.7f, 1});
    inset->viewport = {0.5f, 0.0f, 0.5f, 0.5f};
    inset->cullingMask = 1u << kInset;
    inset->depth = 1;
    box = addShape(eng::PrimitiveShape::Box, {20, 0.5f, 0}, glm::vec3(1.0f), {0.2f, 0.4f, 0.9f, 1});
    box->layer = kInset;
    floor = addShape(eng::PrimitiveShape::Plane, {20, 0, 0}, {6, 1, 6}, {0.9f, 0.9f, 0.9f, 1});
    floor->layer = kInset;
  }

  // The inset's pixel at (x, y) of its own view (the screen's top-right quarter),
  // top-left origin.
  Rgb insetAt(int x, int y) const { return at(kWidth / 2 + x, y); }

  // The picture a renderer with nothing kept draws of the scene as it is; that
  // renderer draws the frames after it.
  std::vector<std::uint8_t> freshPicture() {
    EXPECT_TRUE(installFreshRenderer());
    if (!renderer) return {};
    frame();
    EXPECT_EQ(renderer->stats().viewsKept, 0) << "a new renderer has nothing kept";
    return pixels;
  }

 public:  // the cases' changes reach these
  eng::Light* light = nullptr;
  eng::Camera* main = nullptr;
  eng::Camera* inset = nullptr;
  eng::SceneObject* box = nullptr;
  eng::SceneObject* floor = nullptr;
};

TEST_F(ViewKeepTest, AStillInsetIsKeptWithTheSamePixelsWhileTheMainViewRedraws) {
  frame();
  EXPECT_EQ(renderer->stats().viewsKept, 0) << "nothing to keep yet";
  const std::vector<std::uint8_t> first = pixels;
  const Rgb boxPixel = insetAt(kWidth / 4, kHeight / 4);
  ASSERT_GT(boxPixel.b, boxPixel.r + 40) << "the inset shows the blue box";
  const int drawn = renderer->stats().objectsDrawn;
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_EQ(renderer->stats().viewsKept, 1) << "frame " << i;
    EXPECT_EQ(renderer->stats().cameras, 2);
    EXPECT_EQ(renderer->stats().objectsDrawn, drawn - 2) << "the inset's two objects are not drawn";
    ASSERT_EQ(pixels, first) << "frame " << i;
  }
  // The main view still draws: its sphere moves and the screen shows it.
  main->object().transform().setPosition({0.6f, 2, -6});
  frame();
  EXPECT_EQ(renderer->stats().viewsKept, 1);
  EXPECT_NE(pixels, first);
  EXPECT_EQ(pixels, freshPicture());
}

struct Change {
  const char* what;
  std::function<void(ViewKeepTest&)> apply;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

class ViewKeepChangeTest : public ViewKeepTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ViewKeepChangeTest, AChangeToWhatTheInsetShowsDrawsItAgainAsAFreshRendererWould) {
  const Change& c = GetParam();
  frame();
  frame();
  ASSERT_EQ(renderer->stats().viewsKept, 1) << "kept before the change";
  const std::vector<std::uint8_t> before = pixels;
  c.apply(*this);
  frame();
  EXPECT_EQ(renderer->stats().viewsKept, 0) << c.what;
  const std::vector<std::uint8_t> changed = pixels;
  EXPECT_NE(changed, before) << c.what << ": the change shows";
  EXPECT_EQ(changed, freshPicture()) << c.what;
  frame();
  EXPECT_EQ(renderer->stats().viewsKept, 1) << c.what << ": kept again once still";
  EXPECT_EQ(pixels, changed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ViewKeepChangeTest,
    ::testing::Values(
        Change{"the box moves",
               [](ViewKeepTest& t) {
                 t.box->transform().setPosition({20.5f, 0.5f, 0});
               }},
        Change{"the box turns",
               [](ViewKeepTest& t) {
                 t.box->transform().setEulerAngles({0, 30, 0});
               }},
        Change{"the box is hidden",
               [](ViewKeepTest& t) { t.box->getComponent<eng::MeshRenderer>()->setEnabled(false); }},
        Change{"the box leaves the layer", [](ViewKeepTest& t) { t.box->layer = 0; }},
        Change{"the box's colour",
               [](ViewKeepTest& t) {
                 t.box->getComponent<eng::MeshRenderer>()->material->colour = {1, 0, 0, 1};
               }},
        Change{"the box's mesh",
               [](ViewKeepTest& t) {
                 t.box->getComponent<eng::MeshRenderer>()->mesh =
                     eng::Mesh::primitive(eng::PrimitiveShape::Sphere);
               }},
        Change{"the box's texture",
               [](ViewKeepTest& t) {
                 const std::uint8_t red[4] = {255, 0, 0, 255};
                 auto texture = eng::Texture::fromRgba(1, 1, red);
                 t.box->getComponent<eng::MeshRenderer>()->material->texture = texture;
               }},
        Change{"the box's outline shows",
               [](ViewKeepTest& t) {
                 auto* o = t.box->addComponent<eng::Outline>();
                 o->colour = {1, 0, 0, 1};
               }},
        Change{"the camera turns",
               [](ViewKeepTest& t) {
                 t.inset->object().transform().lookAt({20.4f, 0, 0});
               }},
        Change{"the camera's background",
               [](ViewKeepTest& t) {
                 t.inset->backgroundColour = {1, 1, 0, 1};
               }},
        Change{"the camera's field of view", [](ViewKeepTest& t) { t.inset->fieldOfView = 35.0f; }},
        Change{"the light turns",
               [](ViewKeepTest& t) {
                 t.light->object().transform().setEulerAngles({50, 60, 0});
               }},
        Change{"the light's colour",
               [](ViewKeepTest& t) {
                 t.light->colour = {1, 0.5f, 0.5f};
               }},
        Change{"a lamp comes near",
               [](ViewKeepTest& t) {
                 auto* o = t.engine.createObject("Lamp");
                 o->transform().setPosition({20, 1.5f, -1.5f});
                 o->addComponent<eng::PointLight>()->intensity = 2.0f;
               }}),
    [](const ::testing::TestParamInfo<Change>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST_F(ViewKeepTest, WhatMovesOnItsOwnIsDrawnEveryFrame) {
  // Water swells with time, and particles fly: the inset is never kept.
  auto water = eng::Material::make({0.2f, 0.4f, 0.8f, 1});
  water->waves = 0.3f;
  floor->getComponent<eng::MeshRenderer>()->material = water;
  frame();
  std::vector<std::uint8_t> last = pixels;
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_EQ(renderer->stats().viewsKept, 0) << "water, frame " << i;
    EXPECT_NE(pixels, last) << "the water moved";
    last = pixels;
  }
  floor->getComponent<eng::MeshRenderer>()->material = eng::Material::make({0.9f, 0.9f, 0.9f, 1});
  frame();
  frame();
  ASSERT_EQ(renderer->stats().viewsKept, 1);
  auto* sparks = engine.createObject("Sparks");
  sparks->layer = kInset;
  sparks->transform().setPosition({20, 1, 0});
  auto* burst = sparks->addComponent<eng::ParticleBurst>();
  burst->lifeSeconds = 5.0f;
  burst->play();
  last = pixels;
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_EQ(renderer->stats().viewsKept, 0) << "particles, frame " << i;
    EXPECT_GT(renderer->stats().particles, 0);
    EXPECT_NE(pixels, last) << "the sparks flew on, frame " << i;
    last = pixels;
  }
}

TEST_F(ViewKeepTest, AViewDrawnOverOrNotClearingItselfIsNotKept) {
  // A later camera drawing into the inset's corner: the inset's copy would hide it.
  auto* over = addCamera({0, 2, -6}, {0, 0, 0}, {1, 0, 0, 1});
  over->viewport = {0.0f, 0.75f, 0.25f, 0.25f};  // the bottom-left corner, clear of the inset
  over->cullingMask = 0;
  over->depth = 2;
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(renderer->stats().viewsKept, 2) << "the red corner view and the inset, apart";
  over->viewport = {0.45f, 0.0f, 0.1f, 0.1f};  // now over the inset's left edge, at the top
  frame();
  frame();
  EXPECT_EQ(renderer->stats().viewsKept, 1) << "the red view is kept, the inset it covers is not";
  EXPECT_EQ(at(kWidth / 2 + 2, 2).r, 255) << "the later view's red shows over the inset";
  EXPECT_EQ(pixels, freshPicture());
  // A view that only clears depth draws over what is under it.
  over->object().setActive(false);
  inset->clear = eng::CameraClear::DepthOnly;
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_EQ(renderer->stats().viewsKept, 0);
  }
}

TEST_F(ViewKeepTest, KeepingOffDrawsEveryViewEveryFrameWithTheSamePixels) {
  frame();
  frame();
  ASSERT_EQ(renderer->stats().viewsKept, 1);
  const std::vector<std::uint8_t> kept = pixels;
  renderer->setViewKeeping(false);
  for (int i = 0; i < 2; ++i) {
    frame();
    EXPECT_EQ(renderer->stats().viewsKept, 0);
    EXPECT_EQ(pixels, kept);
  }
}

TEST_F(ViewKeepTest, AKeptRenderTextureViewKeepsItsImageUntilItsCameraChanges) {
  auto target = eng::RenderTexture::create(32, 32);
  inset->targetTexture = target;
  inset->viewport = {0, 0, 1, 1};
  auto& ui = eng::UiDrawList::of(engine);
  ui.setBuilder([&](eng::UiDrawList& l) { l.addRect({0, 0, 80, 60}, {255, 255, 255, 255}, target); });
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(renderer->stats().viewsKept, 1);
  EXPECT_GT(at(2, 2).g, 200) << "the texture's background, shown by the UI";
  inset->backgroundColour = {1, 0, 0, 1};
  frame();
  EXPECT_EQ(renderer->stats().viewsKept, 0);
  EXPECT_EQ(at(2, 2).r, 255);
  EXPECT_LT(at(2, 2).g, 30) << "the texture was drawn again";
  frame();
  EXPECT_EQ(renderer->stats().viewsKept, 1);
  EXPECT_EQ(at(2, 2).r, 255);
}

}  // namespace
}  // namespace render_test
