// Lit runs next to each other that differ only in mesh are one draw: the picture
// is the one of a call per run (the triangles keep their order, so blended ghosts
// over each other and over water stay as they were), a moved object is drawn at
// its new place without copying the meshes again, and what changes the look
// (a texture, water) still splits the call.
#include <algorithm>
#include <tuple>

#include <epoxy/gl.h>

#include "gl_fixture.hpp"

namespace render_test {
namespace {

class LitJoinTest : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    addLight({50, 30, 0});
    camera = addCamera({0, 3, -7}, {0, 0, 0}, {0.3f, 0.4f, 0.5f, 1});
    camera->isMain = true;
    addShape(eng::PrimitiveShape::Plane, {0, -0.5f, 0}, {12, 1, 12}, {0.8f, 0.8f, 0.7f, 1});
    const eng::PrimitiveShape shapes[] = {eng::PrimitiveShape::Box, eng::PrimitiveShape::Sphere,
                                          eng::PrimitiveShape::Cylinder, eng::PrimitiveShape::RoundedBox};
    for (int i = 0; i < 4; ++i) {
      solids[i] = addShape(shapes[i], {-2.4f + 1.6f * static_cast<float>(i), 0.2f, 0}, glm::vec3(1.0f),
                           {0.2f * static_cast<float>(i + 1), 0.9f - 0.2f * static_cast<float>(i), 0.4f, 1});
      solids[i]->getComponent<eng::MeshRenderer>()->material->gloss = 0.25f * static_cast<float>(i);
      solids[i]->getComponent<eng::MeshRenderer>()->material->specular = 0.5f;
    }
  }

  // Half-transparent ghosts in front, overlapping each other and a wavy water
  // plane sorted between them (its program differs, so it splits their call).
  void addGhostsAndWater() {
    const eng::PrimitiveShape shapes[] = {eng::PrimitiveShape::Sphere, eng::PrimitiveShape::Box,
                                          eng::PrimitiveShape::Capsule, eng::PrimitiveShape::Box};
    const float zs[] = {-1.0f, -1.3f, -2.6f, -2.9f};
    for (int i = 0; i < 4; ++i) {
      auto* g = addShape(shapes[i], {-0.6f + 0.4f * static_cast<float>(i), 0.6f, zs[i]}, glm::vec3(0.9f),
                         {0.9f, 0.3f + 0.2f * static_cast<float>(i), 0.2f, 0.5f});
      g->getComponent<eng::MeshRenderer>()->castShadows = false;
    }
    auto* water = addShape(eng::PrimitiveShape::Plane, {0, 0.1f, -2.0f}, {3, 1, 1}, {0.1f, 0.4f, 0.8f, 0.6f});
    water->getComponent<eng::MeshRenderer>()->material->waves = 0.05f;
    engine.time().timeScale = 0.0;  // the swell stands still, so two frames can be compared
  }

  // Draw calls of the last frame's lit passes (the shadow map may be kept).
  int litDraws() const { return renderer->stats().drawCalls - renderer->stats().shadowDrawCalls; }

  // This frame drawn again with joining off: its pixels and its lit draw calls.
  std::vector<std::uint8_t> perRun(int& draws) {
    renderer->setLitRunJoining(false);
    frame();
    draws = litDraws();
    renderer->setLitRunJoining(true);
    return pixels;
  }

  eng::Camera* camera = nullptr;
  eng::SceneObject* solids[4] = {};
};

TEST_F(LitJoinTest, OpaqueRunsOfFourMeshesAreOneDrawWithTheSamePixels) {
  frame();
  const eng::RenderStats joined = renderer->stats();
  const int joinedDraws = litDraws();
  const std::vector<std::uint8_t> picture = pixels;
  int perRunDraws = 0;
  const std::vector<std::uint8_t> separate = perRun(perRunDraws);
  // Floor and the four solids share a look: casters first, then the floor, all
  // in one call.
  EXPECT_EQ(joinedDraws, 1);
  EXPECT_EQ(perRunDraws, 5);
  EXPECT_EQ(joined.objectsDrawn, 5);
  EXPECT_EQ(picture, separate);
  // Each keeps its own colour: the middle of each solid differs from the others.
  std::vector<int> reds;
  for (auto* o : solids) reds.push_back(atScreen(camera->worldToScreenPoint(o->transform().position())).r);
  std::sort(reds.begin(), reds.end());
  EXPECT_EQ(std::unique(reds.begin(), reds.end()), reds.end());
}

TEST_F(LitJoinTest, WorkPiecesFlushBetweenSmallerDrawsWithTheSamePixels) {
  addGhostsAndWater();
  struct Case {
    const char* name;
    int pieceVertices;
    bool split;  // more draws than in one piece, and flushes between them
  };
  const Case cases[] = {
      {"one piece", 0, false},
      {"pieces larger than the frame's work", 1 << 20, false},
      {"pieces smaller than a sphere", 150, true},
      {"a piece per draw", 1, true},
  };
  // A fresh renderer hands in pieces on a CPU rasteriser (this driver's kind).
  const auto* driver = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  EXPECT_EQ(renderer->workPieces(),
            eng::GlRenderer::isCpuRasteriser(driver ? driver : "") ? eng::GlRenderer::kCpuPieceVertices : 0);
  renderer->setWorkPieces(0);
  frame();
  const std::vector<std::uint8_t> whole = pixels;
  const int wholeDraws = litDraws();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer->setWorkPieces(c.pieceVertices);
    frame();
    EXPECT_EQ(pixels, whole);
    EXPECT_EQ(renderer->stats().objectsDrawn, 10);
    if (c.split) {
      EXPECT_GT(litDraws(), wholeDraws) << "joined draws end at a piece's size";
      EXPECT_GE(renderer->stats().flushes, 2);
    } else {
      EXPECT_EQ(litDraws(), wholeDraws);
      EXPECT_EQ(renderer->stats().flushes, 0);
    }
  }
}

TEST(WorkPieces, AreOnByDefaultOnlyOnACpuRasteriser) {
  struct Case {
    const char* renderer;
    bool cpu;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Google SwiftShader", true},
      {"Mali-G78", false},
      {"Adreno (TM) 650", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::GlRenderer::isCpuRasteriser(c.renderer), c.cpu) << c.renderer;
}

TEST_F(LitJoinTest, BlendedGhostsKeepTheirOrderAroundTheWater) {
  addGhostsAndWater();
  frame();
  const int joinedDraws = litDraws();
  const std::vector<std::uint8_t> picture = pixels;
  int perRunDraws = 0;
  const std::vector<std::uint8_t> separate = perRun(perRunDraws);
  // Opaque: one call (five runs); back to front: two far ghosts (one call), the
  // water, two near ones (one call).
  EXPECT_EQ(joinedDraws, 1 + 3);
  EXPECT_EQ(perRunDraws, 5 + 5);
  EXPECT_EQ(picture, separate);
}

TEST_F(LitJoinTest, AMovedObjectIsDrawnAtItsNewPlaceWithoutCopyingTheMeshesAgain) {
  frame();
  const int builds = renderer->litBatchBuilds();
  ASSERT_GE(builds, 1);
  const glm::vec3 from = solids[1]->transform().position();
  const Rgb there = atScreen(camera->worldToScreenPoint(from));
  solids[1]->transform().setPosition(from + glm::vec3(0, 1.5f, 0));
  solids[2]->transform().setEulerAngles({20, 40, 0});
  frame();
  EXPECT_EQ(renderer->litBatchBuilds(), builds) << "same meshes, same order: only their places change";
  const std::vector<std::uint8_t> moved = pixels;
  int draws = 0;
  EXPECT_EQ(moved, perRun(draws));
  const Rgb now = atScreen(camera->worldToScreenPoint(from));
  EXPECT_NE(std::tie(there.r, there.g, there.b), std::tie(now.r, now.g, now.b))
      << "the sphere left its old place";

  // A mesh edited in place is copied again and drawn in its new shape.
  auto* mr = solids[0]->getComponent<eng::MeshRenderer>();
  mr->mesh = eng::Mesh::makePrimitive(eng::PrimitiveShape::Box);
  frame();
  for (auto& v : mr->mesh->vertices) v.position.y += 0.8f;
  mr->mesh->finish();
  const int before = renderer->litBatchBuilds();
  frame();
  EXPECT_GT(renderer->litBatchBuilds(), before);
  const std::vector<std::uint8_t> edited = pixels;
  EXPECT_EQ(edited, perRun(draws));
}

TEST_F(LitJoinTest, ATextureSplitsTheJoinedDraw) {
  const std::uint8_t px[4] = {255, 255, 255, 255};
  solids[2]->getComponent<eng::MeshRenderer>()->material->texture = eng::Texture::fromRgba(1, 1, px);
  frame();
  // The textured cylinder draws alone (its look sorts after the other casters'),
  // and the floor after it: three lit calls.
  EXPECT_EQ(litDraws(), 3);
  const std::vector<std::uint8_t> picture = pixels;
  int draws = 0;
  EXPECT_EQ(picture, perRun(draws));
  EXPECT_EQ(draws, 5);
}

}  // namespace
}  // namespace render_test
