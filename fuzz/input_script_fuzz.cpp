// Fuzz target: the input-script reader (ScriptedInput::parse) and its playback into
// the input service and the orbit camera rig, as `--script` feeds a run. A script
// that is read holds only values within ScriptedInput::Limits, every event is handed
// out once, and whatever it does the camera's angles and position stay finite.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/input/scripted_input.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/puzzle/orbit_cam.hpp"
#include "game/puzzle/orbit_cam_keys.hpp"
#include "game/puzzle/orbit_cam_mouse.hpp"

namespace {

using eng::InputEventType;
using Limits = eng::ScriptedInput::Limits;

constexpr int kFrames = 40;  // played one by one; whatever is due later comes in the last frame
constexpr double kStep = 1.0 / 60.0;

// An event is timed either by frame number or by seconds, so just one of the first two tests
// applies to it. The float tests are written as "not within range" because each comparison with
// NaN is false: `abs(v) > max` would let NaN through, `!(abs(v) <= max)` rejects it.
void checkLimits(const eng::ScriptedInput::TimedEvent& e) {
  if (e.frame && (*e.frame < 1 || *e.frame > Limits::kMaxFrame)) fuzz::fail("a frame out of range was read");
  if (!e.frame && !(e.time >= 0.0 && e.time <= Limits::kMaxTime)) fuzz::fail("a time out of range was read");
  const auto& ev = e.event;
  for (const float v : {ev.position.x, ev.position.y})
    if (!(std::abs(v) <= Limits::kMaxCoordinate)) fuzz::fail("a coordinate out of range was read");
  if (ev.button < 0 || ev.button > 2) fuzz::fail("a button out of range was read");
  if (ev.touchId < 0) fuzz::fail("a negative touch id was read");
  const bool isKey = ev.type == InputEventType::KeyDown || ev.type == InputEventType::KeyUp;
  const int key = static_cast<int>(ev.key);
  // The key code is tested on key events alone; on other event types its value is not checked.
  if (isKey && (key <= 0 || key >= eng::kKeyCodeLimit)) fuzz::fail("a key code out of range was read");
  if (!(std::abs(ev.wheel) <= Limits::kMaxWheel)) fuzz::fail("a wheel delta out of range was read");
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quietLog();
  auto script = eng::ScriptedInput::parse(fuzz::text(data, size), "fuzz.json");
  // Rejecting the text is a valid outcome; the checks below concern scripts that were read.
  if (!script) return 0;
  for (const auto& e : script->events()) checkLimits(e);

  eng::Engine engine;
  eng::Input& input = eng::Input::install(engine);
  eng::SceneObject* target = engine.createObject("Target");
  eng::SceneObject* camera = engine.createObject("Camera");
  auto* orbit = camera->addComponent<OrbitCam>();
  orbit->applyAuthoringDefaults();
  // Assigned after applyAuthoringDefaults, so whatever that call sets cannot replace it.
  orbit->Target = target;
  auto* mouse = camera->addComponent<OrbitCamMouse>();
  mouse->applyAuthoringDefaults();
  mouse->MouseOrbitButton = eng::KeyCode::PointerPrimary;  // fingers turn it too
  camera->addComponent<OrbitCamKeys>()->applyAuthoringDefaults();

  std::size_t handedOut = 0;
  std::vector<eng::InputEvent> due;
  for (int frame = 1; frame <= kFrames; ++frame) {
    // Emptied before each poll, so no event is counted or fed a second time.
    due.clear();
    // Frames 1 to 39 poll at their own number and time, so frame 30 asks for what is due by 0.5 s.
    // Frame 40 polls with the largest frame number and infinite time, which makes an event at 2 s
    // due there.
    if (frame < kFrames)
      script->poll(frame, frame * kStep, due);
    else
      script->poll(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<double>::infinity(), due);
    handedOut += due.size();
    // Fed before the engine steps, so the frame about to run has this batch waiting.
    for (const auto& e : due) input.feed(e);
    engine.frame(kStep);
    for (const float v : {orbit->Rotation, orbit->Tilt, orbit->Distance, orbit->currentRotation(),
                          orbit->currentTilt(), orbit->currentDistance()})
      if (!std::isfinite(v)) fuzz::fail("the orbit camera took a value that is not finite");
    // Negated comparisons again, so a NaN angle fails here too.
    if (!(std::abs(orbit->Rotation) <= 180.0f) || !(std::abs(orbit->Tilt) <= 180.0f))
      fuzz::fail("the orbit camera's angles left -180 ... 180");
    if (!finite(camera->transform().position()))
      fuzz::fail("the camera was placed at a point that is not finite");
  }
  // A lost event leaves the sum of the batch sizes short of the script's event count, and a
  // repeated one takes it over.
  if (handedOut != script->events().size() || !script->finished())
    fuzz::fail("not every event was handed out exactly once");
  return 0;
}
