// Tweens: end values on scaled time, completion callbacks, cancellation and
// objects destroyed mid-tween.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/anim/tweens.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace {

// 1/64 s is exact in binary, so frame counts map to seconds without rounding.
constexpr double kStep = 1.0 / 64.0;

struct TweensTest : ::testing::Test {
  void SetUp() override { eng::log::setEcho(false); }
  // Counts frames instead of wall time, so 64 frames are exactly one second of unscaled time on
  // any machine.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine.frame(kStep);
  }
  eng::Engine engine;
  // Taken from the engine above, so it must stay declared after it: members are initialised in the
  // order they are declared.
  eng::Tweens& tweens = eng::Tweens::of(engine);
};

struct ScaledCase {
  const char* name;
  double timeScale;
  bool scale;  // scale tween instead of a move
};

TEST_F(TweensTest, ReachesHalfwayAndEndOnScaledTime) {
  const ScaledCase cases[] = {
      {"move at scale 1", 1.0, false},
      {"move at scale 0.5", 0.5, false},
      {"scale at scale 1", 1.0, true},
      {"scale at scale 0.5", 0.5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.time().timeScale = c.timeScale;
    eng::SceneObject* obj = engine.createObject("box");
    obj->transform().localPosition = {0, 0, 0};
    obj->transform().localScale = glm::vec3(1.0f);
    int completed = 0;
    // Starts at a value that neither target has, so a callback that never ran cannot pass the
    // comparison with the target.
    glm::vec3 atCompletion{-1.0f};
    auto current = [&] { return c.scale ? obj->transform().localScale : obj->transform().position(); };
    const glm::vec3 target = c.scale ? glm::vec3(3.0f) : glm::vec3(4.0f, -2.0f, 8.0f);
    const glm::vec3 start = current();
    // Holds this iteration's locals by reference, so the tween has to end before the iteration
    // does; the second half of the run sees to that.
    auto done = [&] {
      ++completed;
      atCompletion = current();
    };
    const eng::TweenId id =
        c.scale ? tweens.scaleTo(*obj, 3.0f, 1.0, done) : tweens.moveTo(*obj, target, 1.0, done);
    // Half the tween's scaled duration.
    const int half = static_cast<int>(32 / c.timeScale);
    // At scale 1 this is 32 frames, half a second. At scale 0.5 it is 64 frames, a full second
    // unscaled but still half a second of scaled time.
    run(half);
    const glm::vec3 mid = (start + target) * 0.5f;
    EXPECT_NEAR(current().x, mid.x, 1e-3);
    EXPECT_NEAR(current().z, mid.z, 1e-3);
    EXPECT_TRUE(tweens.isRunning(id));
    EXPECT_EQ(completed, 0);

    run(half);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(atCompletion, target);  // end value applied before the callback
    EXPECT_EQ(current(), target);
    EXPECT_FALSE(tweens.isRunning(id));
    // Extra frames after the end, where a tween that completed twice would raise the count.
    run(10);
    EXPECT_EQ(completed, 1);
    engine.destroy(obj);
    engine.frame(kStep);
  }
}

TEST_F(TweensTest, MovesToWorldPositionUnderAMovedParent) {
  eng::SceneObject* parent = engine.createObject("parent");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().localScale = glm::vec3(2.0f);
  eng::SceneObject* child = engine.createObject("child");
  child->setParent(parent, false);
  // Under this parent the world target is local (-4.5, 1, 1.5). Writing the target straight into
  // the local position would end at world (12, 4, 6) instead.
  tweens.moveTo(*child, {1, 2, 3}, 0.5);
  run(40);
  const glm::vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 1.0f, 1e-4);
  EXPECT_NEAR(p.y, 2.0f, 1e-4);
  EXPECT_NEAR(p.z, 3.0f, 1e-4);
}

TEST_F(TweensTest, CancelledOrDestroyedTweensStopWithoutCallback) {
  eng::SceneObject* a = engine.createObject("a");
  eng::SceneObject* b = engine.createObject("b");
  eng::SceneObject* other = engine.createObject("other");
  int calls = 0;
  tweens.moveTo(*a, {5, 0, 0}, 1.0, [&] { ++calls; });
  tweens.scaleTo(*a, 2.0f, 1.0, [&] { ++calls; });
  tweens.moveTo(*b, {5, 0, 0}, 1.0, [&] { ++calls; });
  int otherCalls = 0;
  tweens.moveTo(*other, {5, 0, 0}, 1.0, [&] { ++otherCalls; });
  // 33 of the 64 frames, so x is near 5 * 33 / 64 = 2.58 when the tweens are stopped, hence the
  // bounds of 2 and 3 below.
  run(33);
  EXPECT_EQ(tweens.cancelAll(*a), 2);
  const float stoppedAt = a->transform().position().x;
  engine.destroy(b);
  // Longer than the 31 frames left, so a tween that had survived the cancel or the destruction
  // would have called back by now.
  run(64);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(a->transform().position().x, stoppedAt);
  EXPECT_GT(stoppedAt, 2.0f);
  EXPECT_LT(stoppedAt, 3.0f);
  EXPECT_EQ(otherCalls, 1);  // only the object's own tweens were touched
  EXPECT_EQ(tweens.runningCount(), 0u);
}

TEST_F(TweensTest, CompletionCallbackCanChainAnotherTween) {
  eng::SceneObject* obj = engine.createObject("obj");
  std::vector<std::string> order;
  tweens.moveTo(*obj, {1, 0, 0}, 0.25, [&] {
    order.push_back("first");
    tweens.moveTo(*obj, {1, 1, 0}, 0.25, [&] { order.push_back("second"); });
  });
  run(16);
  ASSERT_EQ(order, std::vector<std::string>{"first"});
  // The chained tween counts from the next frame, so it has not moved yet.
  EXPECT_EQ(obj->transform().position(), glm::vec3(1, 0, 0));
  // 15 of the chained tween's 16 frames; the single frame after this is the one that must finish
  // it.
  run(15);
  EXPECT_LT(obj->transform().position().y, 1.0f);
  run(1);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(obj->transform().position(), glm::vec3(1, 1, 0));
}

TEST_F(TweensTest, RealClockIgnoresTimeScaleAndZeroDurationEndsAtOnce) {
  engine.time().timeScale = 0.01;
  eng::SceneObject* obj = engine.createObject("obj");
  tweens.scaleTo(*obj, 0.5f, 0.5, {}, eng::TweenClock::Real);
  eng::SceneObject* snap = engine.createObject("snap");
  bool snapped = false;
  tweens.moveTo(*snap, {7, 7, 7}, 0.0, [&] { snapped = true; });
  run(2);
  EXPECT_TRUE(snapped);
  EXPECT_EQ(snap->transform().position(), glm::vec3(7.0f));
  // 34 frames in all are 0.53 s of real time but only about 0.005 s of scaled time, so the scale
  // reaches its end only if the tween follows the real clock.
  run(32);
  EXPECT_EQ(obj->transform().localScale, glm::vec3(0.5f));
}

}  // namespace
