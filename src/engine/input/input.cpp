// Input service: applies queued events at the start of a frame and answers the
// per-frame queries (keys, pointer, touches, named axes).
#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {
namespace {

bool validKey(KeyCode k) {
  const int c = static_cast<int>(k);
  return c > 0 && c < kKeyCodeLimit;
}

bool isActive(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

}  // namespace

Input& Input::install(Engine& engine) {
  if (Input* existing = engine.service<Input>()) return *existing;
  Input& input = engine.setService(std::make_unique<Input>());
  // A frame's events and fingers fit without growing, so feeding one in play allocates nothing.
  input.queue_.reserve(64);
  input.applying_.reserve(64);
  input.touches_.reserve(10);
  engine.hook(FramePhase::BeginFrame, [&input] { input.beginFrame(); });
  return input;
}

void Input::feed(const InputEvent& event) { queue_.push_back(event); }

void Input::beginFrame() {
  down_.fill(false);
  up_.fill(false);
  pointerDelta_ = glm::vec2(0.0f);
  wheel_ = 0.0f;
  pinch_ = 0.0f;
  pointerConsumed_ = false;
  std::erase_if(touches_, [](const Touch& t) { return !isActive(t); });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta = glm::vec2(0.0f);
  }

  // A pinch is measured between the same two fingers before and after the frame's
  // events, so fingers arriving or leaving mid-frame never read as a spread jump.
  int pinchA = -1, pinchB = -1;
  float spreadBefore = 0.0f;
  if (touches_.size() >= 2) {
    pinchA = touches_[0].id;
    pinchB = touches_[1].id;
    spreadBefore = glm::distance(touches_[0].position, touches_[1].position);
  }

  // Two buffers swapped each frame keep their capacity: no allocation per frame.
  applying_.swap(queue_);
  for (const InputEvent& e : applying_) apply(e);
  applying_.clear();

  if (pinchA >= 0 && activeTouchCount() == 2) {
    Touch* a = findTouch(pinchA);
    Touch* b = findTouch(pinchB);
    if (a && b && isActive(*a) && isActive(*b))
      pinch_ = glm::distance(a->position, b->position) - spreadBefore;
  }
}

void Input::setKey(KeyCode k, bool down) {
  if (!validKey(k)) return;
  const auto i = static_cast<std::size_t>(k);
  if (down == held_[i]) return;  // key repeat, or a release of a key never pressed
  held_[i] = down;
  (down ? down_ : up_)[i] = true;
}

void Input::apply(const InputEvent& e) {
  switch (e.type) {
    case InputEventType::PointerDown:
      pointer_ = e.position;
      setKey(pointerButtonKey(std::clamp(e.button, 0, 2)), true);
      break;
    case InputEventType::PointerMove:
      pointerDelta_ += e.motion ? *e.motion : e.position - pointer_;
      pointer_ = e.position;
      break;
    case InputEventType::PointerUp:
      pointer_ = e.position;
      setKey(pointerButtonKey(std::clamp(e.button, 0, 2)), false);
      break;
    case InputEventType::TouchDown:
      touchDown(e);
      break;
    case InputEventType::TouchMove:
      touchMove(e);
      break;
    case InputEventType::TouchUp:
      touchEnd(e, false);
      break;
    case InputEventType::TouchCancel:
      touchEnd(e, true);
      break;
    case InputEventType::KeyDown:
      setKey(e.key, true);
      break;
    case InputEventType::KeyUp:
      setKey(e.key, false);
      break;
    case InputEventType::Wheel:
      wheel_ += e.wheel;
      break;
  }
}

Touch* Input::findTouch(int id) {
  for (Touch& t : touches_)
    if (t.id == id) return &t;
  return nullptr;
}

int Input::activeTouchCount() const {
  return static_cast<int>(std::count_if(touches_.begin(), touches_.end(), isActive));
}

void Input::touchDown(const InputEvent& e) {
  if (Touch* t = findTouch(e.touchId); t && isActive(*t)) {
    touchMove(e);  // a device that repeats the down of a finger it already reported
    return;
  }
  // A finger id may come back in the frame it was lifted: the old entry goes.
  std::erase_if(touches_, [&](const Touch& t) { return t.id == e.touchId; });
  const bool first = activeTouchCount() == 0;
  touches_.push_back({e.touchId, e.position, glm::vec2(0.0f), TouchPhase::Began});
  if (first) {
    primaryTouch_ = e.touchId;
    pointer_ = e.position;
    setKey(KeyCode::PointerPrimary, true);
  }
}

void Input::touchMove(const InputEvent& e) {
  Touch* t = findTouch(e.touchId);
  if (!t || !isActive(*t)) return;
  const glm::vec2 moved = e.position - t->position;
  t->delta += moved;
  t->position = e.position;
  if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
  if (e.touchId == primaryTouch_ && activeTouchCount() == 1) {
    pointerDelta_ += moved;
    pointer_ = e.position;
  }
}

void Input::touchEnd(const InputEvent& e, bool cancelled) {
  Touch* t = findTouch(e.touchId);
  if (!t || !isActive(*t)) return;
  t->delta += e.position - t->position;
  t->position = e.position;
  t->phase = cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
  if (e.touchId != primaryTouch_) return;
  primaryTouch_ = -1;
  const auto i = static_cast<std::size_t>(KeyCode::PointerPrimary);
  if (cancelled) {
    held_[i] = false;  // let go without a release: a cancelled touch is no tap
  } else {
    pointer_ = e.position;
    setKey(KeyCode::PointerPrimary, false);
  }
}

bool Input::key(KeyCode k) const { return validKey(k) && held_[static_cast<std::size_t>(k)]; }

bool Input::keyDown(KeyCode k) const {
  if (!validKey(k) || (pointerConsumed_ && isPointerButton(k))) return false;
  return down_[static_cast<std::size_t>(k)];
}

bool Input::keyUp(KeyCode k) const {
  if (!validKey(k) || (pointerConsumed_ && isPointerButton(k))) return false;
  return up_[static_cast<std::size_t>(k)];
}

bool Input::anyKey() const {
  return std::any_of(held_.begin(), held_.end(), [](bool b) { return b; });
}

float Input::keyAxis(KeyCode negA, KeyCode negB, KeyCode posA, KeyCode posB) const {
  float v = 0.0f;
  if (key(negA) || key(negB)) v -= 1.0f;
  if (key(posA) || key(posB)) v += 1.0f;
  return v;
}

bool Input::isAxisName(std::string_view name) {
  return name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel" || name == "Horizontal" ||
         name == "Vertical" || name == "KbCameraZoom";
}

float Input::axis(std::string_view name) const {
  if (name == "Mouse X") return pointerDelta_.x * kPointerAxisScale;
  if (name == "Mouse Y") return -pointerDelta_.y * kPointerAxisScale;  // pixels grow downwards
  if (name == "Mouse ScrollWheel") return wheel_ * kWheelAxisScale + pinch_ * kPinchAxisScale;
  if (name == "Horizontal") return keyAxis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow);
  if (name == "Vertical") return keyAxis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow);
  if (name == "KbCameraZoom") return keyAxis(KeyCode::Q, KeyCode::Minus, KeyCode::E, KeyCode::Equals);
  if (unknownAxes_.insert(std::string(name)).second)
    log::error("Input axis '" + std::string(name) +
               "' is not defined; use one of \"Mouse X\", \"Mouse Y\", \"Mouse ScrollWheel\", "
               "\"Horizontal\", \"Vertical\", \"KbCameraZoom\"");
  return 0.0f;
}

}  // namespace eng
