// Routine waits: each records what it waits for; the engine checks once per frame.
#include "engine/core/routine.hpp"

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"

namespace eng {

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
  std::shared_ptr<RoutineState> st = nested.handle_ ? nested.handle_.promise().state : nullptr;
  if (st && owner) engine->startRoutine(*owner, std::move(nested));
  return await_transform(WaitUntil{[st] { return !st || st->done; }});
}

}  // namespace eng
