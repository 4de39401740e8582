// The frame loop of the game binary and of end-to-end style tests.
#include "engine/app/runner.hpp"

#include <algorithm>
#include <thread>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"

namespace eng {

ScreenshotQueue& ScreenshotQueue::of(Engine& engine) {
  if (auto* q = engine.service<ScreenshotQueue>()) return *q;
  return engine.setService(std::make_unique<ScreenshotQueue>());
}

Runner::Runner(Engine& engine, RunnerOptions options)
    : engine_(engine), options_(std::move(options)), display_(std::make_unique<NullDisplay>()) {
  Input::install(engine_);
}

Runner::~Runner() = default;

void Runner::setDisplay(std::unique_ptr<Display> display) {
  display_ = display ? std::move(display) : std::make_unique<NullDisplay>();
  uncapped_ = false;  // a new display starts paced; the next step tells it again
}

void Runner::setInputSource(std::unique_ptr<InputSource> source) { source_ = std::move(source); }

bool Runner::finished() const {
  if (options_.frames && framesRun_ >= *options_.frames) return true;
  return engine_.quitRequested() || display_->shouldQuit();
}

void Runner::pace() {
  // Sleeps out the rest of the frame's share of a second, measured from the start
  // of the previous frame, so a slow frame is not followed by a short one.
  if (engine_.time().uncapped) return;
  int rate = engine_.time().targetFrameRate;
  if (rate <= 0) {
    if (display_->pacedBySync()) return;
    rate = kFallbackFrameRate;
  }
  if (!lastFrame_) return;
  const auto due = *lastFrame_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(1.0 / rate));
  std::this_thread::sleep_until(due);
}

bool Runner::step() {
  if (finished()) return false;
  double dt = kFixedStep;
  if (!options_.headless && options_.fixedStep && !uncapped_) {
    uncapped_ = true;  // no refresh wait either: the clock no longer follows the wall
    display_->setUncapped(true);
  } else if (!options_.headless && !options_.fixedStep) {
    if (engine_.time().uncapped != uncapped_) {
      uncapped_ = engine_.time().uncapped;
      display_->setUncapped(uncapped_);
    }
    pace();
    const auto now = std::chrono::steady_clock::now();
    if (lastFrame_ && !options_.fixedStep) dt = std::chrono::duration<double>(now - *lastFrame_).count();
    lastFrame_ = now;
  }

  // The script is asked with the clock the frame is about to read.
  const std::int64_t frameNumber = engine_.time().frameCount + 1;
  const double frameTime = engine_.time().unscaledTime + std::clamp(dt, 0.0, Time::kMaxDelta);
  Input& input = *engine_.service<Input>();
  for (const InputEvent& e : display_->pollEvents()) input.feed(e);
  engine_.setApplicationPaused(display_->applicationPaused());
  if (source_) {
    std::vector<InputEvent> due;
    source_->poll(frameNumber, frameTime, due);
    for (const InputEvent& e : due) input.feed(e);
  }

  display_->beginFrame();
  engine_.frame(dt);
  for (const ScreenshotRequest& shot : options_.screenshots)
    if (shot.frame == frameNumber) display_->screenshot(shot.frame, shot.path);
  if (auto* queue = engine_.service<ScreenshotQueue>())
    for (const auto& path : queue->take()) display_->screenshot(frameNumber, path);
  display_->endFrame();
  ++framesRun_;

  if (!options_.statusPrefix.empty() && engine_.time().unscaledTime + 1e-9 >= nextStatusAt_) {
    nextStatusAt_ += 1.0;
    log::info(options_.statusPrefix + "frame " + std::to_string(engine_.time().frameCount) + ", scene '" +
              engine_.activeSceneName() + "'");
  }
  return true;
}

int Runner::run() {
  while (step()) {
  }
  for (const ScreenshotRequest& shot : options_.screenshots)
    if (shot.frame > framesRun_)
      log::warning("Screenshot of frame " + std::to_string(shot.frame) +
                   " not written: the run ended after " + std::to_string(framesRun_) + " frames");
  return exitCode();
}

int Runner::exitCode() const {
  if (engine_.quitRequested() && engine_.exitCode() != 0) return engine_.exitCode();
  if (options_.strict && log::errorCount() > options_.errorBaseline) return kStrictFailure;
  return 0;
}

}  // namespace eng
