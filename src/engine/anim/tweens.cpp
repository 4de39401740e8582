// Tween service: owns running tweens and steps them once per frame. Entries are
// recycled and the lists keep their storage, so starting, stepping and ending a
// tween in play allocates nothing once the service has warmed up.
#include "engine/anim/tweens.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"

namespace eng {

namespace {
enum class TweenKind { Move, Scale };

// Tweens a level starts at once (a flight, the tray's offers, a return) fit in
// what is set aside up front.
constexpr std::size_t kPreallocated = 32;

// The linear tween of the tweening library this service used to build per tween,
// computed the same way (progress cut to whole milliseconds of the duration), so
// every frame of a tween lands where it did without a per-tween allocation.
float linearAt(float from, float to, std::uint32_t ms, float progress) {
  progress = std::clamp(progress, 0.0f, 1.0f);
  const float total = static_cast<float>(ms);
  const auto elapsed = static_cast<std::uint32_t>(static_cast<float>(ms) - (total - progress * total));
  const float position = std::min(1.0f, static_cast<float>(elapsed) / total);
  return (to - from) * position + from;
}
}  // namespace

float tweenProgressValue(float from, float to, std::uint32_t milliseconds, float progress) {
  return linearAt(from, to, milliseconds, progress);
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
  // Sought by progress so no rounding of frame times to whole milliseconds accumulates.
  glm::vec3 from{0.0f};
  std::uint32_t ms = 1;
};

Tweens::Tweens(Engine& engine) : engine_(engine) {
  running_.reserve(kPreallocated);
  added_.reserve(kPreallocated);
  spare_.reserve(kPreallocated);
  completions_.reserve(kPreallocated);
  for (std::size_t i = 0; i < kPreallocated; ++i) spare_.push_back(std::make_unique<Entry>());
}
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
  auto e = takeEntry();
  e->kind = TweenKind::Move;
  e->target = Ref<SceneObject>(&object);
  e->to = worldTarget;
  e->seconds = seconds;
  e->clock = clock;
  e->onComplete = std::move(onComplete);
  e->from = object.transform().position();
  return add(std::move(e));
}

TweenId Tweens::scaleTo(SceneObject& object, float uniformScale, double seconds,
                        std::function<void()> onComplete, TweenClock clock) {
  auto e = takeEntry();
  e->kind = TweenKind::Scale;
  e->target = Ref<SceneObject>(&object);
  e->to = glm::vec3(uniformScale);
  e->seconds = seconds;
  e->clock = clock;
  e->onComplete = std::move(onComplete);
  e->from = object.transform().localScale;
  return add(std::move(e));
}

std::unique_ptr<Tweens::Entry> Tweens::takeEntry() {
  if (spare_.empty()) return std::make_unique<Entry>();
  std::unique_ptr<Entry> e = std::move(spare_.back());
  spare_.pop_back();
  *e = Entry{};
  return e;
}

TweenId Tweens::add(std::unique_ptr<Entry> entry) {
  if (entry->seconds > 0.0)
    entry->ms = static_cast<std::uint32_t>(std::max(1.0, std::round(entry->seconds * 1000.0)));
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

  // The member's storage, taken for this step: a callback that steps the service
  // again finds it empty and uses its own.
  std::vector<std::function<void()>> completions = std::move(completions_);
  completions.clear();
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
      const auto progress = static_cast<float>(e->elapsed / e->seconds);
      for (int i = 0; i < 3; ++i) v[i] = linearAt(e->from[i], e->to[i], e->ms, progress);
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
  std::size_t kept = 0;
  for (auto& e : running_) {
    if (!e->cancelled) {
      running_[kept++] = std::move(e);
      continue;
    }
    e->onComplete = nullptr;
    e->target = {};
    spare_.push_back(std::move(e));
  }
  running_.resize(kept);
  // After the list is settled, so a callback may start or cancel tweens freely.
  for (auto& fn : completions) fn();
  completions.clear();
  completions_ = std::move(completions);
}

}  // namespace eng
