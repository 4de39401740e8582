// Routine waits: each records what it waits for; the engine checks once per frame.
#include "engine/core/routine.hpp"

#include <algorithm>
#include <array>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"

namespace eng {

namespace routine_storage {
namespace {
// Blocks are sized in steps of 64 bytes up to 4 KiB; larger frames go to the heap.
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 64;
// Set aside on first use (at start-up, before play) for the usual frame sizes.
constexpr std::size_t kWarmClasses = 16;
constexpr int kWarmBlocks = 8;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::array<FreeBlock*, kClasses> free{};
  bool warmed = false;
};

Pool& pool() {
  static Pool p;
  return p;
}

std::size_t classOf(std::size_t bytes) { return (std::max<std::size_t>(bytes, 1) + kStep - 1) / kStep - 1; }

void push(Pool& p, std::size_t c, void* block) {
  auto* b = static_cast<FreeBlock*>(block);
  b->next = p.free[c];
  p.free[c] = b;
}

void warm(Pool& p) {
  p.warmed = true;
  for (std::size_t c = 0; c < kWarmClasses; ++c)
    for (int i = 0; i < kWarmBlocks; ++i) push(p, c, ::operator new((c + 1) * kStep));
}
}  // namespace

// Under AddressSanitizer every frame is its own heap block, so a use after the
// end of a routine is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

void* take(std::size_t bytes) {
  const std::size_t c = classOf(bytes);
  if (!kPooled || c >= kClasses) return ::operator new(bytes);
  Pool& p = pool();
  if (!p.warmed) warm(p);
  if (FreeBlock* b = p.free[c]) {
    p.free[c] = b->next;
    return b;
  }
  return ::operator new((c + 1) * kStep);
}

void give(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  const std::size_t c = classOf(bytes);
  if (!kPooled || c >= kClasses) {
    ::operator delete(block);
    return;
  }
  push(pool(), c, block);
}
}  // namespace routine_storage

std::suspend_always Routine::promise_type::await_transform(WaitScaled w) {
  wait = WaitKind::Scaled;
  until = engine->time().time + w.seconds;
  suspendFrame = engine->time().frameCount;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitReal w) {
  wait = WaitKind::Real;
  until = engine->time().unscaledTime + w.seconds;
  suspendFrame = engine->time().frameCount;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = WaitKind::Frame;
  suspendFrame = engine->time().frameCount;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  wait = WaitKind::Condition;
  condition = std::move(w.condition);
  suspendFrame = engine->time().frameCount;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(Routine&& nested) {
  awaited = nested.handle_ ? nested.handle_.promise().state : nullptr;
  if (awaited && owner) engine->startRoutine(*owner, std::move(nested));
  // The state is held by this promise, so the check captures only a pointer and
  // fits the function's own storage.
  return await_transform(WaitUntil{[this] { return !awaited || awaited->done; }});
}

}  // namespace eng
