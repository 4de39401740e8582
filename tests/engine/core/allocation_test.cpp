// Work done in frames of play allocates nothing once warmed up: routines started,
// nested, stopped and finished (and a reused frame starts clean), lookups of what
// is not there, the destroy flush, a frame with no finished job, and formatted log
// lines (whose text stays as it was when built by concatenation).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/job_queue.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"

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

class Absent : public eng::Component {};

TEST(EngineLookups, LookupsOfWhatIsNotThereAndTheDestroyFlushAllocateNothing) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  std::vector<eng::SceneObject*> objects;
  for (int i = 0; i < 40; ++i) {
    objects.push_back(engine.createObject("o" + std::to_string(i)));
    objects.back()->addComponent<Host>();
    if (i > 0) objects.back()->setParent(objects[static_cast<std::size_t>(i / 2)]);
  }
  const auto look = [&] {
    EXPECT_EQ(engine.findFirst<Absent>(), nullptr);
    EXPECT_TRUE(engine.findAll<Absent>().empty());
    EXPECT_EQ(engine.findObject("nobody"), nullptr);
    EXPECT_EQ(objects[7]->getComponent<Absent>(), nullptr);
    EXPECT_NE(engine.findFirst<Host>(), nullptr);
  };
  look();
  engine.destroy(objects[39]);  // warm-up: the flush's lists reach their size
  engine.destroy(objects[38]->getComponent<Host>());
  engine.frame(1.0 / 60.0);
#if PS_COUNT_ALLOCATIONS
  const long before = gAllocations.load();
#endif
  look();
  engine.destroy(objects[37]);
  engine.destroy(objects[36]->getComponent<Host>());
  engine.frame(1.0 / 60.0);
  look();
#if PS_COUNT_ALLOCATIONS
  EXPECT_EQ(gAllocations.load() - before, 0);
#endif
  EXPECT_EQ(engine.findObject("o37"), nullptr);
  EXPECT_EQ(objects[36]->getComponent<Host>(), nullptr);
}

TEST(LogFormat, AFormattedLineAllocatesNothingAndReadsAsTheConcatenatedOne) {
  eng::log::setEcho(false);
  const std::string name = "Cube (Dragable) with a long enough name to leave small strings";
  const std::string concatenated = "autoplay: placement " + std::to_string(12) + ": " + name + " (kind " +
                                   std::to_string(-3) + "): placed; progress " + "7/9";
  {
    eng::LogCapture capture;
    eng::log::infof("autoplay: placement %d: %s (kind %d): %s; progress %s", 12, name.c_str(), -3, "placed",
                    "7/9");
    eng::log::writef(eng::LogLevel::Warning, "%s", name.c_str());
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].text, concatenated);
    EXPECT_EQ(capture.lines()[0].level, eng::LogLevel::Info);
    EXPECT_EQ(capture.lines()[1].text, name);
    EXPECT_EQ(capture.lines()[1].level, eng::LogLevel::Warning);
    // Longer than the kept buffer: still whole.
    const std::string longLine(3000, 'x');
    eng::log::infof("[%s]", longLine.c_str());
    ASSERT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(capture.lines()[2].text, "[" + longLine + "]");
  }
#if PS_COUNT_ALLOCATIONS
  const long before = gAllocations.load();
#endif
  for (int i = 0; i < 20; ++i)
    eng::log::infof("autoplay: placement %d: %s (kind %d): %s; progress %s", i, name.c_str(), i % 4, "placed",
                    "7/9");
#if PS_COUNT_ALLOCATIONS
  EXPECT_EQ(gAllocations.load() - before, 0);
#endif
}

}  // namespace

TEST(JobQueueFrames, AFrameWithNoFinishedJobAllocatesNothing) {
  eng::log::setEcho(false);
  eng::Engine engine;
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  std::atomic<bool> applied{false};
  engine.jobs().submit([] {}, [&] { applied = true; });  // the workers start and have run once
  for (int i = 0; i < 1000 && !applied; ++i) {
    engine.frame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(applied);
  engine.frame(1.0 / 60.0);
#if PS_COUNT_ALLOCATIONS
  const long before = gAllocations.load();
#endif
  for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60.0);
#if PS_COUNT_ALLOCATIONS
  EXPECT_EQ(gAllocations.load() - before, 0);
#endif
}

namespace {
class Placer : public eng::Component {};
}  // namespace

// A placement's first frames on a fresh engine (no warm-up round): a delayed
// call, an event raised with and without handlers, pointer events fed by the bot,
// and a finished job applied: storage made with the engine and its services.
TEST(PlacementFrames, TheFirstDelayedCallsEventsInputAndAppliedJobsOfPlayAllocateNothing) {
  eng::log::setEcho(false);
  eng::Engine engine;
  eng::Input& input = eng::Input::install(engine);
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  auto* placer = engine.createObject("placer")->addComponent<Placer>();
  eng::Event<> counted, unheard;
  int raised = 0, called = 0;
  counted.add([&raised] { ++raised; });
  std::atomic<int> worked{0};
  // Once, so the queue's workers have started and met their first job.
  engine.jobs().submit([&worked] { ++worked; }, [] {});
  while (engine.jobs().applyFinished() == 0) std::this_thread::yield();
  std::atomic<bool> workDone{false};
  int applied = 0;
  engine.jobs().submit([&workDone] { workDone = true; }, [&applied] { ++applied; });
  while (!workDone) std::this_thread::yield();
#if PS_COUNT_ALLOCATIONS
  const long before = gAllocations.load();
#endif
  for (int frame = 0; frame < 12; ++frame) {
    placer->callLater("correctCase", 0.0, [&called] { ++called; });
    counted.raise();
    unheard.raise();
    input.feed(eng::InputEvent::pointerMove({10.0f * frame, 5.0f}));
    input.feed(eng::InputEvent::pointerDown({10.0f * frame, 5.0f}));
    input.feed(eng::InputEvent::pointerUp({10.0f * frame, 5.0f}));
    engine.frame(1.0 / 60.0);
  }
  while (applied == 0) engine.jobs().applyFinished();
#if PS_COUNT_ALLOCATIONS
  EXPECT_EQ(gAllocations.load() - before, 0);
#endif
  EXPECT_EQ(raised, 12);
  EXPECT_EQ(called, 12);  // due at once: each runs in the frame it was asked before
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(worked.load(), 1);
  EXPECT_EQ(input.pointerPosition(), glm::vec2(110.0f, 5.0f));
}
