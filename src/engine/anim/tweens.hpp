// Tweens: move an object to a world position or scale it to a uniform scale over a
// duration, on scaled time by default. The engine owns the running tweens; they
// advance once per frame in the AfterFrame phase and are dropped silently when
// their object is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"

namespace eng {

class Engine;

using TweenId = std::uint64_t;

// Which frame clock a tween follows.
enum class TweenClock { Scaled, Real };

class Tweens {
 public:
  explicit Tweens(Engine& engine);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // The engine's tween service, installed (and hooked into the frame) on first use.
  static Tweens& of(Engine& engine);

  // Starts from the object's current world position / local scale. A tween counts
  // the time of the frames that begin after it was started (one started inside a
  // frame, e.g. by a completion callback, first moves on the next frame), so a 1 s
  // tween at 60 fps ends on the 60th following frame. onComplete runs once, after the end value has
  // been applied; it may start new tweens. seconds <= 0 applies the end value on the
  // next step.
  TweenId moveTo(SceneObject& object, const glm::vec3& worldTarget, double seconds,
                 std::function<void()> onComplete = {}, TweenClock clock = TweenClock::Scaled);
  TweenId scaleTo(SceneObject& object, float uniformScale, double seconds,
                  std::function<void()> onComplete = {}, TweenClock clock = TweenClock::Scaled);

  // Cancelled tweens stop where they are and never call onComplete.
  bool cancel(TweenId id);
  int cancelAll(const SceneObject& object);  // returns how many were cancelled

  bool isRunning(TweenId id) const;
  std::size_t runningCount() const;

  // One step of every running tween (the AfterFrame hook calls this).
  void step();

 private:
  struct Entry;
  std::unique_ptr<Entry> takeEntry();  // a spare one when there is one
  TweenId add(std::unique_ptr<Entry> entry);

  Engine& engine_;
  std::vector<std::unique_ptr<Entry>> running_;
  std::vector<std::unique_ptr<Entry>> added_;  // started during a step
  std::vector<std::unique_ptr<Entry>> spare_;  // ended ones, kept for the next start
  std::vector<std::function<void()>> completions_;
  TweenId nextId_ = 0;
};

// A tween's value between `from` and `to` at `progress` (0..1) of a tween of that
// many milliseconds: linear, progress cut to whole milliseconds.
float tweenProgressValue(float from, float to, std::uint32_t milliseconds, float progress);

}  // namespace eng
