// Routines: C++20 coroutines owned by a component, resumed by the engine once per
// frame (after onFrame, before onLateFrame). Every wait names its clock:
//
//   co_await WaitScaled{1.5};   // 1.5 s of scaled time (slows under pause)
//   co_await WaitReal{1.5};     // 1.5 s of real time (ignores time scale)
//   co_await NextFrame{};       // resume on the next frame
//   co_await WaitUntil{[&] { return ready; }};  // checked once per frame
//   co_await request;           // any object with bool isDone() const
//   co_await otherRoutine();    // run a nested routine to its end
#pragma once

#include <concepts>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace eng {

class Engine;
class Component;
using RoutineId = std::uint64_t;

struct WaitScaled {
  double seconds;
};
struct WaitReal {
  double seconds;
};
struct NextFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};

template <typename T>
concept Pollable = requires(const T& t) {
  { t.isDone() } -> std::convertible_to<bool>;
};

// Shared between a running routine and anyone awaiting its end.
struct RoutineState {
  bool done = false;
};

// Storage of routine frames and their shared states: freed blocks are kept by
// size and handed out again, so a routine started in play (a fade, a delayed
// panel) allocates nothing once its size has been used. Main thread only, as
// routines are.
namespace routine_storage {
void* take(std::size_t bytes);
void give(void* block, std::size_t bytes) noexcept;

template <typename T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <typename U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { give(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};
}  // namespace routine_storage

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class WaitKind { None, Frame, Scaled, Real, Condition };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    std::int64_t suspendFrame = 0;
    bool running = false;        // inside resume(): a stop is deferred until it suspends
    bool stopRequested = false;  // every wait lasts at least until the next frame
    std::function<bool()> condition;
    Engine* engine = nullptr;
    class Component* owner = nullptr;
    std::shared_ptr<RoutineState> state =
        std::allocate_shared<RoutineState>(routine_storage::Allocator<RoutineState>{});
    std::shared_ptr<RoutineState> awaited;  // of the nested routine this one waits for

    static void* operator new(std::size_t bytes) { return routine_storage::take(bytes); }
    static void operator delete(void* frame, std::size_t bytes) noexcept {
      routine_storage::give(frame, bytes);
    }

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    std::suspend_always await_transform(WaitScaled w);
    std::suspend_always await_transform(WaitReal w);
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitUntil w);
    std::suspend_always await_transform(Routine&& nested);
    template <Pollable T>
    std::suspend_always await_transform(T& pollable) {
      T* p = &pollable;
      return await_transform(WaitUntil{[p] { return static_cast<bool>(p->isDone()); }});
    }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  friend struct promise_type;
  Handle handle_;
};

}  // namespace eng
