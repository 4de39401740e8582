// Draw-call counting and batching: draws of one mesh and look are one instanced
// call (each copy keeps its own place, colour, gloss and specular), state changes happen once per
// group, meshes go to the GPU once, and steady frames allocate nothing in the
// renderer.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/render/outline.hpp"
#include "engine/render/particle_atlas.hpp"
#include "engine/render/particle_burst.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "gl_fixture.hpp"

#include "support/counting_allocator.hpp"

namespace render_test {
namespace {

class BatchingTest : public GlFixture {
 protected:
  // 12 objects, two materials and two meshes interleaved in creation order, so
  // drawing in scene order would switch material and mesh on every draw.
  void buildGrid() {
    auto red = eng::Material::make({1, 0, 0, 1});
    auto blue = eng::Material::make({0, 0, 1, 1});
    for (int i = 0; i < 12; ++i) {
      auto* o = engine.createObject("Item");
      o->transform().setPosition({static_cast<float>(i % 4) - 1.5f, static_cast<float>(i / 4) - 1.0f, 0});
      o->transform().localScale = glm::vec3(0.5f);
      o->addComponent<eng::MeshRenderer>(
          eng::Mesh::primitive(i % 2 ? eng::PrimitiveShape::Box : eng::PrimitiveShape::Sphere),
          (i / 2) % 2 ? red : blue);
    }
  }
};

TEST_F(BatchingTest, EqualMeshAndLookDrawOnceWhateverTheColourPerCameraAndInTheShadowPass) {
  struct Case {
    const char* name;
    int cameras;
    bool shadows;
    int expectedDraws;
    bool joinMeshes = true;  // the shadow pass's caster batch and the lit runs' joining
  };
  // Two meshes, two colours of one look: one instanced run per mesh, the two runs
  // joined into one draw per camera, and the depth-only shadow pass draws both
  // meshes in one call. Without joining: two draws per camera, and the shadow
  // pass draws each mesh once.
  const Case cases[] = {
      {"one camera, no shadows", 1, false, 1},
      {"one camera, shadows", 1, true, 1 + 1},
      {"one camera, no shadows, one call per mesh", 1, false, 2, false},
      {"two cameras, shadows", 2, true, 2 + 1},
      {"two cameras, shadows, one call per mesh", 2, true, 2 * 2 + 2, false},
  };
  buildGrid();
  auto* light = addLight({50, 30, 0});
  std::vector<eng::Camera*> cams;
  float pitch = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (static_cast<int>(cams.size()) < c.cameras) cams.push_back(addCamera({0, 0, -6}, {0, 0, 0}));
    light->shadows = c.shadows;
    renderer->setShadowCasterBatch(c.joinMeshes);
    renderer->setLitRunJoining(c.joinMeshes);
    // A turn of the light, so the shadow map is drawn again rather than kept.
    light->object().transform().setEulerAngles({pitch += 1, 30, 0});
    frame();
    EXPECT_EQ(renderer->stats().shadowMapDraws, c.shadows ? 1 : 0);
    const eng::RenderStats& s = renderer->stats();
    EXPECT_EQ(s.drawCalls, c.expectedDraws);
    EXPECT_EQ(s.shadowDrawCalls, c.shadows ? (c.joinMeshes ? 1 : 2) : 0);
    EXPECT_EQ(s.objectsDrawn, 12 * c.cameras);
    EXPECT_EQ(s.shadowCasters, c.shadows ? 12 : 0);
    // Red and blue differ only in colour, which travels with each copy.
    EXPECT_EQ(s.materialChanges, c.cameras);
    EXPECT_LE(s.meshBinds, 2 * c.cameras + (c.shadows ? 2 : 0));
  }
}

TEST_F(BatchingTest, CopiesInOneDrawKeepTheirOwnPlaceAndColour) {
  const glm::vec4 colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  std::vector<eng::SceneObject*> boxes;
  for (int i = 0; i < 3; ++i) {
    auto* o = addShape(eng::PrimitiveShape::Box, {static_cast<float>(i - 1) * 1.6f, 0, 0}, glm::vec3(1.0f),
                       colours[i]);
    o->getComponent<eng::MeshRenderer>()->material->unlit = true;  // exact colours
    boxes.push_back(o);
  }
  auto* cam = addCamera({0, 0, -6}, {0, 0, 0});
  frame();
  EXPECT_EQ(renderer->stats().drawCalls, 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Rgb c =
        atScreen(cam->worldToScreenPoint(boxes[static_cast<std::size_t>(i)]->transform().position()));
    EXPECT_EQ(c.r, static_cast<int>(colours[i].r * 255));
    EXPECT_EQ(c.g, static_cast<int>(colours[i].g * 255));
    EXPECT_EQ(c.b, static_cast<int>(colours[i].b * 255));
  }
}

TEST_F(BatchingTest, CopiesInOneDrawKeepTheirOwnGlossAndSpecular) {
  // Two spheres side by side under a light from the camera's side: one shiny, one
  // dull. They share one call, and only the shiny one shows a highlight.
  auto* light = addLight({20, 0, 0}, /*shadows=*/false);
  light->ambientColour = glm::vec3(0.1f);
  auto* shiny = addShape(eng::PrimitiveShape::Sphere, {-0.9f, 0, 0}, glm::vec3(1.5f), {0.3f, 0.3f, 0.8f, 1});
  auto* dull = addShape(eng::PrimitiveShape::Sphere, {0.9f, 0, 0}, glm::vec3(1.5f), {0.3f, 0.3f, 0.8f, 1});
  auto& shinyLook = *shiny->getComponent<eng::MeshRenderer>()->material;
  shinyLook.gloss = 0.8f;
  shinyLook.specular = 1.0f;
  dull->getComponent<eng::MeshRenderer>()->material->specular = 0.0f;
  auto* cam = addCamera({0, 0, -6}, {0, 0, 0});
  frame();
  EXPECT_EQ(renderer->stats().drawCalls, 1);
  // The brightest red (the highlight is white; the surface has little red) on each half.
  auto brightestRed = [&](int x0, int x1) {
    int best = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = x0; x < x1; ++x) best = std::max(best, at(x, y).r);
    return best;
  };
  const int middle = static_cast<int>(cam->worldToScreenPoint({0, 0, 0}).x);
  EXPECT_GT(brightestRed(0, middle), 200) << "the shiny sphere's highlight";
  EXPECT_LT(brightestRed(middle, kWidth), 120) << "the dull sphere shows none";
}

TEST_F(BatchingTest, WhatChangesShadingOrMaskingSplitsARun) {
  struct Case {
    const char* name;
    void (*change)(eng::SceneObject& second);
    bool joinedAgain = false;  // the two runs are one joined draw (only the mesh differs)
  };
  const Case cases[] = {
      {"a texture",
       [](eng::SceneObject& o) {
         const std::uint8_t px[4] = {255, 255, 255, 255};
         o.getComponent<eng::MeshRenderer>()->material->texture = eng::Texture::fromRgba(1, 1, px);
       }},
      {"unlit", [](eng::SceneObject& o) { o.getComponent<eng::MeshRenderer>()->material->unlit = true; }},
      {"no shadows received",
       [](eng::SceneObject& o) { o.getComponent<eng::MeshRenderer>()->receiveShadows = false; }},
      {"outlined", [](eng::SceneObject& o) { o.addComponent<eng::Outline>(); }},
      {"another mesh",
       [](eng::SceneObject& o) {
         o.getComponent<eng::MeshRenderer>()->mesh = eng::Mesh::primitive(eng::PrimitiveShape::Sphere);
       },
       true},
  };
  engine.registerScene("Pair", [](eng::Engine&, eng::Scene&) { return true; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine.loadSceneNow("Pair"));
    addShape(eng::PrimitiveShape::Box, {-1, 0, 0}, glm::vec3(1.0f), {1, 0, 0, 1});
    auto* second = addShape(eng::PrimitiveShape::Box, {1, 0, 0}, glm::vec3(1.0f), {0, 0, 1, 1});
    addCamera({0, 0, -6}, {0, 0, 0});
    frame();
    const int together = renderer->stats().drawCalls;
    c.change(*second);
    frame();
    EXPECT_EQ(together, 1);
    // An outline adds its own hull draw on top of the split.
    EXPECT_EQ(renderer->stats().drawCalls,
              c.joinedAgain ? 1 : 2 + (second->getComponent<eng::Outline>() ? 1 : 0));
    EXPECT_EQ(renderer->stats().objectsDrawn, 2);
    renderer->setLitRunJoining(false);
    frame();
    EXPECT_EQ(renderer->stats().drawCalls, 2 + (second->getComponent<eng::Outline>() ? 1 : 0))
        << "the run is split";
    renderer->setLitRunJoining(true);
  }
}

TEST_F(BatchingTest, CulledLayersCostNoDrawCalls) {
  buildGrid();
  auto* cam = addCamera({0, 0, -6}, {0, 0, 0});
  cam->cullingMask = 1u << 5;  // nothing is on layer 5
  frame();
  EXPECT_EQ(renderer->stats().drawCalls, 0);
  EXPECT_EQ(renderer->stats().cameras, 1);
}

TEST_F(BatchingTest, SharedMeshesAreUploadedOnceAcrossFrames) {
  auto mesh = eng::Mesh::makePrimitive(eng::PrimitiveShape::Torus);
  for (int i = 0; i < 3; ++i) {
    auto* o = engine.createObject("Torus");
    o->addComponent<eng::MeshRenderer>(mesh, eng::Material::make({1, 1, 1, 1}));
  }
  addCamera({0, 0, -4}, {0, 0, 0});
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(mesh->uploadCount(), 1);
  // Editing the vertices is the one thing that sends it again.
  for (auto& v : mesh->vertices) v.position *= 1.1f;
  mesh->finish();
  frame();
  frame();
  EXPECT_EQ(mesh->uploadCount(), 2);
}

TEST_F(BatchingTest, SteadyFramesDoNotAllocateInTheRenderer) {
#if !PS_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
#else
  buildGrid();
  addLight({50, 30, 0});
  addCamera({0, 0, -6}, {0, 0, 0});
  auto* burst = engine.createObject("Burst")->addComponent<eng::ParticleBurst>();
  burst->lifeSeconds = 100.0f;
  burst->play();
  auto& ui = eng::UiDrawList::of(engine);
  ui.setBuilder([](eng::UiDrawList& l) { l.addRect({0, 0, 10, 10}, {255, 255, 255, 255}); });
  renderer->fpsCounter = eng::FpsCounterMode::Shown;
  for (int i = 0; i < 3; ++i) frame();  // warm-up: buffers reach their sizes
  const long before = gAllocations.load();
  for (int i = 0; i < 5; ++i) renderer->render(engine);
  EXPECT_EQ(gAllocations.load() - before, 0);
#endif
}

// The particle atlas is drawn by code on the CPU: installing a renderer makes it,
// so the frame of the first burst only looks it up.
TEST(ParticleAtlas, InstallingARendererMakesItSoTheFirstBurstAllocatesNothing) {
#if !PS_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
#else
  // Released, as if no renderer had made it yet in this program.
  eng::particleAtlas()->release();
  eng::Engine engine;
  eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>());
  const long before = gAllocations.load();
  const std::shared_ptr<eng::Texture> atlas = eng::particleAtlas();
  EXPECT_EQ(gAllocations.load() - before, 0);
  ASSERT_TRUE(atlas);
  EXPECT_FALSE(atlas->released());
  EXPECT_EQ(atlas->width(), eng::kParticleCellSize * eng::kParticleSpriteCount);
  EXPECT_EQ(atlas->height(), eng::kParticleCellSize);
#endif
}

}  // namespace
}  // namespace render_test
