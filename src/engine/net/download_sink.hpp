// A download's body on its way to disk. The transfer hands pieces over on the main
// thread (one copy into a buffer, nothing more); a worker thread appends them to the
// target's exclusive temporary (files::AtomicWriter) and, at the end, flushes and
// renames it into place or removes it. Memory stays at a few buffers per download.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/files.hpp"

namespace eng {

class DownloadSink {
 public:
  static constexpr std::size_t kPieceBytes = 256 * 1024;  // one write on the worker
  // Bytes handed over but not yet written: past it the transfer should pause.
  static constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;

  // Starts the worker, which opens the temporary next to `target`.
  explicit DownloadSink(std::filesystem::path target);
  ~DownloadSink();  // abort() unless commit() or abort() came first; waits for the worker
  DownloadSink(const DownloadSink&) = delete;
  DownloadSink& operator=(const DownloadSink&) = delete;

  // Main thread, until commit() or abort().
  void append(const char* data, std::size_t size);
  // Enough is waiting for the disk: take no more for now. Never true once failed().
  bool full() const;
  // The file could not be opened or written: the transfer should stop.
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  // No more data: the worker writes the rest, flushes and renames.
  void commit();
  // Drops what is queued and removes the temporary; the target is untouched.
  void abort();

  // The worker has ended (committed, failed or aborted); never blocks.
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  void wait();  // until finished()
  // Once finished(): whether the file is in place, and if not, what failed.
  bool committed() const { return committed_; }
  const std::string& problem() const { return problem_; }
  const std::filesystem::path& target() const { return target_; }

 private:
  enum class End { None, Commit, Abort };
  void run();
  void handOver();  // the filling buffer joins the queue

  const std::filesystem::path target_;
  std::string filling_;  // main thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;   // guarded
  std::vector<std::string> spare_;  // emptied buffers for reuse; guarded
  End end_ = End::None;             // guarded
  std::atomic<std::size_t> queuedBytes_{0};

  // Written by the worker before it sets finished_.
  std::atomic<bool> failed_{false};
  std::atomic<bool> finished_{false};
  bool committed_ = false;
  std::string problem_;
  files::AtomicWriter writer_;  // worker only

  std::thread worker_;  // last: starts once everything above exists
};

}  // namespace eng
