// Input service: pointer, touches, keys and named axes as the game reads them in
// a frame. Events are fed at any time (`feed`) and take effect together at the
// start of the next frame (FramePhase::BeginFrame), so "pressed this frame" and
// "released this frame" hold for exactly one frame.
//
// Named axes (raw, no smoothing; read with axis("name")):
//
//   axis                  value
//   "Mouse X"             pointer movement this frame, pixels x kPointerAxisScale, right positive
//   "Mouse Y"             pointer movement this frame, pixels x kPointerAxisScale, up positive
//   "Mouse ScrollWheel"   wheel notches x kWheelAxisScale (away from the player positive),
//                         plus a pinch: change of finger spread in pixels x kPinchAxisScale
//   "Horizontal"          -1 with A or left arrow, +1 with D or right arrow (both: 0)
//   "Vertical"            -1 with S or down arrow, +1 with W or up arrow
//   "KbCameraZoom"        -1 with Q or minus (closer), +1 with E or equals (farther)
//
// Touches drive the pointer the way a phone does:
//
//   gesture                       effect
//   first finger down             primary button pressed at the finger, pointer moves there
//   one finger moving             pointer follows; its movement feeds "Mouse X"/"Mouse Y"
//   two fingers moving            no pointer movement; the spread change feeds the wheel axis
//   first finger up               primary button released at the finger (a tap is a release
//                                 at the tap point); later fingers lift without a release
//   finger cancelled              no release; the primary button is let go silently
//
// A UI element that handles a pointer event calls consumePointer(): for the rest of
// that frame pointer buttons read as neither pressed nor released, so the tap on a
// button does not also reach the game. Held state is kept.
//
// Only move events feed "Mouse X"/"Mouse Y": a press or release at another spot
// moves the pointer there without a movement (a finger landing is not a drag).
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/input_event.hpp"
#include "engine/input/key_code.hpp"

namespace eng {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int id = 0;
  glm::vec2 position{0.0f};  // pixels, top-left origin
  glm::vec2 delta{0.0f};     // movement this frame, pixels
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // A desktop engine reports mouse axes as pixel movement times 0.1 and a wheel
  // notch as 0.1; the orbit camera's speeds are tuned to these.
  static constexpr float kPointerAxisScale = 0.1f;
  static constexpr float kWheelAxisScale = 0.1f;
  // Spreading two fingers by 100 pixels zooms like one wheel notch.
  static constexpr float kPinchAxisScale = kWheelAxisScale / 100.0f;

  // Registers the service on `engine` and hooks it on BeginFrame; returns the one
  // already registered when called again.
  static Input& install(Engine& engine);

  // Queues an event; it takes effect at the start of the next frame.
  void feed(const InputEvent& event);
  // Applies the queued events and starts a new frame of input state (the engine
  // hook calls it; tests may call it directly).
  void beginFrame();

  // ---- keys and pointer buttons (by key code) --------------------------------
  bool key(KeyCode k) const;      // held now
  bool keyDown(KeyCode k) const;  // went down this frame
  bool keyUp(KeyCode k) const;    // went up this frame
  bool anyKey() const;            // some key or button is held

  // Pointer buttons by index (0 primary, 1 secondary, 2 middle).
  bool pointerButton(int button) const { return key(pointerButtonKey(button)); }
  bool pointerButtonDown(int button) const { return keyDown(pointerButtonKey(button)); }
  bool pointerButtonUp(int button) const { return keyUp(pointerButtonKey(button)); }

  glm::vec2 pointerPosition() const { return pointer_; }
  glm::vec2 pointerDelta() const { return pointerDelta_; }  // pixels this frame, y down

  // ---- touches ---------------------------------------------------------------
  // Fingers down this frame or lifted this frame (Ended/Canceled for one frame).
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }

  // ---- axes ------------------------------------------------------------------
  // Value of a named axis this frame; an unknown name logs an error once and reads 0.
  float axis(std::string_view name) const;
  static bool isAxisName(std::string_view name);

  // ---- cursor ----------------------------------------------------------------
  // Flags for the window layer: a locked cursor stays in place and reports motion.
  bool cursorLocked = false;
  bool cursorVisible = true;

  // ---- UI consumption --------------------------------------------------------
  void consumePointer() { pointerConsumed_ = true; }
  bool pointerConsumed() const { return pointerConsumed_; }

 private:
  void apply(const InputEvent& e);
  void setKey(KeyCode k, bool down);
  void touchDown(const InputEvent& e);
  void touchMove(const InputEvent& e);
  void touchEnd(const InputEvent& e, bool cancelled);
  Touch* findTouch(int id);
  int activeTouchCount() const;
  float keyAxis(KeyCode negA, KeyCode negB, KeyCode posA, KeyCode posB) const;

  std::vector<InputEvent> queue_;
  std::vector<InputEvent> applying_;  // events of the frame being applied
  std::array<bool, kKeyCodeLimit> held_{};
  std::array<bool, kKeyCodeLimit> down_{};
  std::array<bool, kKeyCodeLimit> up_{};
  glm::vec2 pointer_{0.0f};
  glm::vec2 pointerDelta_{0.0f};
  float wheel_ = 0.0f;  // notches this frame
  float pinch_ = 0.0f;  // spread change in pixels this frame
  std::vector<Touch> touches_;
  int primaryTouch_ = -1;  // id of the finger that drives the primary button, or -1
  bool pointerConsumed_ = false;
  mutable std::set<std::string, std::less<>> unknownAxes_;
};

}  // namespace eng
