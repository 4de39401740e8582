// Routines, delayed calls and the frame clock.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace {

class Host : public eng::Component {};

struct RoutineFixture : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
    engine.registerScene("T", [](eng::Engine&, eng::Scene&) { return true; });
    engine.loadSceneNow("S");
    host = engine.createObject("host")->addComponent<Host>();
  }
  // Each frame gets 1/60 s of real time, so n frames pass n/60 s on the unscaled clock and that
  // times timeScale on the scaled one.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
  }
  eng::Engine engine;
  Host* host = nullptr;
};

// `done` is a reference kept in the coroutine frame, so the caller's bool must outlive the
// routine; `scaled` and `seconds` are copied into the frame.
eng::Routine waitThenMark(bool scaled, double seconds, bool& done) {
  if (scaled)
    co_await eng::WaitScaled{seconds};
  else
    co_await eng::WaitReal{seconds};
  done = true;
}

TEST_F(RoutineFixture, ScaledWaitsSlowDownUnderTimeScaleWhileRealWaitsDoNot) {
  bool scaledDone = false, realDone = false;
  engine.time().timeScale = 0.01;
  host->startRoutine(waitThenMark(true, 1.0, scaledDone));
  host->startRoutine(waitThenMark(false, 1.0, realDone));
  // 61 frames give about 1.017 s real but only about 0.010 s scaled. The extra frame keeps
  // rounding from leaving the real wait just short.
  step(61);  // a little over one real second
  EXPECT_TRUE(realDone);
  EXPECT_FALSE(scaledDone);
  engine.time().timeScale = 1.0;
  // The scaled wait keeps its 0.010 s and gains 1.0 s here, which takes it past 1.0.
  step(60);
  EXPECT_TRUE(scaledDone);
}

eng::Routine countFrames(int& count) {
  for (;;) {
    // Counting before the await makes the total one for the start plus one per frame stepped.
    ++count;
    co_await eng::NextFrame{};
  }
}

TEST_F(RoutineFixture, FirstStepRunsAtOnceThenOncePerFrame) {
  int count = 0;
  host->startRoutine(countFrames(count));
  EXPECT_EQ(count, 1);
  step(3);
  EXPECT_EQ(count, 4);
}

TEST_F(RoutineFixture, StoppedByIdByStopAllAndWithTheirOwner) {
  int a = 0, b = 0;
  const auto idA = host->startRoutine(countFrames(a));
  host->startRoutine(countFrames(b));
  host->stopRoutine(idA);
  step(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  host->stopAllRoutines();
  step(2);
  EXPECT_EQ(b, 3);

  int c = 0;
  host->startRoutine(countFrames(c));
  engine.destroy(&host->object());
  step(3);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

TEST_F(RoutineFixture, DeactivatingTheObjectStopsItsRoutines) {
  int count = 0;
  host->startRoutine(countFrames(count));
  // Deactivation ends the routine rather than pausing it: the two frames after reactivation add
  // nothing to the 1 counted at the start.
  host->object().setActive(false);
  step(2);
  host->object().setActive(true);
  step(2);
  EXPECT_EQ(count, 1);
}

eng::Routine stopsItself(Host& h, int& after) {
  co_await eng::NextFrame{};
  // The coroutine is still executing here, and C++ allows destroying one only while it is
  // suspended, so its frame has to last until the next co_await.
  h.stopAllRoutines();
  co_await eng::NextFrame{};
  ++after;  // never reached
}

TEST_F(RoutineFixture, ARoutineMayStopItselfSafely) {
  int after = 0;
  host->startRoutine(stopsItself(*host, after));
  step(4);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

eng::Routine inner(std::vector<int>& log) {
  log.push_back(1);
  co_await eng::WaitScaled{0.1};
  log.push_back(2);
}
eng::Routine outer(std::vector<int>& log) {
  log.push_back(0);
  co_await inner(log);
  log.push_back(3);
}

TEST_F(RoutineFixture, NestedRoutineRunsToItsEndBeforeTheCallerGoesOn) {
  std::vector<int> log;
  host->startRoutine(outer(log));
  // The nested routine also runs up to its first wait inside startRoutine, hence 0 and 1 before
  // any frame.
  EXPECT_EQ(log, (std::vector<int>{0, 1}));
  step(12);
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
}

// Awaitable through isDone() alone, with no engine base class.
struct FakeRequest {
  bool done = false;
  bool isDone() const { return done; }
};

eng::Routine awaitRequest(FakeRequest& r, bool& resumed) {
  co_await r;
  resumed = true;
}

TEST_F(RoutineFixture, AwaitsAnythingThatReportsDone) {
  FakeRequest req;
  bool resumed = false, flag = false;
  host->startRoutine(awaitRequest(req, resumed));
  // The flag is passed as a parameter, not captured: the closure is a temporary that dies with
  // this statement, while parameters live on in the coroutine frame.
  host->startRoutine([](bool& f) -> eng::Routine {
    co_await eng::WaitUntil{[&f] { return f; }};
    f = false;
  }(flag));
  step(3);
  EXPECT_FALSE(resumed);
  req.done = true;
  flag = true;
  step();
  EXPECT_TRUE(resumed);
  EXPECT_FALSE(flag) << "the predicate routine ran after its condition held";
}

TEST_F(RoutineFixture, DelayedCallsRunOnScaledTimeAndCancelByName) {
  std::vector<std::string> calls;
  host->callLater("a", 0.5, [&] { calls.push_back("a"); });
  host->callLater("b", 0.5, [&] { calls.push_back("b"); });
  host->callLater("b", 0.2, [&] { calls.push_back("b2"); });
  EXPECT_TRUE(host->hasPendingCall("b"));
  host->cancelCall("b");
  EXPECT_FALSE(host->hasPendingCall("b"));
  // Set after the calls were scheduled, yet it still slows them: 31 frames give 0.258 s, past the
  // 0.2 of "b2", so an empty list shows that cancelling dropped both calls named "b". 62 frames
  // give 0.517 s, past the 0.5 of "a".
  engine.time().timeScale = 0.5;
  step(31);  // 0.26 s scaled
  EXPECT_TRUE(calls.empty());
  step(31);
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(RoutineFixture, DelayedCallsDieWithTheirOwnerAndCanRescheduleThemselves) {
  int ticks = 0;
  // A named std::function, because the body refers to itself; it is captured by reference and so
  // must outlive the pending calls.
  std::function<void()> tick = [&] {
    ++ticks;
    host->callLater("tick", 0.0, tick);
  };
  host->callLater("tick", 0.0, tick);
  step(3);
  EXPECT_EQ(ticks, 3) << "a call added while calls run waits for the next frame";
  engine.destroy(&host->object());
  // Unlike a routine, which takes no further step once destroy is requested, a pending call still
  // runs in the frame that follows: 3 + 1 = 4.
  step(3);
  EXPECT_EQ(ticks, 4) << "the call of the destroy frame ran, none after";
}

TEST(Time, ScaledAndUnscaledClocksAndClampedSteps) {
  eng::Time t;
  t.timeScale = 0.5;
  t.advance(0.1);
  // The clamp comes before the scale: unscaledTime gains kMaxDelta and time gains half of it.
  t.advance(5.0);  // a stall is clamped
  EXPECT_EQ(t.frameCount, 2);
  EXPECT_DOUBLE_EQ(t.unscaledTime, 0.1 + eng::Time::kMaxDelta);
  EXPECT_DOUBLE_EQ(t.time, 0.5 * (0.1 + eng::Time::kMaxDelta));
  EXPECT_DOUBLE_EQ(t.deltaTime, 0.5 * eng::Time::kMaxDelta);
}

}  // namespace
