// JobQueue: work on a worker, the result applied on the main thread in the frame,
// finish/cancel of a job in each of its states, and a quit in the middle of loading.
#include "engine/core/job_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/engine.hpp"

namespace {

using namespace std::chrono_literals;

// Holds workers inside a job until released (from the test's thread).
struct Gate {
  std::atomic<bool> open{false};
  std::atomic<int> inside{0};
  void pass() {
    ++inside;
    while (!open) std::this_thread::sleep_for(1ms);
  }
  void waitInside(int n) const {
    for (int i = 0; i < 5000 && inside < n; ++i) std::this_thread::sleep_for(1ms);
  }
};

bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(1ms);
  return done();
}

TEST(JobQueue, WorkRunsOnAWorkerAndItsResultIsAppliedOnTheMainThreadInTheNextFrame) {
  eng::Engine engine;
  const auto main = std::this_thread::get_id();
  std::thread::id workedOn, appliedOn;
  std::atomic<bool> worked{false};
  int applied = 0;
  engine.jobs().submit(
      [&] {
        workedOn = std::this_thread::get_id();
        worked = true;
      },
      [&] {
        appliedOn = std::this_thread::get_id();
        ++applied;
      });
  ASSERT_TRUE(waitFor([&] { return worked.load(); }));
  EXPECT_NE(workedOn, main);
  // Done on the worker, but nothing of it reaches the game before a frame.
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(applied, 0);
  EXPECT_FALSE(engine.jobs().idle());
  engine.frame(1.0 / 60.0);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(appliedOn, main);
  EXPECT_TRUE(engine.jobs().idle());
  engine.frame(1.0 / 60.0);
  EXPECT_EQ(applied, 1) << "an apply runs once";
}

TEST(JobQueue, FinishHandsOverAJobInAnyStateExactlyOnce) {
  enum class State { Queued, Running, Done };
  for (State state : {State::Queued, State::Running, State::Done}) {
    SCOPED_TRACE(static_cast<int>(state));
    eng::JobQueue queue(1);
    Gate gate;
    // With one worker held by the first job, the second waits in the queue.
    const auto blocker = queue.submit([&] { gate.pass(); }, {});
    gate.waitInside(1);
    std::atomic<int> worked{0};
    int applied = 0;
    const auto id = queue.submit([&] { ++worked; }, [&] { ++applied; });
    auto target = id;
    if (state == State::Running) {
      target = blocker;  // finish the one on the worker: it has to be waited for
      std::thread([&] {
        std::this_thread::sleep_for(20ms);
        gate.open = true;
      }).detach();
    } else if (state == State::Done) {
      gate.open = true;
      ASSERT_TRUE(waitFor([&] { return worked.load() == 1; }));
    }
    EXPECT_TRUE(queue.finish(target));
    if (state == State::Running) {
      EXPECT_TRUE(gate.open);
    } else {
      EXPECT_EQ(worked, 1);
      EXPECT_EQ(applied, 1);
    }
    EXPECT_FALSE(queue.finish(target)) << "already handed over";
    gate.open = true;
    queue.finishAll();
    EXPECT_EQ(worked, 1);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(queue.applyFinished(), 0);
    EXPECT_TRUE(queue.idle());
  }
  eng::JobQueue queue;
  EXPECT_FALSE(queue.finish(12345));
}

TEST(JobQueue, ACancelledJobNeverAppliesAndReleasesWhatItHeld) {
  eng::JobQueue queue(1);
  Gate gate;
  // A slow release: cancel() must wait for it too, not only for the work.
  std::atomic<bool> released{false};
  auto held = std::shared_ptr<int>(new int(7), [&released](int* p) {
    std::this_thread::sleep_for(20ms);
    delete p;
    released = true;
  });
  std::weak_ptr<int> watch = held;
  int applied = 0;
  std::atomic<bool> secondRan{false};
  const auto running = queue.submit([&gate, held] { gate.pass(); }, [&applied] { ++applied; });
  const auto waiting = queue.submit([&secondRan] { secondRan = true; }, [&applied] { ++applied; });
  held.reset();
  gate.waitInside(1);
  queue.cancel(waiting);
  std::thread([&] {
    std::this_thread::sleep_for(20ms);
    gate.open = true;
  }).detach();
  queue.cancel(running);  // returns once the worker is out of it
  EXPECT_TRUE(gate.open);
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(released);
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(queue.applyFinished(), 0);
  EXPECT_EQ(applied, 0);
  EXPECT_FALSE(secondRan);
  EXPECT_TRUE(queue.idle());
}

TEST(JobQueue, QuittingInTheMiddleOfLoadingDropsTheWaitingJobsWithoutHangingOrLeaking) {
  Gate gate;
  std::atomic<int> worked{0};
  int applied = 0;
  std::vector<std::weak_ptr<int>> tokens;
  auto engine = std::make_unique<eng::Engine>();
  for (int i = 0; i < 50; ++i) {
    auto token = std::make_shared<int>(i);
    tokens.push_back(token);
    engine->jobs().submit(
        [&gate, &worked, token] {
          gate.pass();
          ++worked;
        },
        [&applied, token] { ++applied; });
  }
  gate.waitInside(1);
  std::thread([&] {
    std::this_thread::sleep_for(20ms);
    gate.open = true;
  }).detach();
  const auto start = std::chrono::steady_clock::now();
  engine.reset();  // the game quits: the running jobs end, the rest never start
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(applied, 0);
  EXPECT_GE(worked, 1);
  EXPECT_LE(worked, 2) << "only the jobs already on a worker ran";
  for (const auto& t : tokens) EXPECT_TRUE(t.expired());
}

}  // namespace
