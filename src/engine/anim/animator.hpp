// Animator: a small state machine of keyframed clips. Clips are float tracks bound
// to setter functions (an overlay's alpha, a scale ...) plus animation events;
// states switch on named triggers or when a clip ends, and a named float
// parameter can scale a state's playback speed.
//
//   per step (AfterFrame phase, once per frame while the component is live)
//   1 transitions: the first transition out of the current state (or "any
//     state") whose trigger is set fires; it consumes that trigger and enters
//     its target at time 0
//   2 time advances by dt * state speed * (speed parameter, if the state names
//     one; never set counts as 1); dt is scaled time unless clock is Real
//   3 tracks are evaluated at the new time and their setters called
//   4 events whose time was crossed run, in time order (those at time 0 in the
//     first step after the state was entered); events at the clip's
//     end run once when a non-looping clip reaches its end (each cycle if looping)
//   5 a non-looping clip that reached its end takes its end transition, if any
//
// A trigger that no transition uses stays set until one does or resetTrigger, so a
// trigger fired during a state that ignores it acts later, when a state that
// listens is reached; with keepUnusedTriggers = false it is dropped after the step
// that found no transition for it instead.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace eng {

struct Keyframe {
  float time = 0.0f;  // seconds from the clip's start
  float value = 0.0f;
};

// Linear between keys; holds the first / last value outside them.
struct FloatTrack {
  std::vector<Keyframe> keys;  // sorted by time
  std::function<void(float)> setter;
  float evaluate(float t) const;
};

struct AnimationEvent {
  float time = 0.0f;  // seconds; at or past the clip's length means "at the end"
  std::function<void()> fn;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // 0: the last key's time
  bool loop = false;
  std::vector<FloatTrack> tracks;
  std::vector<AnimationEvent> events;

  float duration() const;
  AnimationClip& track(std::vector<Keyframe> keys, std::function<void(float)> setter);
  AnimationClip& event(float time, std::function<void()> fn);
  AnimationClip& eventAtEnd(std::function<void()> fn) { return event(1e30f, std::move(fn)); }
};

// An event function that calls component->method() while the component exists.
template <typename T>
std::function<void()> callOn(T* component, void (T::*method)()) {
  Ref<T> ref(component);
  return [ref, method] {
    if (T* c = ref.get()) (c->*method)();
  };
}

enum class AnimatorClock { Scaled, Real };

class Animator : public Component {
 public:
  static constexpr const char* kAnyState = "*";

  AnimatorClock clock = AnimatorClock::Scaled;
  bool keepUnusedTriggers = true;

  // The first state added is the default one, entered when the animator starts.
  // speedParameter: the float parameter that multiplies this state's speed ("" none).
  void addState(const std::string& name, AnimationClip clip, float speed = 1.0f,
                std::string speedParameter = "");
  void setDefaultState(const std::string& name);
  // from = kAnyState matches every state (except `to` itself).
  void addTransition(const std::string& from, const std::string& trigger, const std::string& to);
  // Taken when a non-looping clip of `from` reaches its end.
  void addEndTransition(const std::string& from, const std::string& to);

  void setTrigger(const std::string& name) { triggers_[name] = true; }
  void resetTrigger(const std::string& name) { triggers_.erase(name); }
  bool isTriggerSet(const std::string& name) const;
  void setFloat(const std::string& name, float value) { floats_[name] = value; }
  float getFloat(const std::string& name) const;  // 0 when never set

  // Enters the state at time 0 now (false when no such state).
  bool play(const std::string& state);
  const std::string& currentState() const { return current_; }
  float stateTime() const { return time_; }
  // Time / duration of the current clip (1 once a non-looping clip has ended).
  float normalizedTime() const;

  // One step of dt seconds (the animation system calls this once per frame).
  void advance(double dt);

 protected:
  void onEnabled() override;
  void onDisabled() override;

 private:
  struct State {
    AnimationClip clip;
    float speed = 1.0f;
    std::string speedParameter;
  };
  struct Transition {
    std::string from, trigger, to;
  };
  void enter(const std::string& name);

  std::map<std::string, State> states_;
  std::string default_;
  std::vector<Transition> transitions_;
  std::map<std::string, std::string> endTransitions_;
  std::map<std::string, bool> triggers_;
  std::map<std::string, float> floats_;
  std::string current_;
  float time_ = 0.0f;
  bool fresh_ = false;  // entered and not yet stepped: events at time 0 are due
  bool ended_ = false;  // non-looping clip reached its end
};

}  // namespace eng
