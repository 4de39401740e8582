// The bench scene's driver and stopwatch.
#include "game/bench/bench_meter.hpp"

#include <cstdio>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/renderer.hpp"

namespace bench {

std::string BenchMeter::labelFor(const std::string* hitName) {
  return hitName ? "Centre ray: " + *hitName : std::string("Centre ray: nothing");
}

void BenchMeter::onCreated() {
  // A measured frame must not include a vsync wait or a pacing sleep.
  uncappedBefore_ = engine().time().uncapped;
  engine().time().uncapped = true;
  frameMs_.reserve(static_cast<std::size_t>(timedFrames > 0 ? timedFrames : 0));
}

void BenchMeter::onDestroyed() { engine().time().uncapped = uncappedBefore_; }

void BenchMeter::onFrame() {
  measure();
  placeCamera();
  castAndLabel();
  yaw += yawStepDegrees;
}

void BenchMeter::placeCamera() {
  if (!camera) return;
  eng::Transform& t = camera->object().transform();
  // Positive x turns the forward axis downwards.
  t.setEulerAngles({pitchDown, yaw, 0.0f});
  t.setPosition(-t.forward() * distance);
}

void BenchMeter::castAndLabel() {
  if (!camera) return;
  const auto hit = eng::PhysicsWorld::of(engine()).raycast(camera->viewportPointToRay({0.5f, 0.5f}));
  eng::SceneObject* hitObject = hit ? hit->object() : nullptr;
  if (!label) return;
  // Written only when the result changes: a steady frame builds no string, and
  // the text re-renders (and re-uploads) its texture only on a new string.
  if (labelled_ && lastHit_ == hitObject) return;
  labelled_ = true;
  lastHit_ = hitObject;
  label->text = labelFor(hitObject ? &hitObject->name : nullptr);
}

void BenchMeter::measure() {
  const auto now = std::chrono::steady_clock::now();
  ++framesSeen_;
  // Figures of the frame before this one (the renderer draws after onFrame).
  const eng::Renderer* renderer = engine().service<eng::Renderer>();
  if (!result_ && last_ && framesSeen_ > warmupFrames) {
    frameMs_.push_back(std::chrono::duration<double, std::milli>(now - *last_).count());
    drawCallSum_ += renderer ? renderer->stats().drawCalls : 0;
    if (static_cast<int>(frameMs_.size()) >= timedFrames) {
      const FrameFigures figures = summarizeFrames(frameMs_);
      const auto drawCalls = static_cast<int>((drawCallSum_ + figures.frames / 2) / figures.frames);
      result_ = benchLine(figures, drawCalls, objectCount);
      if (report) {
        report(*result_);
      } else {
        std::fputs((*result_ + "\n").c_str(), stdout);
        std::fflush(stdout);
      }
      engine().requestQuit();
    }
  }
  last_ = now;
}

}  // namespace bench
