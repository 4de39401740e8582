// Input script: timed input events read from a JSON file, for replays and
// end-to-end runs without a player.
//
// Format: an object with an "events" array (or the bare array). Each event has a
// "type" and either "time" (seconds of real run time; due in the first frame whose
// clock reaches it) or "frame" (due in that frame; the first frame is 1):
//
//   {"events": [
//     {"frame": 10, "type": "pointerDown", "x": 360, "y": 900, "button": 0},
//     {"frame": 12, "type": "pointerMove", "x": 380, "y": 900},
//     {"frame": 14, "type": "pointerUp",   "x": 380, "y": 900},
//     {"time": 1.0, "type": "touchDown", "id": 0, "x": 100, "y": 200},
//     {"time": 1.1, "type": "touchMove", "id": 0, "x": 140, "y": 200},
//     {"time": 1.2, "type": "touchUp",   "id": 0, "x": 140, "y": 200},
//     {"time": 2.0, "type": "keyDown", "key": "f"},
//     {"time": 2.5, "type": "keyUp",   "key": 102},
//     {"time": 3.0, "type": "wheel", "delta": -1}
//   ]}
//
// Types: pointerDown, pointerMove, pointerUp (x, y in pixels from the top-left
// corner; "button" 0 primary, 1 secondary, 2 middle, default 0), touchDown,
// touchMove, touchUp, touchCancel (x, y, "id" default 0), keyDown, keyUp ("key":
// a key code number or a name of keyCodeFromName), wheel ("delta" in notches,
// positive away from the player). Events due in the same frame keep file order;
// an event due in a frame that has passed is handed out in the next poll.
// A malformed file is refused whole, with an error naming the file, the event and
// the field; so is a value out of the range of Limits (no number is cut short).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.hpp"

namespace eng {

class ScriptedInput : public InputSource {
 public:
  struct TimedEvent {
    std::optional<std::int64_t> frame;  // due in this frame, or
    double time = 0.0;                  // due once the clock reaches this
    InputEvent event;
  };

  // What a script may hold: beyond any real run, screen or wheel, and well inside
  // what the event's fields (int, float) can carry.
  struct Limits {
    static constexpr std::int64_t kMaxFrame = 1'000'000'000;  // about 193 days at 60 frames a second
    static constexpr double kMaxTime = 10'000'000.0;          // seconds, about 116 days
    static constexpr double kMaxCoordinate = 1e6;             // pixels either way from the corner
    static constexpr double kMaxWheel = 100.0;                // notches in one event
    static constexpr std::int64_t kMaxTouchId = 2'147'483'647;
  };

  ScriptedInput() = default;
  explicit ScriptedInput(std::vector<TimedEvent> events) : events_(std::move(events)) {}

  // Reads a script file. On failure logs the reason at error level, stores it in
  // *error when given, and returns nullopt.
  static std::optional<ScriptedInput> load(const std::filesystem::path& file, std::string* error = nullptr);
  // Parses script text; `origin` names the source in error messages.
  static std::optional<ScriptedInput> parse(std::string_view text, const std::string& origin,
                                            std::string* error = nullptr);

  void poll(std::int64_t frame, double unscaledTime, std::vector<InputEvent>& out) override;
  bool finished() const override { return remaining_ == 0; }
  const std::vector<TimedEvent>& events() const { return events_; }

 private:
  std::vector<TimedEvent> events_;
  std::vector<bool> delivered_ = std::vector<bool>(events_.size(), false);
  std::size_t remaining_ = events_.size();
};

}  // namespace eng
