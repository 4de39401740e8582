// Tween service: owns running tweens and steps them once per frame.
#include "engine/anim/tweens.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/tweeny.hpp"
#include "engine/core/engine.hpp"

namespace eng {

namespace {
enum class TweenKind { Move, Scale };
}

struct Tweens::Entry {
  TweenId id = 0;
  TweenKind kind = TweenKind::Move;
  Ref<SceneObject> target;
  glm::vec3 to{0.0f};
  double seconds = 0.0;
  double elapsed = 0.0;
  TweenClock clock = TweenClock::Scaled;
  std::int64_t startFrame = 0;
  std::function<void()> onComplete;
  bool cancelled = false;
  // Built with the library's default easing; sought by progress so no rounding of
  // frame times to whole milliseconds accumulates.
  tweeny::tween<float, float, float> tween;
};

Tweens::Tweens(Engine& engine) : engine_(engine) {}
Tweens::~Tweens() = default;

Tweens& Tweens::of(Engine& engine) {
  if (auto* t = engine.service<Tweens>()) return *t;
  Tweens& t = engine.setService(std::make_unique<Tweens>(engine));
  Tweens* raw = &t;
  engine.hook(FramePhase::AfterFrame, [raw] { raw->step(); });
  return t;
}

TweenId Tweens::moveTo(SceneObject& object, const glm::vec3& worldTarget, double seconds,
                       std::function<void()> onComplete, TweenClock clock) {
  auto e = std::make_unique<Entry>();
  e->kind = TweenKind::Move;
  e->target = Ref<SceneObject>(&object);
  e->to = worldTarget;
  e->seconds = seconds;
  e->clock = clock;
  e->onComplete = std::move(onComplete);
  const glm::vec3 from = object.transform().position();
  if (seconds > 0.0) {
    const auto ms = static_cast<std::uint32_t>(std::max(1.0, std::round(seconds * 1000.0)));
    e->tween =
        tweeny::from(from.x, from.y, from.z).to(worldTarget.x, worldTarget.y, worldTarget.z).during(ms);
  }
  return add(std::move(e));
}

TweenId Tweens::scaleTo(SceneObject& object, float uniformScale, double seconds,
                        std::function<void()> onComplete, TweenClock clock) {
  auto e = std::make_unique<Entry>();
  e->kind = TweenKind::Scale;
  e->target = Ref<SceneObject>(&object);
  e->to = glm::vec3(uniformScale);
  e->seconds = seconds;
  e->clock = clock;
  e->onComplete = std::move(onComplete);
  const glm::vec3 from = object.transform().localScale;
  if (seconds > 0.0) {
    const auto ms = static_cast<std::uint32_t>(std::max(1.0, std::round(seconds * 1000.0)));
    e->tween = tweeny::from(from.x, from.y, from.z).to(uniformScale, uniformScale, uniformScale).during(ms);
  }
  return add(std::move(e));
}

TweenId Tweens::add(std::unique_ptr<Entry> entry) {
  entry->id = ++nextId_;
  entry->startFrame = engine_.time().frameCount;
  const TweenId id = entry->id;
  added_.push_back(std::move(entry));
  return id;
}

bool Tweens::cancel(TweenId id) {
  for (auto* list : {&running_, &added_})
    for (auto& e : *list)
      if (e->id == id && !e->cancelled) {
        e->cancelled = true;
        return true;
      }
  return false;
}

int Tweens::cancelAll(const SceneObject& object) {
  int n = 0;
  for (auto* list : {&running_, &added_})
    for (auto& e : *list)
      if (!e->cancelled && e->target.get() == &object) {
        e->cancelled = true;
        ++n;
      }
  return n;
}

bool Tweens::isRunning(TweenId id) const {
  for (auto* list : {&running_, &added_})
    for (auto& e : *list)
      if (e->id == id) return !e->cancelled && e->target;
  return false;
}

std::size_t Tweens::runningCount() const {
  std::size_t n = 0;
  for (auto* list : {&running_, &added_})
    for (auto& e : *list) n += (!e->cancelled && e->target) ? 1 : 0;
  return n;
}

void Tweens::step() {
  const Time& t = engine_.time();
  for (auto& e : added_) running_.push_back(std::move(e));
  added_.clear();

  std::vector<std::function<void()>> completions;
  for (auto& e : running_) {
    if (e->cancelled) continue;
    SceneObject* obj = e->target.get();
    if (!obj) {
      e->cancelled = true;  // object destroyed: drop without a callback
      continue;
    }
    if (e->startFrame == t.frameCount) continue;  // started this frame
    e->elapsed += e->clock == TweenClock::Scaled ? t.deltaTime : t.unscaledDeltaTime;
    const bool done = e->seconds <= 0.0 || e->elapsed >= e->seconds;
    glm::vec3 v = e->to;
    if (!done) {
      const auto p = e->tween.seek(static_cast<float>(e->elapsed / e->seconds), true);
      v = glm::vec3(p[0], p[1], p[2]);
    }
    if (e->kind == TweenKind::Move)
      obj->transform().setPosition(v);
    else
      obj->transform().localScale = v;
    if (done) {
      e->cancelled = true;
      if (e->onComplete) completions.push_back(std::move(e->onComplete));
    }
  }
  std::erase_if(running_, [](const std::unique_ptr<Entry>& e) { return e->cancelled; });
  // After the list is settled, so a callback may start or cancel tweens freely.
  for (auto& fn : completions) fn();
}

}  // namespace eng
