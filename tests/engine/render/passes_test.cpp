// Pixel checks of the other passes: outlines, camera viewports and culling
// masks, render textures, particles and the UI overlay.
#include "engine/render/outline.hpp"
#include "engine/render/particle_burst.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "gl_fixture.hpp"

namespace render_test {
namespace {

using PassesTest = GlFixture;

TEST_F(PassesTest, OutlineDrawsItsColourJustOutsideTheSilhouetteOnly) {
  auto* cam = addCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 1, 1});
  auto* sphere = addShape(eng::PrimitiveShape::Sphere, {0, 0, 0}, glm::vec3(1.5f), {1, 1, 1, 1});
  // Unlit, so that the sphere shows pure white whatever the lighting: 3 x 255 = 765 in the
  // brightness check.
  sphere->getComponent<eng::MeshRenderer>()->material->unlit = true;
  auto* outline = sphere->addComponent<eng::Outline>();
  outline->colour = {1, 0, 0, 1};
  outline->width = 4.0f;
  frame();
  // Silhouette edge in pixels: project the sphere's rightmost point.
  const glm::vec3 centre = cam->worldToScreenPoint({0, 0, 0});
  // A scale of 1.5 gives the unit sphere a radius of 0.75. Stepping along the camera's own right
  // axis reaches the silhouette's right side on screen.
  const glm::vec3 edge = cam->worldToScreenPoint(cam->object().transform().right() * 0.75f);
  const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
  const int ex = static_cast<int>(edge.x);
  // The outline is 4 pixels wide, so 2 pixels past the edge falls within the ring and 10 pixels
  // past it falls on the blue background.
  Rgb inside = at(cx, cy), border = at(ex + 2, cy), beyond = at(ex + 10, cy);
  EXPECT_EQ(inside.brightness(), 765) << "the outline must not cover the object";
  EXPECT_GT(border.r, 200);
  EXPECT_LT(border.g + border.b, 60);
  EXPECT_GT(beyond.b, 200);
  EXPECT_LT(beyond.r, 30);

  // The hide flag and the enabled switch both remove it.
  for (int way = 0; way < 2; ++way) {
    if (way == 0)
      outline->hidden = true;
    else {
      // Undo the first way before trying the second, so that the enabled switch alone has to
      // remove the outline.
      outline->hidden = false;
      outline->setEnabled(false);
    }
    frame();
    EXPECT_LT(at(ex + 2, cy).r, 30) << (way == 0 ? "hidden" : "disabled");
  }

  // An empty target slot: renderer off, outline on. Only the ring shows.
  outline->setEnabled(true);
  // The loop left the outline unhidden but disabled, so enabling it again is enough to bring it
  // back before the renderer goes off.
  sphere->getComponent<eng::MeshRenderer>()->setEnabled(false);
  frame();
  EXPECT_GT(at(cx, cy).b, 200) << "the hidden object leaves the background";
  EXPECT_LT(at(cx, cy).r, 30);
  EXPECT_GT(at(ex + 2, cy).r, 200) << "its outline still shows";
  // The outline's own drawing does not count as a drawn object.
  EXPECT_EQ(renderer->stats().objectsDrawn, 0);
}

TEST_F(PassesTest, ViewportsAndCullingMasksSelectWhatEachCameraDraws) {
  // Two cameras side by side: left shows layer 0 on red, right shows layer 3 on green.
  auto* left = addCamera({0, 0, -5}, {0, 0, 0}, {1, 0, 0, 1});
  left->viewport = {0, 0, 0.5f, 1};
  left->cullingMask = 1u << 0;
  // Both cameras stand at the same place and both boxes sit at the origin, so only the masks
  // decide which box each half shows.
  auto* right = addCamera({0, 0, -5}, {0, 0, 0}, {0, 1, 0, 1});
  right->viewport = {0.5f, 0, 0.5f, 1};
  right->cullingMask = 1u << 3;
  // The higher depth makes this camera draw second, which the depth-only part below relies on.
  right->depth = 1;
  auto* white = addShape(eng::PrimitiveShape::Box, {0, 0, 0}, glm::vec3(1.0f), {1, 1, 1, 1});
  white->getComponent<eng::MeshRenderer>()->material->unlit = true;
  auto* blue = addShape(eng::PrimitiveShape::Box, {0, 0, 0}, glm::vec3(1.0f), {0, 0, 1, 1});
  blue->getComponent<eng::MeshRenderer>()->material->unlit = true;
  blue->layer = 3;
  frame();
  const int qx = kWidth / 4, mid = kHeight / 2;
  // A quarter and three quarters of the width are the centres of the two half-screen viewports,
  // where the boxes appear. The corners show only background.
  Rgb leftCentre = at(qx, mid), rightCentre = at(3 * qx, mid);
  Rgb leftCorner = at(2, 2), rightCorner = at(kWidth - 3, 2);
  EXPECT_EQ(leftCentre.brightness(), 765) << "layer 0 object in the left camera";
  EXPECT_EQ(rightCentre.b, 255);
  EXPECT_EQ(rightCentre.r + rightCentre.g, 0) << "layer 3 object alone in the right camera";
  EXPECT_EQ(leftCorner.r, 255);
  EXPECT_EQ(rightCorner.g, 255);

  // Clearing only depth keeps what the earlier camera drew underneath.
  right->viewport = {0, 0, 1, 1};
  // The right camera now covers the whole screen but leaves colour alone. The left half keeps the
  // red of the left camera, and the right half, which no camera clears to a colour any more, must
  // be black rather than last frame's green.
  right->clear = eng::CameraClear::DepthOnly;
  frame();
  EXPECT_EQ(at(2, 2).r, 255) << "left camera's background stays";
  EXPECT_EQ(at(kWidth - 3, 2).brightness(), 0) << "nothing drew there this frame";
}

TEST_F(PassesTest, RenderTextureCameraFeedsAUiImage) {
  auto target = eng::RenderTexture::create(32, 32);
  auto* rtCam = addCamera({0, 0, -5}, {0, 0, 0}, {0, 1, 0, 1});
  // The camera draws into the texture instead of the screen, so its green background can reach the
  // screen only through the UI image.
  rtCam->targetTexture = target;
  rtCam->cullingMask = 0;  // background only
  rtCam->depth = 5;        // a later depth, still drawn before screen cameras
  addCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
  auto& ui = eng::UiDrawList::of(engine);
  // The builder runs during frame() and captures target by reference, so target has to outlive the
  // frames drawn here.
  ui.setBuilder([&](eng::UiDrawList& l) { l.addRect({10, 10, 40, 30}, {255, 255, 255, 255}, target); });
  frame();
  // The image covers x 10 to 50 and y 10 to 40. This point is its centre, while (60, 60) lies
  // outside and shows the screen camera's black.
  EXPECT_EQ(at(30, 25).g, 255);
  EXPECT_EQ(at(30, 25).r, 0);
  EXPECT_EQ(at(60, 60).brightness(), 0);
}

TEST_F(PassesTest, UiBatchesBlendInOrderAndRespectTheirClip) {
  addCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
  const std::uint8_t px[4] = {0, 0, 255, 255};
  auto blueTex = eng::Texture::fromRgba(1, 1, px);
  auto& ui = eng::UiDrawList::of(engine);
  ui.setBuilder([&](eng::UiDrawList& l) {
    l.addRect({0, 0, 80, 60}, {255, 0, 0, 255});                 // red
    // Alpha 128 of 255 is about 0.502, so the blue contributes 128 and the red underneath keeps
    // 255 x 0.498, about 127. Drawn in the other order, the red would hide the blue.
    l.addRect({20, 20, 40, 20}, {255, 255, 255, 128}, blueTex);  // half blue over it
    l.addRect({0, 0, 160, 120}, {0, 255, 0, 255}, nullptr, {0, 0}, {1, 1},
              eng::UiRect{100, 80, 10, 10});  // green, clipped
  });
  frame();
  // The green rectangle spans all four points, but its clip covers only x 100 to 110 and y 80 to
  // 90. Just the third point may turn green; the first two also show that the clip protects what
  // was drawn earlier.
  Rgb red = at(5, 5), mixed = at(30, 30), clipped = at(105, 85), outside = at(120, 100);
  EXPECT_EQ(red.r, 255);
  EXPECT_NEAR(mixed.r, 127, 2);
  EXPECT_NEAR(mixed.b, 128, 2);
  EXPECT_EQ(clipped.g, 255);
  EXPECT_EQ(outside.brightness(), 0);
}

// A screen-space first frame (a splash) goes out without the multisampled screen
// buffer; the next frame makes it, and every camera frame draws through it.
TEST_F(PassesTest, ScreenBufferWaitsForTheSecondFrameWhenTheFirstHasNoCamera) {
  ASSERT_FALSE(renderer->screenBufferMade()) << "nothing made before the first frame";
  eng::UiDrawList::of(engine).setBuilder([](eng::UiDrawList& l) {
    l.addRect({0, 0, 40, 30}, {255, 0, 0, 255});
  });
  frame();
  EXPECT_FALSE(renderer->screenBufferMade());
  EXPECT_EQ(at(5, 5).r, 255) << "the UI is on the first frame";
  EXPECT_EQ(at(100, 100).brightness(), 0) << "no camera: black";
  frame();
  EXPECT_TRUE(renderer->screenBufferMade()) << "ready before a later scene's first camera frame";
  // The builder is still set, so this frame has both layers: the camera's green background and the
  // red rectangle, which must stay on top of it.
  addCamera({0, 0, -5}, {0, 0, 0}, {0, 1, 0, 1});
  frame();
  EXPECT_EQ(at(100, 100).g, 255) << "a camera added later draws through the buffer";
  EXPECT_EQ(at(5, 5).r, 255);
}

TEST_F(PassesTest, ScreenBufferIsMadeByAFirstFrameThatDrawsACamera) {
  addCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 1, 1});
  frame();
  EXPECT_TRUE(renderer->screenBufferMade());
  EXPECT_EQ(at(100, 100).b, 255) << "the camera's background on the first frame";
}

TEST_F(PassesTest, ParticleBurstDrawsSpritesInOneCallAndFadesOut) {
  addCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
  auto* o = engine.createObject("Burst");
  auto* burst = o->addComponent<eng::ParticleBurst>();
  burst->sprite = eng::ParticleSprite::Circle;
  burst->count = 40;
  // Without speed or gravity all 40 sprites stay stacked at the origin, so the centre pixel is
  // covered for as long as the burst lives.
  burst->speed = 0.0f;
  burst->gravity = {0, 0, 0};
  burst->startSize = burst->endSize = 1.0f;
  burst->lifeSeconds = 0.5f;
  burst->lifetimeVariation = 0.0f;
  burst->colourOverLife = {{1, 1, 0, 1}, {1, 1, 0, 1}};
  frame();
  // Taken from a frame without particles, so the difference afterwards is what the burst alone
  // adds: one draw call for all 40 sprites.
  const int before = renderer->stats().drawCalls;
  burst->play();
  frame();
  EXPECT_EQ(renderer->stats().particles, 40);
  EXPECT_EQ(renderer->stats().drawCalls, before + 1);
  Rgb centre = at(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(centre.g, 200);
  // 40 frames of 1/60 second make about 0.67 seconds, longer than the 0.5 second life.
  for (int i = 0; i < 40; ++i) engine.frame(1.0 / 60.0);
  EXPECT_FALSE(burst->isPlaying());
  frame();
  EXPECT_EQ(at(kWidth / 2, kHeight / 2).brightness(), 0);
}

TEST_F(PassesTest, TextureUpdatedInPlaceShowsItsNewImageNextFrame) {
  // A video player or a text label rewrites the same texture every frame.
  addCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
  // The green image is two pixels wide and the red one a single pixel, so the update below changes
  // the texture's size as well as its content.
  const std::uint8_t red[4] = {255, 0, 0, 255}, green[8] = {0, 255, 0, 255, 0, 255, 0, 255};
  auto tex = eng::Texture::fromRgba(1, 1, red);
  eng::UiDrawList::of(engine).setBuilder([&](eng::UiDrawList& l) {
    l.addRect({0, 0, 50, 50}, {255, 255, 255, 255}, tex);
  });
  frame();
  EXPECT_EQ(at(25, 25).r, 255);
  // The builder is not set again: it keeps using the same texture object, and the new image has to
  // show through that.
  ASSERT_TRUE(tex->update(2, 1, green));
  frame();
  EXPECT_EQ(at(25, 25).r, 0);
  EXPECT_EQ(at(25, 25).g, 255);
  // The builder still adds the rectangle every frame. With its texture released it must vanish,
  // not turn into a plain white box.
  tex->release();
  frame();
  EXPECT_EQ(at(25, 25).brightness(), 0) << "a released texture draws nothing";
}

TEST_F(PassesTest, FpsCounterDrawsOnlyWhenShown) {
  addCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
  // Counts bright green pixels in the top left 80 x 30 area. The background is black and nothing
  // else is drawn, so any such pixel comes from the counter.
  auto litPixelsTopLeft = [&] {
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 80; ++x) n += at(x, y).g > 200;
    return n;
  };
  frame();
  EXPECT_EQ(litPixelsTopLeft(), 0);
  renderer->fpsCounter = eng::FpsCounterMode::Shown;
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_GT(litPixelsTopLeft(), 20);
  EXPECT_GT(renderer->measuredFps(), 0.0f);
  renderer->fpsCounter = eng::FpsCounterMode::Off;
  frame();
  EXPECT_EQ(litPixelsTopLeft(), 0);
}

TEST_F(PassesTest, TransparentObjectsBlendBackToFrontWhateverTheirSceneOrder) {
  addCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
  // The near one is created first: drawn in scene order it would end up underneath.
  for (auto [z, colour] :
       {std::pair{0.0f, glm::vec4(1, 0, 0, 0.5f)}, std::pair{1.0f, glm::vec4(0, 0, 1, 0.5f)}}) {
    // The camera looks along +Z from z = -5, so the red box at z = 0 is nearer than the blue one
    // at z = 1.
    auto* q = addShape(eng::PrimitiveShape::Box, {0, 0, z}, {2, 2, 0.1f}, colour);
    q->getComponent<eng::MeshRenderer>()->material->unlit = true;
  }
  frame();
  Rgb c = at(kWidth / 2, kHeight / 2);
  // Blue over black, then red over that: red 0.5, blue 0.25.
  EXPECT_NEAR(c.r, 128, 3);
  // Drawn in scene order the two values would swap, with red near 64 and blue near 128, so these
  // checks tell the orders apart.
  EXPECT_NEAR(c.b, 64, 3);
}

}  // namespace
}  // namespace render_test
