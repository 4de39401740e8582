// Animator states, transitions, tracks and events, and the system that steps
// every live animator once per frame.
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

namespace {

// Steps live animators in the AfterFrame phase, in the order they were enabled.
class AnimatorSystem {
 public:
  // Creates the system on first use and hooks it into the frame at that moment only, so each
  // engine steps its animators once per frame however often this is called.
  static AnimatorSystem& of(Engine& engine) {
    if (auto* s = engine.service<AnimatorSystem>()) return *s;
    AnimatorSystem& s = engine.setService(std::make_unique<AnimatorSystem>());
    AnimatorSystem* raw = &s;
    Engine* e = &engine;
    // Room for a level's animators in both lists: one enabled in play and the
    // frame's copy of the list grow nothing.
    s.animators_.reserve(64);
    s.stepping_.reserve(64);
    engine.hook(FramePhase::AfterFrame, [raw, e] { raw->step(e->time()); });
    return s;
  }
  void add(Animator* a) {
    animators_.emplace_back(a);
    // The copy's capacity follows the list's here, so any growth happens when an animator is
    // enabled and not in the middle of a step.
    if (stepping_.capacity() < animators_.capacity()) stepping_.reserve(animators_.capacity());
  }
  void remove(Animator* a) {
    // Touches only the main list, so it may be called while step is walking its copy.
    std::erase_if(animators_, [a](const Ref<Animator>& r) { return !r || r.get() == a; });
  }
  void step(const Time& t) {
    // A copy: an event may enable or disable animators. The copy keeps its
    // capacity between frames, so steady frames do not allocate.
    stepping_.assign(animators_.begin(), animators_.end());
    // Liveness is asked just before each animator's turn, because an earlier one's events may have
    // changed it. An animator enabled during the loop is not in the copy and starts next frame.
    for (auto& r : stepping_)
      if (Animator* a = r.get())
        if (a->isLive()) a->advance(a->clock == AnimatorClock::Scaled ? t.deltaTime : t.unscaledDeltaTime);
    stepping_.clear();
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
  }

 private:
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<Animator>> stepping_;
};

}  // namespace

// ---- tracks and clips ------------------------------------------------------------
float FloatTrack::evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The two early returns leave t strictly between the first and last key, so hi is neither begin
  // nor end. With keys (0, 0) and (2, 1), t = 0.5 gives 0 + 1 * (0.5 / 2) = 0.25.
  auto hi =
      std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  if (span <= 0.0f) return hi->value;
  return lo->value + (hi->value - lo->value) * ((t - lo->time) / span);
}

float AnimationClip::duration() const {
  // An explicit length wins even when keys lie beyond it. Otherwise the latest last key counts,
  // which relies on each track being sorted.
  if (length > 0.0f) return length;
  float d = 0.0f;
  for (auto& tr : tracks)
    if (!tr.keys.empty()) d = std::max(d, tr.keys.back().time);
  return d;
}

AnimationClip& AnimationClip::track(std::vector<Keyframe> keys, std::function<void(float)> setter) {
  std::sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  tracks.push_back({std::move(keys), std::move(setter)});
  return *this;
}

AnimationClip& AnimationClip::event(float time, std::function<void()> fn) {
  events.push_back({time, std::move(fn)});
  return *this;
}

// ---- animator --------------------------------------------------------------------
void Animator::addState(const std::string& name, AnimationClip clip, float speed,
                        std::string speedParameter) {
  // Reusing a name replaces that state's clip and speed but leaves the default as it was.
  states_[name] = State{std::move(clip), speed, std::move(speedParameter)};
  if (default_.empty()) default_ = name;
}

void Animator::setDefaultState(const std::string& name) { default_ = name; }

void Animator::addTransition(const std::string& from, const std::string& trigger, const std::string& to) {
  transitions_.push_back({from, trigger, to});
}

void Animator::addEndTransition(const std::string& from, const std::string& to) {
  endTransitions_[from] = to;
}

bool Animator::isTriggerSet(const std::string& name) const {
  auto it = triggers_.find(name);
  return it != triggers_.end() && it->second;
}

float Animator::getFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

bool Animator::play(const std::string& state) {
  // Checked before entering, so an unknown name leaves the current state running.
  if (!states_.count(state)) {
    log::warning("Animator on '" + object().name + "': no state named '" + state + "'");
    return false;
  }
  enter(state);
  return true;
}

float Animator::normalizedTime() const {
  auto it = states_.find(current_);
  if (it == states_.end()) return 0.0f;
  const float d = it->second.clip.duration();
  // A clip of zero duration has no fraction to report, so it jumps from 0 to 1 once it has ended.
  return d > 0.0f ? time_ / d : (ended_ ? 1.0f : 0.0f);
}

// Only resets the playback position; tracks and time-0 events wait for the next advance.
void Animator::enter(const std::string& name) {
  current_ = name;
  time_ = 0.0f;
  fresh_ = true;
  ended_ = false;
}

void Animator::onEnabled() {
  // Enabling again resumes the state that was current, since the default is entered only when
  // there is none.
  if (current_.empty() && !default_.empty()) enter(default_);
  AnimatorSystem::of(engine()).add(this);
}

void Animator::onDisabled() {
  if (auto* s = engine().service<AnimatorSystem>()) s->remove(this);
}

void Animator::advance(double dt) {
  // Covers states that were added after the animator was enabled.
  if (current_.empty() && !default_.empty()) enter(default_);
  if (current_.empty()) return;

  // 1 trigger transitions
  for (auto& tr : transitions_) {
    // The any-state form skips its own target, so it cannot restart a state already playing; a
    // transition that names the current state as its source can.
    const bool fromMatches = tr.from == current_ || (tr.from == kAnyState && tr.to != current_);
    // A transition to a state that does not exist is passed over and leaves its trigger set.
    if (fromMatches && isTriggerSet(tr.trigger) && states_.count(tr.to)) {
      triggers_.erase(tr.trigger);
      enter(tr.to);
      break;
    }
  }
  if (!keepUnusedTriggers) triggers_.clear();

  auto it = states_.find(current_);
  assert(it != states_.end());
  const State& st = it->second;
  const AnimationClip& clip = st.clip;
  // Copied because an event may change current_ before the end transition compares against it.
  const std::string stateName = current_;

  // 2 time. An unset speed parameter counts as 1 so a state never stalls by accident.
  float rate = st.speed;
  if (!st.speedParameter.empty()) {
    auto f = floats_.find(st.speedParameter);
    if (f != floats_.end()) rate *= f->second;
  }
  // A negative speed or parameter pauses the state; clips never run backwards.
  rate = std::max(rate, 0.0f);
  const float dur = clip.duration();
  const float prev = time_;
  const bool fresh = fresh_;
  // Cleared before the events run, so finding it set afterwards means a handler entered a state.
  fresh_ = false;
  float next = prev + static_cast<float>(dt) * rate;

  std::vector<const AnimationEvent*> due;
  // The range leaves out its start and includes its end, so an event lying exactly on a step
  // boundary runs in one step, not two. inclusiveFrom lets in events at time 0 after an entry or a
  // wrap.
  auto collect = [&](float from, float to, bool inclusiveFrom) {
    for (auto& ev : clip.events) {
      const float et = std::min(ev.time, dur);
      if ((inclusiveFrom ? et >= from : et > from) && et <= to) due.push_back(&ev);
    }
  };
  bool reachedEnd = false;
  // With a duration of 1, a step from 0.9 to 2.2 collects (0.9, 1], then [0, 1], then [0, 0.2],
  // and leaves time_ at 0.2. A looping clip of zero duration takes the other branch and ends like
  // a non-looping one.
  if (clip.loop && dur > 0.0f) {
    bool first = fresh;
    float from = prev;
    // Whole cycles crossed in one long step still run their events once per cycle.
    int guard = 0;
    while (next >= dur && guard++ < 1000) {
      collect(from, dur, first);
      first = true;
      from = 0.0f;
      next -= dur;
    }
    collect(from, next, first);
    time_ = next;
  } else {
    // After its end the clip stays at its last time: the tracks are still set each step, but
    // reachedEnd is true only in the step that got there.
    if (ended_) next = dur;
    next = std::min(next, dur);
    if (!ended_) collect(prev, next, fresh);
    reachedEnd = !ended_ && next >= dur;
    ended_ = ended_ || reachedEnd;
    time_ = next;
  }
  // Stable, so events with the same clamped time keep the order in which they were collected.
  std::stable_sort(due.begin(), due.end(), [dur](const AnimationEvent* a, const AnimationEvent* b) {
    return std::min(a->time, dur) < std::min(b->time, dur);
  });

  // 3 tracks
  for (auto& tr : clip.tracks)
    if (tr.setter) tr.setter(tr.evaluate(time_));

  // 4 events (copied first: a handler may replace this state through addState)
  std::vector<std::function<void()>> calls;
  for (auto* ev : due)
    if (ev->fn) calls.push_back(ev->fn);
  // All collected calls run, even when an earlier one changes the state. A handler may replace the
  // state, so st, clip and due must not be used after this loop.
  for (auto& fn : calls) fn();

  // 5 end transition, unless an event already moved the animator elsewhere
  if (reachedEnd && current_ == stateName && !fresh_) {
    // The fresh_ test catches a handler that re-entered this same state, which the name comparison
    // alone would miss.
    auto e = endTransitions_.find(stateName);
    if (e != endTransitions_.end() && states_.count(e->second)) enter(e->second);
  }
}

}  // namespace eng
