// Routine frames and states come from kept storage: routines started, nested,
// stopped and finished in play allocate nothing once their sizes have been used,
// and a reused frame starts clean.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

#include "support/counting_allocator.hpp"

namespace {

class Host : public eng::Component {};

eng::Routine fade(int frames, int& steps) {
  for (int i = 0; i < frames; ++i) {
    ++steps;
    co_await eng::NextFrame{};
  }
}

eng::Routine delayedPanel(int& shown, int& steps) {
  co_await eng::WaitScaled{0.1};
  co_await fade(3, steps);  // nested: the caller goes on when it has ended
  ++shown;
}

eng::Routine forever() {
  for (;;) co_await eng::NextFrame{};
}

TEST(RoutineStorage, RoutinesOfALevelAllocateNothingAfterWarmUpAndEachStartsClean) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  auto* host = engine.createObject("host")->addComponent<Host>();
  int shown = 0, steps = 0;
  const auto level = [&] {
    host->startRoutine(delayedPanel(shown, steps));
    host->startRoutine(fade(5, steps));
    const eng::RoutineId stopped = host->startRoutine(forever());
    for (int f = 0; f < 3; ++f) engine.frame(1.0 / 60.0);
    host->stopRoutine(stopped);
    for (int f = 0; f < 20; ++f) engine.frame(1.0 / 60.0);
  };
  level();  // warm-up: the engine's routine list reaches its size
  ASSERT_EQ(shown, 1);
#if PS_COUNT_ALLOCATIONS
  const long before = gAllocations.load();
#endif
  for (int round = 0; round < 5; ++round) level();
#if PS_COUNT_ALLOCATIONS
  EXPECT_EQ(gAllocations.load() - before, 0);
#endif
  // Each round: the panel's nested fade (3 steps) and the plain fade (5), every
  // reused frame counting from its own start.
  EXPECT_EQ(shown, 6);
  EXPECT_EQ(steps, 6 * (3 + 5));
}

}  // namespace
