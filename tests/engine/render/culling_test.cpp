// Culling: objects outside a camera's view cost no draw, and a shadow caster is
// left out of the shadow map only when its shadow cannot reach any view, so what
// reaches the screen stays the same.
#include "gl_fixture.hpp"

namespace render_test {
namespace {

class CullingTest : public GlFixture {};

TEST_F(CullingTest, ObjectsOutsideTheViewAreNotDrawnAndComeBackWhenTheCameraTurns) {
  // Three boxes ahead and three behind the camera, one look and one mesh.
  for (int i = 0; i < 3; ++i) {
    const float x = static_cast<float>(i - 1) * 1.5f;
    addShape(eng::PrimitiveShape::Box, {x, 0, 0}, glm::vec3(1.0f), {1, 0, 0, 1});
    addShape(eng::PrimitiveShape::Box, {x, 0, -12}, glm::vec3(1.0f), {0, 0, 1, 1});
  }
  auto* cam = addCamera({0, 0, -6}, {0, 0, 0});
  frame();
  EXPECT_EQ(renderer->stats().objectsDrawn, 3);
  EXPECT_EQ(renderer->stats().drawCalls, 1);
  EXPECT_GT(atScreen(cam->worldToScreenPoint({0, 0, -0.5f})).r, 100) << "the red box ahead is drawn";

  cam->object().transform().lookAt({0, 0, -12});
  frame();
  EXPECT_EQ(renderer->stats().objectsDrawn, 3);
  const Rgb behind = atScreen(cam->worldToScreenPoint({0, 0, -11.5f}));
  EXPECT_GT(behind.b, 100) << "after the turn the blue boxes are drawn";
  EXPECT_LT(behind.r, 40);

  // A second camera looking the other way sees the others: both sets are drawn.
  addCamera({0, 0, -6}, {0, 0, 0})->viewport = {0, 0, 0.5f, 1};
  frame();
  EXPECT_EQ(renderer->stats().objectsDrawn, 6);
}

TEST_F(CullingTest, ACasterOutOfViewStillShadowsTheFloorInView) {
  // The light falls straight down; the camera looks down at the floor around the
  // origin from straight above, so a box high over the floor's middle is out of
  // view (above the camera) while its shadow lies in the middle of the picture.
  addLight({90, 0, 0});
  auto* cam = addCamera({0, 4, 0}, {0, 0, 0.001f});
  addShape(eng::PrimitiveShape::Plane, {0, 0, 0}, {20, 1, 20}, {0.9f, 0.9f, 0.9f, 1})
      ->getComponent<eng::MeshRenderer>()
      ->castShadows = false;  // as the levels' floors: it only receives
  addShape(eng::PrimitiveShape::Box, {0, 6, 0}, glm::vec3(1.5f), {0.9f, 0.2f, 0.2f, 1});
  // A caster far off to the side: its shadow falls outside the view.
  addShape(eng::PrimitiveShape::Box, {40, 1, 0}, glm::vec3(1.0f), {0.2f, 0.9f, 0.2f, 1});
  frame();
  const eng::RenderStats& s = renderer->stats();
  EXPECT_EQ(s.objectsDrawn, 1) << "only the floor is in view";
  EXPECT_EQ(s.shadowCasters, 2);
  EXPECT_EQ(s.shadowCastersDrawn, 1) << "the far caster's shadow cannot reach the view";
  const Rgb shadowed = atScreen(cam->worldToScreenPoint({0, 0, 0}));
  const Rgb open = atScreen(cam->worldToScreenPoint({2.5f, 0, 0}));
  EXPECT_LT(shadowed.brightness() + 150, open.brightness())
      << "shadow " << shadowed.brightness() << " open floor " << open.brightness();
}

}  // namespace
}  // namespace render_test
