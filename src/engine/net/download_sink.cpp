// The download sink's hand-over (main thread) and its writer (worker thread).
#include "engine/net/download_sink.hpp"

#include <pthread.h>
#include <sched.h>

#include <cstring>

namespace eng {

DownloadSink::DownloadSink(std::filesystem::path target) : target_(std::move(target)) {
  filling_.reserve(kPieceBytes);
  worker_ = std::thread([this] { run(); });
}

DownloadSink::~DownloadSink() {
  abort();
  wait();
}

void DownloadSink::append(const char* data, std::size_t size) {
  while (size > 0) {
    const std::size_t n = std::min(size, kPieceBytes - filling_.size());
    filling_.append(data, n);
    data += n;
    size -= n;
    if (filling_.size() == kPieceBytes) handOver();
  }
}

void DownloadSink::handOver() {
  if (filling_.empty()) return;
  {
    std::lock_guard lock(mutex_);
    queuedBytes_.fetch_add(filling_.size(), std::memory_order_relaxed);
    queue_.push_back(std::move(filling_));
    if (!spare_.empty()) {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    } else {
      filling_ = std::string();
      filling_.reserve(kPieceBytes);
    }
  }
  wake_.notify_one();
}

bool DownloadSink::full() const {
  return !failed() && queuedBytes_.load(std::memory_order_relaxed) + filling_.size() >= kMaxQueuedBytes;
}

void DownloadSink::commit() {
  handOver();
  {
    std::lock_guard lock(mutex_);
    if (end_ == End::None) end_ = End::Commit;
  }
  wake_.notify_one();
}

void DownloadSink::abort() {
  {
    std::lock_guard lock(mutex_);
    end_ = End::Abort;
  }
  wake_.notify_one();
}

void DownloadSink::wait() {
  if (worker_.joinable()) worker_.join();
}

void DownloadSink::run() {
#ifdef SCHED_BATCH
  // A batch thread never preempts the one that wakes it: handing a piece over
  // must not cost the frame its CPU.
  const sched_param normal{};
  ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &normal);
#endif
  bool ok = writer_.open(target_);
  if (!ok) failed_.store(true, std::memory_order_release);
  // Once failed, pieces are only dropped until the transfer ends the sink.
  for (;;) {
    std::string piece;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return !queue_.empty() || end_ != End::None; });
      if (end_ == End::Abort || queue_.empty()) break;  // aborted, or committed and all written
      piece = std::move(queue_.front());
      queue_.pop_front();
    }
    if (ok && !writer_.append(piece)) {
      ok = false;
      failed_.store(true, std::memory_order_release);
    }
    {
      std::lock_guard lock(mutex_);
      queuedBytes_.fetch_sub(piece.size(), std::memory_order_relaxed);
      piece.clear();
      spare_.push_back(std::move(piece));
    }
  }
  const auto ending = [this] {
    std::lock_guard lock(mutex_);
    return end_;
  };
  // The flush is the slow part of a large file: it comes before the last look at
  // an abort, so that only the rename itself can follow one.
  if (ok && ending() == End::Commit) ok = writer_.flush();
  if (ok && ending() == End::Commit) ok = committed_ = writer_.commit();
  if (!committed_) writer_.abort();
  if (!ok) {
    problem_ = writer_.problem();
    failed_.store(true, std::memory_order_release);
  }
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    spare_.clear();
  }
  finished_.store(true, std::memory_order_release);
}

}  // namespace eng
