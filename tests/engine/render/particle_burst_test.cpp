// Particle bursts, simulated without GL: seeded repeats that leave the engine's
// random sequence alone, the cone, gravity and death, colour and size over life.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/particle_burst.hpp"

namespace {

// Each test builds its own engine and loads one scene in SetUp. A failed ASSERT there keeps the
// test body from running, so the tests can create objects without checking for a scene.
class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("S"));
  }
  // Sets only the seed, so whatever a test does not assign keeps the component's default. The
  // engine's object holds the component, and tests do not delete the pointer.
  eng::ParticleBurst* burst(std::uint32_t seed) {
    auto* b = engine.createObject("Burst")->addComponent<eng::ParticleBurst>();
    b->seed = seed;
    return b;
  }
  eng::Engine engine;
};

TEST_F(ParticleTest, ASeededBurstRepeatsAndLeavesTheEngineRandomAlone) {
  eng::rng().seed(42);
  // The first draw of a separate generator with the same seed. If either burst drew even one
  // number from eng::rng(), the last check would get a later number of the sequence.
  const float expected = eng::Random(42).value();
  auto* a = burst(7);
  auto* b = burst(7);
  a->play();
  b->play();
  // The test never sets a count, so 24 is the default. The ASSERT also keeps the loop below from
  // passing over an empty list.
  ASSERT_EQ(a->particles().size(), 24u);
  for (std::size_t i = 0; i < a->particles().size(); ++i)
    EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
  EXPECT_EQ(eng::rng().value(), expected) << "effects must not shift the game's random sequence";
}

TEST_F(ParticleTest, ParticlesFlyInsideTheConeFallAndDie) {
  auto* b = burst(3);
  b->coneAngle = 20.0f;
  b->speed = 4.0f;
  // With both variations at zero, the speed is exactly 4 and the life exactly 1 second, which lets
  // the checks below use tight tolerances.
  b->speedVariation = 0.0f;
  b->lifeSeconds = 1.0f;
  b->lifetimeVariation = 0.0f;
  b->play();
  for (const auto& p : b->particles()) {
    EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-4f);
    // The dot product of two unit vectors is the cosine of the angle between them, and a smaller
    // angle has a larger cosine. Within 20 degrees of straight up therefore means at least about
    // 0.94.
    EXPECT_GE(glm::dot(glm::normalize(p.velocity), glm::vec3(0, 1, 0)),
              std::cos(glm::radians(20.0f)) - 1e-4f);
  }
  // A copy, because simulate changes the particle's velocity in place.
  const glm::vec3 v0 = b->particles()[0].velocity;
  b->simulate(0.5f);
  EXPECT_NEAR(b->particles()[0].velocity.y, v0.y + b->gravity.y * 0.5f, 1e-4f);
  // The steps add up to 1.1 seconds, past the 1 second life.
  b->simulate(0.6f);
  EXPECT_FALSE(b->isPlaying());
}

TEST_F(ParticleTest, ColourAndSizeFollowTheLifeOfTheParticle) {
  auto* b = burst(1);
  // Three colours spread evenly over the life: red at birth, green halfway, transparent blue at
  // the end.
  b->colourOverLife = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}};
  b->startSize = 2.0f;
  b->endSize = 0.0f;
  eng::Particle p;
  // With a lifetime of 2, age 0.5 is a quarter of the life: halfway from the first colour to the
  // second, and size 2 - 0.25 x 2 = 1.5. Age 5 lies past the end and must hold the last values.
  p.lifetime = 2.0f;
  struct Case {
    float age;
    glm::vec4 colour;
    float size;
  };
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
  // The 40 frames below last about 0.67 real seconds but only about 0.007 scaled ones, so a life
  // of 0.5 seconds ends on the real clock alone.
  engine.time().timeScale = 0.01;
  for (int i = 0; i < 40; ++i) engine.frame(1.0 / 60.0);
  EXPECT_TRUE(scaled->isPlaying());
  EXPECT_FALSE(real->isPlaying());
}

}  // namespace

namespace {

// A trail emits from the points of a path, not from its object.
TEST_F(ParticleTest, EmitAtStartsParticlesAtTheGivenPointAndAddsToTheLiving) {
  auto* b = burst(5);
  // Almost 10 units from the emission point, so particles started at the object would clearly fail
  // the distance check below.
  b->object().transform().setPosition({10, 0, 0});
  b->reserve(16);
  b->emitAt({1, 2, 3}, 3);
  b->simulate(0.1f);
  b->emitAt({-4, 0, 0}, 2);
  ASSERT_EQ(b->particles().size(), 5u) << "earlier particles live on";
  // New particles go behind the living ones, and these two have not been simulated yet, so their
  // position must match exactly.
  for (std::size_t i = 3; i < 5; ++i) EXPECT_EQ(b->particles()[i].position, glm::vec3(-4, 0, 0));
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_LT(glm::distance(b->particles()[i].position, glm::vec3(1, 2, 3)), 1.0f)
        << "not from the object at (10, 0, 0)";
}

}  // namespace
