// Headless checks of render data: image decoding into textures, in-place
// updates, primitive meshes, UI draw-list batching, particle simulation.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image_write.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/particle_burst.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace {

// Packs tightly laid out RGBA rows (stride w * 4) into PNG bytes held in memory, so the tests need
// no image files. The pixel vector must hold w * h * 4 bytes, because the encoder reads that many
// without knowing the vector's size.
std::vector<std::uint8_t> encodePng(int w, int h, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
        // Appending rather than assigning keeps the result whole however many pieces the encoder
        // hands over.
        o->insert(o->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

// ---- textures ------------------------------------------------------------------

TEST(Texture, DecodesPngBytesTopRowFirst) {
  // 2x2: red, green / blue, half-transparent white.
  const std::vector<std::uint8_t> img = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  auto t = eng::Texture::fromImageBytes(encodePng(2, 2, img), "test.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->height(), 2);
  // Comparing the full byte list fixes the row order and the channel order, and shows that the
  // alpha of 128 leaves the white beside it at 255.
  EXPECT_EQ(t->pendingPixels(), img);
}

TEST(Texture, RefusesBadInputWithALogLineNamingTheSource) {
  eng::log::setEcho(false);
  eng::LogCapture capture;
  const std::vector<std::uint8_t> junk = {'<', 'h', 't', 'm', 'l', '>', 0, 1, 2, 3};
  EXPECT_EQ(eng::Texture::fromImageBytes(junk, "creatives/icon.png"), nullptr);
  EXPECT_TRUE(capture.contains("creatives/icon.png"));
  EXPECT_EQ(eng::Texture::fromImageBytes({}, "empty.png"), nullptr);
  // A truncated PNG (first half of a valid one).
  auto png = encodePng(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200));
  // The cut keeps the PNG signature at the front, so a check of the signature alone would accept
  // these bytes; the refusal has to come from decoding further.
  png.resize(png.size() / 2);
  EXPECT_EQ(eng::Texture::fromImageBytes(png, "half.png"), nullptr);
  const std::uint8_t px[4] = {1, 2, 3, 4};
  // Each call breaks one argument only: first a zero width with real pixels, then a good size with
  // null pixels.
  EXPECT_EQ(eng::Texture::fromRgba(0, 4, px), nullptr);
  EXPECT_EQ(eng::Texture::fromRgba(4, 4, nullptr), nullptr);
}

TEST(Texture, UpdateReplacesTheImageInPlace) {
  // The sizes differ on purpose, 16 bytes against 24, so the update has to change the dimensions
  // and the storage and cannot just overwrite the old bytes.
  const std::vector<std::uint8_t> a(4 * 4, 10), b(3 * 2 * 4, 99);
  auto t = eng::Texture::fromRgba(2, 2, a.data());
  ASSERT_NE(t, nullptr);
  const eng::Texture* same = t.get();
  EXPECT_TRUE(t->update(3, 2, b.data()));
  EXPECT_EQ(t.get(), same);
  EXPECT_EQ(t->width(), 3);
  EXPECT_EQ(t->pendingPixels(), b);
  EXPECT_FALSE(t->update(-1, 2, b.data()));
  EXPECT_EQ(t->width(), 3) << "a refused update leaves the image";
  t->release();
  EXPECT_TRUE(t->released());
  EXPECT_TRUE(t->pendingPixels().empty());
}

TEST(Texture, SurfacesOfAnyFormatArriveAsRgba) {
  // ARGB8888 is a packed 32-bit value, so on a little-endian machine the first pixel lies in
  // memory as 30, 20, 10, 40. A plain byte copy would therefore fail the comparison with 10, 20,
  // 30, 40 below.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  auto* p = static_cast<Uint32*>(s->pixels);
  p[0] = SDL_MapRGBA(s->format, 10, 20, 30, 40);
  p[1] = SDL_MapRGBA(s->format, 200, 150, 100, 255);
  auto t = eng::Texture::fromSurface(s);
  // Freed before the pixels are compared, so the texture must hold its own copy and not point into
  // the surface.
  SDL_FreeSurface(s);
  ASSERT_NE(t, nullptr);
  const std::vector<std::uint8_t> want = {10, 20, 30, 40, 200, 150, 100, 255};
  EXPECT_EQ(t->pendingPixels(), want);
}

// ---- meshes ----------------------------------------------------------------------

TEST(Mesh, PrimitivesFitTheUnitCubeAndFaceOutwards) {
  struct Case {
    eng::PrimitiveShape shape;
    // Checked on both sides of zero, so a shape of the right size that is not centred on the
    // origin fails too.
    glm::vec3 halfExtent;  // what the header promises
  };
  const Case cases[] = {
      {eng::PrimitiveShape::Box, glm::vec3(0.5f)},       {eng::PrimitiveShape::Sphere, glm::vec3(0.5f)},
      {eng::PrimitiveShape::Cylinder, glm::vec3(0.5f)},  {eng::PrimitiveShape::Cone, glm::vec3(0.5f)},
      {eng::PrimitiveShape::Torus, {0.5f, 0.15f, 0.5f}}, {eng::PrimitiveShape::Capsule, {0.25f, 0.5f, 0.25f}},
      {eng::PrimitiveShape::Plane, {0.5f, 0.0f, 0.5f}},  {eng::PrimitiveShape::RoundedBox, glm::vec3(0.5f)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(eng::primitiveShapeName(k.shape)));
    auto m = eng::Mesh::primitive(k.shape);
    ASSERT_FALSE(m->indices.empty());
    // The winding loop below reads indices i, i + 1 and i + 2, so a count that is not a multiple
    // of three would run past the end.
    ASSERT_EQ(m->indices.size() % 3, 0u);
    EXPECT_EQ(eng::Mesh::primitive(k.shape), m) << "shared, not rebuilt";
    for (int axis = 0; axis < 3; ++axis) {
      // Round shapes reach their extent only at a vertex on the axis: allow the facets.
      EXPECT_NEAR(m->boundsMax()[axis], k.halfExtent[axis], 2e-2f) << "axis " << axis;
      EXPECT_NEAR(-m->boundsMin()[axis], k.halfExtent[axis], 2e-2f) << "axis " << axis;
    }
    int inward = 0;
    for (std::size_t i = 0; i < m->indices.size(); i += 3) {
      const auto& a = m->vertices[m->indices[i]];
      const auto& b = m->vertices[m->indices[i + 1]];
      const auto& c = m->vertices[m->indices[i + 2]];
      // The order of the corners sets the direction of this cross product. A triangle without area
      // gives a zero vector, and the <= 0 test below counts it as inward as well.
      const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      // Counter-clockwise seen from outside: the face normal agrees with the vertex
      // normals, and for these convex-ish shapes points away from the centre axis.
      if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++inward;
    }
    // Counting first gives one failure per shape with the number of bad triangles, instead of one
    // per triangle.
    EXPECT_EQ(inward, 0);
    for (const auto& v : m->vertices) ASSERT_NEAR(glm::length(v.smoothNormal), 1.0f, 1e-3f);
  }
}

TEST(Mesh, BoxCornersShareOneSmoothNormal) {
  // The outline pushes along smooth normals: the three copies of a corner must
  // move together or the outline opens at the corners.
  auto m = eng::Mesh::primitive(eng::PrimitiveShape::Box);
  int corners = 0;
  for (const auto& v : m->vertices)
    if (glm::all(glm::equal(v.position, glm::vec3(0.5f)))) {
      ++corners;
      // Both vectors have unit length, so a dot product of 1 means the same direction. An
      // unsmoothed face normal such as (1, 0, 0) would give only about 0.577.
      EXPECT_NEAR(glm::dot(v.smoothNormal, glm::normalize(glm::vec3(1))), 1.0f, 1e-4f);
    }
  // Three faces meet at a corner, and each needs its own vertex there for its own flat normal.
  EXPECT_EQ(corners, 3);
}

// ---- UI draw list ----------------------------------------------------------------

TEST(UiDrawList, ConsecutiveTrianglesShareABatchUntilTextureOrClipChanges) {
  eng::UiDrawList l;
  const std::uint8_t px[4] = {255, 255, 255, 255};
  auto tex = eng::Texture::fromRgba(1, 1, px);
  l.addRect({0, 0, 10, 10}, {255, 0, 0, 255});
  l.addRect({10, 0, 10, 10}, {0, 255, 0, 255});           // same: joins
  l.addRect({0, 10, 10, 10}, {255, 255, 255, 255}, tex);  // texture: new batch
  l.addRect({0, 20, 10, 10}, {255, 255, 255, 255}, tex, {0, 0}, {1, 1},
            eng::UiRect{0, 0, 5, 5});  // clip: new
  l.addRect({0, 30, 10, 10}, {255, 255, 255, 255}, tex, {0, 0}, {1, 1}, eng::UiRect{0, 0, 5, 5});  // joins
  l.addRect({0, 40, 10, 10}, {255, 255, 255, 255});  // back to none: new
  ASSERT_EQ(l.batches().size(), 4u);
  // A rectangle is two triangles, so six vertices: two joined rectangles make 12 and a lone one 6.
  const std::uint32_t counts[] = {12, 6, 12, 6};
  // Batches must lie end to end in the vertex array, so the expected starts are 0, 12, 18 and 30,
  // and the sum is 36.
  std::uint32_t first = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(l.batches()[i].vertexCount, counts[i]) << i;
    EXPECT_EQ(l.batches()[i].firstVertex, first) << i;
    first += counts[i];
  }
  EXPECT_EQ(l.vertices().size(), 36u);
  // Submission order is kept: the second rect's first vertex follows the first's.
  EXPECT_EQ(l.vertices()[6].colour, glm::u8vec4(0, 255, 0, 255));
  EXPECT_EQ(l.vertices()[6].position, glm::vec2(10, 0));
}

TEST(UiDrawList, DropsIncompleteTrianglesAndRebuildsFromItsBuilder) {
  eng::UiDrawList l;
  // Seven vertices are two whole triangles and one left over, which must be dropped.
  std::vector<eng::UiVertex> v(7);
  l.addTriangles(v);
  EXPECT_EQ(l.vertices().size(), 6u);
  l.rebuild();  // no builder: what was submitted stays
  EXPECT_EQ(l.vertices().size(), 6u);
  int calls = 0;
  l.setBuilder([&](eng::UiDrawList& list) {
    ++calls;
    list.addRect({0, 0, 1, 1}, {255, 255, 255, 255});
  });
  l.rebuild();
  l.rebuild();
  EXPECT_EQ(calls, 2);
  // Without the clearing, the six submitted vertices and two builds of six would add up to 18.
  EXPECT_EQ(l.vertices().size(), 6u) << "cleared before each build";
}

TEST(UiDrawList, TheNullRendererBuildsItEveryFrame) {
  eng::Engine engine;
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>());
  int builds = 0;
  // The builder adds nothing and only counts, so the total shows how often a frame asks for the
  // list.
  eng::UiDrawList::of(engine).setBuilder([&](eng::UiDrawList&) { ++builds; });
  for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60.0);
  EXPECT_EQ(builds, 3);
  // Installing again replaces the renderer without a second Render hook.
  eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>());
  engine.frame(1.0 / 60.0);
  // One more frame makes 3 + 1 = 4; a second hook would build twice in that frame and give 5. The
  // builder set earlier also has to outlast the change of renderer.
  EXPECT_EQ(builds, 4);
}

// ---- particles -------------------------------------------------------------------

class ParticleTest : public ::testing::Test {
 protected:
  // The scene has to be loaded before burst() creates objects in it.
  void SetUp() override {
    engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("S"));
  }
  // Gives each burst an object of its own and sets the seed before the caller plays it. The
  // returned pointer does not own the component.
  eng::ParticleBurst* burst(std::uint32_t seed) {
    auto* b = engine.createObject("Burst")->addComponent<eng::ParticleBurst>();
    b->seed = seed;
    return b;
  }
  eng::Engine engine;
};

TEST_F(ParticleTest, ASeededBurstRepeatsAndLeavesTheEngineRandomAlone) {
  eng::rng().seed(42);
  // A separate generator with the same seed foretells the first value of the shared one, which
  // matches at the end only if neither burst drew from it.
  const float expected = eng::Random(42).value();
  auto* a = burst(7);
  auto* b = burst(7);
  a->play();
  b->play();
  ASSERT_EQ(a->particles().size(), 24u);
  for (std::size_t i = 0; i < a->particles().size(); ++i)
    EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
  EXPECT_EQ(eng::rng().value(), expected) << "effects must not shift the game's random sequence";
}

TEST_F(ParticleTest, ParticlesFlyInsideTheConeFallAndDie) {
  auto* b = burst(3);
  b->coneAngle = 20.0f;
  b->speed = 4.0f;
  // With no variation in speed or lifetime, the checks below can use exact numbers.
  b->speedVariation = 0.0f;
  b->lifeSeconds = 1.0f;
  b->lifetimeVariation = 0.0f;
  b->play();
  for (const auto& p : b->particles()) {
    EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-4f);
    // The object is not rotated, so the cone opens around +Y. A smaller angle has a larger cosine,
    // hence "at least cos 20", about 0.94.
    EXPECT_GE(glm::dot(glm::normalize(p.velocity), glm::vec3(0, 1, 0)),
              std::cos(glm::radians(20.0f)) - 1e-4f);
  }
  // Copied, because simulate() changes the particle's velocity in place.
  const glm::vec3 v0 = b->particles()[0].velocity;
  b->simulate(0.5f);
  EXPECT_NEAR(b->particles()[0].velocity.y, v0.y + b->gravity.y * 0.5f, 1e-4f);
  // The two steps add up to 1.1 seconds, past the lifetime of exactly 1, so no particle is left to
  // keep the burst playing.
  b->simulate(0.6f);
  EXPECT_FALSE(b->isPlaying());
}

TEST_F(ParticleTest, ColourAndSizeFollowTheLifeOfTheParticle) {
  auto* b = burst(1);
  // Three colours spread evenly over the life: at its start, middle and end.
  b->colourOverLife = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}};
  b->startSize = 2.0f;
  b->endSize = 0.0f;
  // A particle made by hand lets the test set the age directly, without playing or simulating the
  // burst.
  eng::Particle p;
  p.lifetime = 2.0f;
  struct Case {
    float age;
    glm::vec4 colour;
    float size;
  };
  // With a lifetime of 2, age 0.5 is a quarter of the life: halfway from the first colour to the
  // second, and size 2 - 2 * 0.25 = 1.5. Age 5 is past the end and must hold the last values.
  const Case cases[] = {{0.0f, {1, 0, 0, 1}, 2.0f},
                        {0.5f, {0.5f, 0.5f, 0, 1}, 1.5f},
                        {1.0f, {0, 1, 0, 1}, 1.0f},
                        {2.0f, {0, 0, 1, 0}, 0.0f},
                        {5.0f, {0, 0, 1, 0}, 0.0f}};
  for (const Case& c : cases) {
    p.age = c.age;
    const glm::vec4 got = b->colourAt(p);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.colour[i], 1e-5f) << "age " << c.age;
    EXPECT_NEAR(b->sizeAt(p), c.size, 1e-5f) << "age " << c.age;
  }
}

TEST_F(ParticleTest, RealTimeBurstsRunWhileTheGameIsPaused) {
  auto* scaled = burst(1);
  auto* real = burst(2);
  real->useRealTime = true;
  for (auto* b : {scaled, real}) {
    b->lifeSeconds = 0.5f;
    b->lifetimeVariation = 0.0f;
  }
  engine.frame(1.0 / 60.0);  // started
  scaled->play();
  real->play();
  // The 40 frames last about 0.67 real seconds but only about 0.0067 scaled ones. With lives of
  // 0.5 seconds, the real-time burst ends and the scaled one has barely begun.
  engine.time().timeScale = 0.01;
  for (int i = 0; i < 40; ++i) engine.frame(1.0 / 60.0);
  EXPECT_TRUE(scaled->isPlaying());
  EXPECT_FALSE(real->isPlaying());
}

}  // namespace
