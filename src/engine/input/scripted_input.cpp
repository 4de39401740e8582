// Input script reader and playback.
#include "engine/input/scripted_input.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"

namespace eng {
namespace {

using nlohmann::json;

// Turns the JSON text of an input script into timed events and hands them out as a run reaches
// them. load reads the file and passes its bytes to parse, which runs readEvent on one array
// element after another and gives up at the first refusal, so a script is accepted whole or not at
// all. Refusals in load and parse go through fail. Afterwards poll is called with the frame and
// clock; delivered_ marks the events already handed out, and remaining_ counts down to the zero
// that finished() tests.
struct TypeName {
  std::string_view name;
  InputEventType type;
};
// The unknown-type message in readEvent spells these names out by hand, so a new entry has to be
// added there too.
constexpr TypeName kTypes[] = {
    {"pointerDown", InputEventType::PointerDown},
    {"pointerMove", InputEventType::PointerMove},
    {"pointerUp", InputEventType::PointerUp},
    {"touchDown", InputEventType::TouchDown},
    {"touchMove", InputEventType::TouchMove},
    {"touchUp", InputEventType::TouchUp},
    {"touchCancel", InputEventType::TouchCancel},
    {"keyDown", InputEventType::KeyDown},
    {"keyUp", InputEventType::KeyUp},
    {"wheel", InputEventType::Wheel},
};

// Works by exclusion: a type added to InputEventType requires x and y unless it is listed here.
bool needsPosition(InputEventType t) {
  return t != InputEventType::KeyDown && t != InputEventType::KeyUp && t != InputEventType::Wheel;
}
bool isTouch(InputEventType t) {
  return t == InputEventType::TouchDown || t == InputEventType::TouchMove || t == InputEventType::TouchUp ||
         t == InputEventType::TouchCancel;
}
// Moves are left out, so a "button" on a pointerMove is ignored rather than checked.
bool isPointerButtonEvent(InputEventType t) {
  return t == InputEventType::PointerDown || t == InputEventType::PointerUp;
}

// The whole number `v` holds when it is one from lo to hi, else nullopt: text,
// fractions, and numbers out of range, which a plain get<int>() would cut short.
std::optional<std::int64_t> wholeIn(const json& v, std::int64_t lo, std::int64_t hi) {
  // Unsigned values are compared before the cast to signed: 18446744073709551615 would otherwise
  // become -1 and could pass a range that includes it.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    // A negative hi would turn into a huge unsigned number and let everything through, hence the
    // separate test.
    if (hi < 0 || u > static_cast<std::uint64_t>(hi)) return std::nullopt;
    const auto n = static_cast<std::int64_t>(u);
    if (n < lo) return std::nullopt;
    return n;
  }
  // Only negative or signed-stored integers get this far. A float is refused even when it is
  // whole, so 3.0 is not accepted as 3.
  if (!v.is_number_integer()) return std::nullopt;
  const auto n = v.get<std::int64_t>();
  if (n < lo || n > hi) return std::nullopt;
  return n;
}

// The number `v` holds when it is one from lo to hi, else nullopt; checked as a
// double, before any narrowing to float.
std::optional<double> numberIn(const json& v, double lo, double hi) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // Written as a negation so that a NaN, which fails both comparisons, is refused too.
  if (!(d >= lo && d <= hi)) return std::nullopt;
  return d;
}

// Reads one event; returns an empty string or the reason it is malformed.
std::string readEvent(const json& j, ScriptedInput::TimedEvent& out) {
  using Limits = ScriptedInput::Limits;
  if (!j.is_object()) return "is not an object";
  // "frame" wins when both keys are present; "time" is then neither checked nor stored.
  if (j.contains("frame")) {
    const auto frame = wholeIn(j["frame"], 1, Limits::kMaxFrame);
    if (!frame)
      return "field \"frame\" must be a whole number from 1 to " + std::to_string(Limits::kMaxFrame);
    out.frame = *frame;
  } else if (j.contains("time")) {
    const auto time = numberIn(j["time"], 0.0, Limits::kMaxTime);
    if (!time)
      return "field \"time\" must be a number of seconds from 0 to " +
             std::to_string(static_cast<std::int64_t>(Limits::kMaxTime));
    out.time = *time;
  } else {
    return "has neither \"time\" nor \"frame\"";
  }

  if (!j.contains("type") || !j["type"].is_string()) return "field \"type\" is missing or not text";
  const auto typeText = j["type"].get<std::string>();
  bool known = false;
  // The type is settled before the other fields because it decides which of them are read; keys
  // the type has no use for are ignored.
  for (const auto& t : kTypes)
    if (t.name == typeText) {
      out.event.type = t.type;
      known = true;
    }
  if (!known)
    return "field \"type\" has unknown value \"" + typeText +
           "\" (pointerDown, pointerMove, pointerUp, touchDown, touchMove, touchUp, touchCancel, keyDown, "
           "keyUp, wheel)";
  const InputEventType type = out.event.type;

  if (needsPosition(type)) {
    float position[2] = {0.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
      const char* axis = i == 0 ? "x" : "y";
      if (!j.contains(axis) || !j[axis].is_number())
        return std::string("field \"") + axis + "\" is missing or not a number";
      const auto v = numberIn(j[axis], -Limits::kMaxCoordinate, Limits::kMaxCoordinate);
      if (!v) {
        // Going through an integer prints the bound as 1000000; std::to_string on the double would
        // give 1000000.000000.
        const std::string bound = std::to_string(static_cast<std::int64_t>(Limits::kMaxCoordinate));
        return std::string("field \"") + axis + "\" must be a number of pixels from -" + bound + " to " +
               bound;
      }
      // Whole pixels survive the narrowing exactly: the bound of 1,000,000 lies below 16,777,216,
      // up to which a float holds every integer.
      position[i] = static_cast<float>(*v);
    }
    out.event.position = {position[0], position[1]};
  }
  // Without a "button" key the event keeps the value InputEvent started with; "id" below works the
  // same way.
  if (isPointerButtonEvent(type) && j.contains("button")) {
    const auto button = wholeIn(j["button"], 0, 2);
    if (!button) return "field \"button\" must be 0, 1 or 2";
    out.event.button = static_cast<int>(*button);
  }
  if (isTouch(type) && j.contains("id")) {
    const auto id = wholeIn(j["id"], 0, Limits::kMaxTouchId);
    if (!id) return "field \"id\" must be a whole number from 0 to " + std::to_string(Limits::kMaxTouchId);
    // kMaxTouchId is the largest 32-bit signed value, so the cast loses nothing.
    out.event.touchId = static_cast<int>(*id);
  }
  if (type == InputEventType::KeyDown || type == InputEventType::KeyUp) {
    if (!j.contains("key")) return "field \"key\" is missing";
    const json& k = j["key"];
    if (k.is_number_integer()) {
      // Starts at 1 because 0 is KeyCode::None, and ends at 511 because kKeyCodeLimit is
      // exclusive. A number with no enumerator, such as 400, is accepted.
      const auto code = wholeIn(k, 1, kKeyCodeLimit - 1);
      if (!code) return "field \"key\" must be a key code from 1 to " + std::to_string(kKeyCodeLimit - 1);
      out.event.key = static_cast<KeyCode>(*code);
    } else if (k.is_string()) {
      const auto code = keyCodeFromName(k.get<std::string>());
      // None counts as unknown, so a name cannot bring in the code 0 that the numeric form
      // refuses.
      if (!code || *code == KeyCode::None)
        return "field \"key\" names no known key: \"" + k.get<std::string>() + "\"";
      out.event.key = *code;
    } else {
      return "field \"key\" must be a key code number or a key name";
    }
  }
  if (type == InputEventType::Wheel) {
    if (!j.contains("delta") || !j["delta"].is_number()) return "field \"delta\" is missing or not a number";
    const auto delta = numberIn(j["delta"], -Limits::kMaxWheel, Limits::kMaxWheel);
    if (!delta) {
      const std::string bound = std::to_string(static_cast<std::int64_t>(Limits::kMaxWheel));
      return "field \"delta\" must be a number of notches from -" + bound + " to " + bound;
    }
    out.event.wheel = static_cast<float>(*delta);
  }
  // An empty string means success; parse takes any other text as the reason and puts the event's
  // index in front of it.
  return {};
}

std::optional<ScriptedInput> fail(const std::string& message, std::string* error) {
  log::error(message);
  if (error) *error = message;
  return std::nullopt;
}

}  // namespace

std::optional<ScriptedInput> ScriptedInput::parse(std::string_view text, const std::string& origin,
                                                  std::string* error) {
  // With exceptions off, bad JSON comes back as a discarded value, which the next test turns into
  // an ordinary failure.
  json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded())
    return fail("Input script '" + origin + "' is not valid JSON; fix the file or leave out --script", error);
  // Points into root instead of copying the array, so root has to stay alive until the loop below
  // is done.
  const json* list = &root;
  if (root.is_object()) {
    if (!root.contains("events")) return fail("Input script '" + origin + "' has no \"events\" array", error);
    list = &root["events"];
  }
  if (!list->is_array())
    return fail("Input script '" + origin + "': \"events\" must be an array of events", error);

  std::vector<TimedEvent> events;
  events.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    TimedEvent e;
    // The index in the message counts from 0: a fault in the first event is reported as "event 0".
    const std::string why = readEvent((*list)[i], e);
    if (!why.empty())
      return fail("Input script '" + origin + "': event " + std::to_string(i) + " " + why, error);
    events.push_back(e);
  }
  return ScriptedInput(std::move(events));
}

std::optional<ScriptedInput> ScriptedInput::load(const std::filesystem::path& file, std::string* error) {
  files::FileRead read = files::readFile(file, files::caps::kScript);
  if (read.failure == files::ReadFailure::Missing)
    return fail("Input script '" + file.string() + "' cannot be read; check the path", error);
  if (!read.ok()) return fail("Input script '" + file.string() + "' cannot be read: " + read.problem, error);
  return parse(read.bytes, file.string(), error);
}

// Scans the whole list each time because file order need not be time order: a later entry may be
// due sooner. Events due together are appended in file order, and whatever `out` already holds is
// kept.
void ScriptedInput::poll(std::int64_t frame, double unscaledTime, std::vector<InputEvent>& out) {
  for (std::size_t i = 0; i < events_.size(); ++i) {
    if (delivered_[i]) continue;
    const TimedEvent& e = events_[i];
    // The tolerance absorbs rounding in a summed clock: ten steps of 0.1 add up to
    // 0.9999999999999999, which would otherwise hold an event at 1.0 back for another frame. Using
    // <= instead of equality lets events from skipped frames still go out.
    const bool due = e.frame ? *e.frame <= frame : e.time <= unscaledTime + 1e-9;
    if (!due) continue;
    // Flag and counter change together, so each event lowers remaining_ once; a second decrement
    // could wrap the unsigned count past zero and finished() would stay false.
    delivered_[i] = true;
    --remaining_;
    out.push_back(e.event);
  }
}

}  // namespace eng
