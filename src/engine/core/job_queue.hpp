// JobQueue: a few worker threads for slow, self-contained work (decoding files),
// with each job's result handed back to the main thread through the frame.
//
//   auto id = engine.jobs().submit([state] { state->decode(); },   // a worker
//                                  [state] { state->apply(); });  // main thread
//
// Work must touch only what its lambda owns; apply runs in Engine::frame (or in
// finish()) on the main thread, where game state may be changed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class JobQueue {
 public:
  using JobId = std::uint64_t;

  // Threads start with the first job, so an engine that never loads anything
  // in the background starts none.
  explicit JobQueue(int workers = 2);
  // Drops the jobs not started, waits for the running ones and joins the
  // workers; no apply runs after this (a quit in the middle of loading).
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  // `work` runs on a worker; `apply` (may be empty) on the main thread at the next
  // applyFinished() after the work is done. Returns a non-zero id.
  JobId submit(std::function<void()> work, std::function<void()> apply);

  // Main thread: runs the applies of the jobs finished since the last call, in the
  // order they finished. Returns how many ran.
  int applyFinished();

  // Main thread, for a caller that needs the result now: a job not started yet runs
  // here, a running one is waited for; then its apply runs (once). False for an id
  // that is unknown or already applied.
  bool finish(JobId id);

  // finish() for every job not applied yet, those their applies submit included.
  void finishAll();

  // Forgets a job: not started, it never runs; running, it is waited for; its apply
  // never runs. What the lambdas own is released.
  void cancel(JobId id);

  // Jobs submitted and not yet applied or cancelled.
  int pending() const;
  bool idle() const { return pending() == 0; }

 private:
  struct Job {
    JobId id = 0;
    std::function<void()> work, apply;
  };
  void workerLoop();
  // With the lock held: waits until job `id` is not running on a worker.
  void waitNotRunning(std::unique_lock<std::mutex>& lock, JobId id);

  const int workerCount_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // workers: a job was queued, or stop
  std::condition_variable done_;  // finish/cancel: a running job ended
  std::deque<Job> queued_;
  std::vector<JobId> running_;
  std::vector<JobId> abandoned_;  // cancelled while running: the result is dropped
  std::deque<Job> finished_;      // work done, apply due
  // The batch being applied, kept between frames: swapping with finished_ trades
  // storage instead of making a new deque (which allocates) each time work is done.
  std::deque<Job> applying_;
  bool inApply_ = false;
  std::vector<std::thread> workers_;
  JobId nextId_ = 1;
  bool stopping_ = false;
};

}  // namespace eng
