// Component lifecycle bookkeeping and the routine / delayed-call front door.
#include "engine/core/component.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"

namespace eng {

// Combines the component's own flags with its object's state into one live flag, fires the enable
// and disable hooks when that flag flips, and passes routines and delayed calls to the engine with
// this component as owner.
Engine& Component::engine() const { return object_->engine(); }
const Time& Component::time() const { return object_->engine().time(); }

bool Component::isDestroyed() const {
  return !lifetime_.alive() || destroyRequested_ || (object_ && object_->isDestroyed());
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  refreshLive();
}

void Component::refreshLive() {
  // Until the engine has set created_, setEnabled only records the flag; the refresh after
  // onCreated acts on it.
  if (!created_ || !lifetime_.alive()) return;
  const bool now =
      enabled_ && !destroyRequested_ && !object_->destroyRequested_ && object_->activeInHierarchy();
  if (now == live_) return;
  // Stored before the hooks, so a setEnabled call inside one compares against the new state.
  live_ = now;
  object_->engine().noteChange();  // before the hooks: they may look for live components
  if (now) {
    onEnabled();
    // Off and on again before the start phase must not queue it twice.
    if (!started_ && !queuedForStart_) {
      queuedForStart_ = true;
      object_->engine().toStart_.push_back(this);
    }
  } else {
    onDisabled();
  }
}

RoutineId Component::startRoutine(Routine routine) {
  return engine().startRoutine(*this, std::move(routine));
}
void Component::stopRoutine(RoutineId id) { engine().stopRoutine(id); }
// Cancels this component's pending delayed calls too.
void Component::stopAllRoutines() { engine().stopRoutines(*this); }

void Component::callLater(std::string name, double delaySeconds, std::function<void()> fn) {
  engine().callLater(*this, std::move(name), delaySeconds, std::move(fn));
}
void Component::cancelCall(std::string_view name) { engine().cancelCalls(*this, name); }
bool Component::hasPendingCall(std::string_view name) const { return engine().hasPendingCall(*this, name); }

}  // namespace eng
