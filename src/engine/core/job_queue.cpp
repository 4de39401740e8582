// JobQueue: worker threads, the hand-back of finished jobs, and shutdown.
#include "engine/core/job_queue.hpp"

#include <algorithm>
#include <utility>

namespace eng {

namespace {
template <typename List>
bool take(List& list, JobQueue::JobId id, typename List::value_type& out) {
  auto it = std::find_if(list.begin(), list.end(), [id](const auto& j) { return j.id == id; });
  if (it == list.end()) return false;
  out = std::move(*it);
  list.erase(it);
  return true;
}
}  // namespace

JobQueue::JobQueue(int workers) : workerCount_(std::max(1, workers)) {}

JobQueue::~JobQueue() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queued_);
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
  // The lambdas (and what they own) go here, on the thread that ends the engine.
  dropped.clear();
  finished_.clear();
}

JobQueue::JobId JobQueue::submit(std::function<void()> work, std::function<void()> apply) {
  JobId id = 0;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    queued_.push_back(Job{id, std::move(work), std::move(apply)});
    if (static_cast<int>(workers_.size()) < workerCount_ &&
        workers_.size() < queued_.size() + running_.size())
      workers_.emplace_back([this] { workerLoop(); });
  }
  wake_.notify_one();
  return id;
}

void JobQueue::workerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;
    Job job = std::move(queued_.front());
    queued_.pop_front();
    running_.push_back(job.id);
    lock.unlock();
    if (job.work) job.work();
    lock.lock();
    const auto it = std::find(running_.begin(), running_.end(), job.id);
    if (it == running_.end()) {  // cancel() moved it to abandoned_
      // Released outside the lock (it may own large buffers), and before cancel()
      // returns: its caller may count on what the job held being gone.
      const JobId id = job.id;
      lock.unlock();
      job = Job{};
      lock.lock();
      abandoned_.erase(std::find(abandoned_.begin(), abandoned_.end(), id));
    } else {
      running_.erase(it);
      finished_.push_back(std::move(job));
    }
    done_.notify_all();
  }
}

int JobQueue::applyFinished() {
  // Called every frame: an empty std::deque allocates, so make one only when there is work.
  std::unique_lock lock(mutex_);
  if (finished_.empty()) return 0;
  if (inApply_) {  // an apply that applies again (rare): a batch of its own
    std::deque<Job> due;
    due.swap(finished_);
    lock.unlock();
    for (Job& j : due)
      if (j.apply) j.apply();
    return static_cast<int>(due.size());
  }
  applying_.swap(finished_);
  inApply_ = true;
  lock.unlock();
  for (Job& j : applying_)
    if (j.apply) j.apply();
  const int n = static_cast<int>(applying_.size());
  applying_.clear();  // keeps one block for the next batch
  inApply_ = false;
  return n;
}

void JobQueue::waitNotRunning(std::unique_lock<std::mutex>& lock, JobId id) {
  done_.wait(lock, [&] { return std::find(running_.begin(), running_.end(), id) == running_.end(); });
}

bool JobQueue::finish(JobId id) {
  Job job;
  std::unique_lock lock(mutex_);
  if (take(queued_, id, job)) {
    lock.unlock();
    if (job.work) job.work();
  } else {
    waitNotRunning(lock, id);
    if (!take(finished_, id, job)) return false;
    lock.unlock();
  }
  if (job.apply) job.apply();
  return true;
}

void JobQueue::finishAll() {
  for (;;) {
    std::vector<JobId> ids;
    {
      std::lock_guard lock(mutex_);
      for (const Job& j : finished_) ids.push_back(j.id);
      ids.insert(ids.end(), running_.begin(), running_.end());
      for (const Job& j : queued_) ids.push_back(j.id);
    }
    if (ids.empty()) return;
    for (JobId id : ids) finish(id);
  }
}

void JobQueue::cancel(JobId id) {
  Job job;
  std::unique_lock lock(mutex_);
  if (take(queued_, id, job) || take(finished_, id, job)) {
    lock.unlock();
    return;  // `job` is released here
  }
  const auto it = std::find(running_.begin(), running_.end(), id);
  if (it == running_.end()) return;
  running_.erase(it);  // the worker sees it gone and drops the result
  abandoned_.push_back(id);
  // Wait for the worker to finish the work: what it writes may be freed next.
  done_.wait(lock, [&] { return std::find(abandoned_.begin(), abandoned_.end(), id) == abandoned_.end(); });
}

int JobQueue::pending() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(queued_.size() + running_.size() + finished_.size());
}

}  // namespace eng
