// Raw input events, as a device (SDL window, input script) reports them, and the
// interface of a source that produces them frame by frame.
//
// For a window layer: report fingers as touch events in pixels (SDL gives 0..1,
// multiply by the drawable size) and switch off SDL's mouse events synthesised
// from touches (SDL_HINT_TOUCH_MOUSE_EVENTS "0"): Input derives the pointer from
// the first finger itself, and both would press the primary button twice.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/key_code.hpp"

namespace eng {

enum class InputEventType {
  PointerDown,  // `button` pressed at `position`
  PointerMove,  // pointer now at `position` (`motion`, when set, is the movement to use)
  PointerUp,    // `button` released at `position`
  TouchDown,    // finger `touchId` put down at `position`
  TouchMove,    // finger `touchId` now at `position`
  TouchUp,      // finger `touchId` lifted at `position`
  TouchCancel,  // finger `touchId` taken away by the system (no tap)
  KeyDown,      // `key` pressed (repeats while held are ignored)
  KeyUp,        // `key` released
  Wheel,        // wheel turned by `wheel` notches; positive away from the player
};

struct InputEvent {
  InputEventType type = InputEventType::PointerMove;
  glm::vec2 position{0.0f};  // pixels, origin at the top-left corner of the view
  // Pointer movement in pixels when the device reports it separately, e.g. a locked
  // cursor whose position does not change; otherwise the change of `position`.
  std::optional<glm::vec2> motion;
  int button = 0;  // 0 primary, 1 secondary, 2 middle
  int touchId = 0;
  KeyCode key = KeyCode::None;
  float wheel = 0.0f;

  static InputEvent pointer(InputEventType t, glm::vec2 p, int button = 0) {
    InputEvent e;
    e.type = t;
    e.position = p;
    e.button = button;
    return e;
  }
  static InputEvent pointerDown(glm::vec2 p, int button = 0) {
    return pointer(InputEventType::PointerDown, p, button);
  }
  static InputEvent pointerMove(glm::vec2 p) { return pointer(InputEventType::PointerMove, p); }
  static InputEvent pointerUp(glm::vec2 p, int button = 0) {
    return pointer(InputEventType::PointerUp, p, button);
  }
  static InputEvent touch(InputEventType t, int id, glm::vec2 p) {
    InputEvent e = pointer(t, p);
    e.touchId = id;
    return e;
  }
  static InputEvent keyDown(KeyCode k) { return keyEvent(InputEventType::KeyDown, k); }
  static InputEvent keyUp(KeyCode k) { return keyEvent(InputEventType::KeyUp, k); }
  static InputEvent wheelBy(float notches) {
    InputEvent e;
    e.type = InputEventType::Wheel;
    e.wheel = notches;
    return e;
  }

 private:
  static InputEvent keyEvent(InputEventType t, KeyCode k) {
    InputEvent e;
    e.type = t;
    e.key = k;
    return e;
  }
};

// Produces the events due by a point of the run's real (unscaled) time.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events due for the frame number `frame` whose clock reads
  // `unscaledTime` seconds; called once per frame, before the frame runs.
  virtual void poll(std::int64_t frame, double unscaledTime, std::vector<InputEvent>& out) = 0;
  // True once every event has been handed out.
  virtual bool finished() const = 0;
};

}  // namespace eng
