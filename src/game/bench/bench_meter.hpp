// BenchMeter: drives the bench scene and measures it. Every frame it moves the
// camera one step along its orbit, casts one ray from the screen centre and
// writes what it hit into the label; after the warm-up it records the wall time
// between frames, and once enough frames are timed it prints the result line and
// asks the engine to quit.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/text.hpp"
#include "game/bench/frame_figures.hpp"

namespace bench {

class BenchMeter : public eng::Component {
 public:
  static constexpr int kWarmupFrames = 60;
  static constexpr int kTimedFrames = 900;

  eng::Ref<eng::Camera> camera;
  eng::Ref<eng::Text> label;
  // Orbit about the origin: yaw advances by a fixed step per frame (not per
  // second), so every run shows the same views whatever the frame rate.
  float distance = 16.0f;
  float pitchDown = 35.0f;      // degrees below the horizon
  float yawStepDegrees = 0.5f;  // per frame
  float yaw = 0.0f;             // degrees, current
  int warmupFrames = kWarmupFrames;
  int timedFrames = kTimedFrames;
  // Objects of a scaled run, added to the result line as count=N; 0: the canonical line.
  int objectCount = 0;
  // Where the result line goes; empty: standard output (flushed at once).
  std::function<void(const std::string&)> report;

  // The label text for a ray that hit the object of that name, or nothing.
  static std::string labelFor(const std::string* hitName);

  // Frames seen so far, and the result once the run is complete.
  int framesSeen() const { return framesSeen_; }
  const std::optional<std::string>& resultLine() const { return result_; }

 protected:
  void onCreated() override;
  void onFrame() override;
  void onDestroyed() override;

 private:
  void placeCamera();
  void castAndLabel();
  void measure();

  int framesSeen_ = 0;
  std::optional<std::chrono::steady_clock::time_point> last_;
  std::vector<double> frameMs_;
  std::int64_t drawCallSum_ = 0;
  std::optional<std::string> result_;
  bool uncappedBefore_ = false;
  eng::Ref<eng::SceneObject> lastHit_;  // the object the label names
  bool labelled_ = false;
};

}  // namespace bench
