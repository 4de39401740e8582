// Tweens without per-tween heap storage: values match the tweening library's own
// linear tween frame for frame, and a level's worth of tweens started, stepped,
// cancelled and ended after warm-up allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <glm/glm.hpp>

#include "engine/anim/tweens.hpp"
#include "engine/anim/tweeny.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

#include "support/counting_allocator.hpp"

namespace {

TEST(TweenValues, MatchTheLibrarysLinearTweenAtEveryProgress) {
  struct Case {
    float from, to;
    std::uint32_t ms;
  };
  // Flight, offer and return durations, one that is not a whole number of frames,
  // a one-millisecond tween and a falling value.
  const Case cases[] = {{0.0f, 1.0f, 250}, {-3.5f, 12.25f, 1000}, {2.0f, -7.0f, 333}, {5.0f, 6.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms) + " ms");
    auto library = tweeny::from(c.from).to(c.to).during(c.ms);
    for (int i = -2; i <= 130; ++i) {
      const float progress = static_cast<float>(i) / 128.0f + (i % 3 == 0 ? 0.0031f : 0.0f);
      const float expected = library.seek(progress, true);
      EXPECT_EQ(eng::tweenProgressValue(c.from, c.to, c.ms, progress), expected) << "progress " << progress;
    }
  }
}

TEST(TweenStorage, TweensOfALevelAllocateNothingAfterWarmUp) {
#if !PS_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocation counting is off under AddressSanitizer";
#else
  eng::log::setEcho(false);
  eng::Engine engine;
  eng::Tweens& tweens = eng::Tweens::of(engine);
  eng::SceneObject* objects[6];
  for (auto*& o : objects) o = engine.createObject("Item");
  int completions = 0;
  // One placement's worth: a flight with a callback, the tray's offers growing
  // in, one cancelled return; a callback chains the next flight.
  const auto placement = [&] {
    tweens.moveTo(*objects[0], {1, 2, 3}, 0.25, [&completions] { ++completions; });
    for (int i = 1; i < 4; ++i) tweens.scaleTo(*objects[i], 1.0f, 0.2);
    const eng::TweenId back = tweens.moveTo(*objects[4], {0, 0, 0}, 0.5);
    tweens.moveTo(*objects[5], {0, 1, 0}, 0.1, [&tweens, &objects] {
      tweens.moveTo(*objects[5], {0, 2, 0}, 0.1);
    });
    engine.frame(1.0 / 60.0);
    tweens.cancel(back);
    for (int f = 0; f < 40; ++f) engine.frame(1.0 / 60.0);
  };
  placement();  // warm-up: the service and its lists reach their sizes
  ASSERT_EQ(tweens.runningCount(), 0u);
  const long before = gAllocations.load();
  for (int round = 0; round < 5; ++round) placement();
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_EQ(completions, 6) << "every flight still ends with its callback";
  EXPECT_EQ(objects[5]->transform().position(), glm::vec3(0, 2, 0)) << "the chained tween ran";
#endif
}

}  // namespace
