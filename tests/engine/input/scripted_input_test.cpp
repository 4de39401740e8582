// Input scripts: reading every event type, refusing malformed files with a
// message that locates the fault, and handing events out in the frame they are due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/io/files.hpp"
#include "support/temp_dir.hpp"

namespace {

using eng::InputEvent;
using eng::InputEventType;
using eng::KeyCode;
using eng::ScriptedInput;

TEST(ScriptedInput, ReadsEveryEventType) {
  eng::log::setEcho(false);
  // The script mixes events placed by frame with events placed by time, and gives keys both as
  // names and as a number. Some leave out "button" or "id" to show the defaults.
  const char* text = R"({"events": [
    {"frame": 10, "type": "pointerDown", "x": 360, "y": 900, "button": 1},
    {"frame": 12, "type": "pointerMove", "x": 380.5, "y": 901},
    {"frame": 14, "type": "pointerUp", "x": 380, "y": 900},
    {"time": 1.0, "type": "touchDown", "id": 3, "x": 100, "y": 200},
    {"time": 1.1, "type": "touchMove", "x": 140, "y": 200},
    {"time": 1.2, "type": "touchUp", "id": 3, "x": 140, "y": 200},
    {"time": 1.3, "type": "touchCancel", "id": 4, "x": 1, "y": 2},
    {"time": 2.0, "type": "keyDown", "key": "f"},
    {"time": 2.5, "type": "keyUp", "key": 102},
    {"time": 2.6, "type": "keyDown", "key": "left shift"},
    {"time": 3.0, "type": "wheel", "delta": -1.5}
  ]})";
  std::string error;
  auto script = ScriptedInput::parse(text, "inline", &error);
  ASSERT_TRUE(script) << error;
  const auto& ev = script->events();
  // The size is asserted first because the checks below index up to ev[10]. Events keep the order
  // of the text, so the index is the position in the list.
  ASSERT_EQ(ev.size(), 11u);

  EXPECT_EQ(ev[0].frame, 10);
  EXPECT_EQ(ev[0].event.type, InputEventType::PointerDown);
  EXPECT_EQ(ev[0].event.position, glm::vec2(360, 900));
  EXPECT_EQ(ev[0].event.button, 1);
  // 380.5 has an exact float value, so plain equality is enough for the position.
  EXPECT_EQ(ev[1].event.position, glm::vec2(380.5f, 901));
  EXPECT_EQ(ev[2].event.button, 0);  // default
  // An event placed by time has an empty frame. That is what tells the two kinds apart, not a
  // special number in the field.
  EXPECT_FALSE(ev[3].frame);
  EXPECT_DOUBLE_EQ(ev[3].time, 1.0);
  EXPECT_EQ(ev[3].event.touchId, 3);
  EXPECT_EQ(ev[4].event.type, InputEventType::TouchMove);
  EXPECT_EQ(ev[4].event.touchId, 0);  // default
  EXPECT_EQ(ev[6].event.type, InputEventType::TouchCancel);
  // The name "f" and the number 102 lead to the same key code.
  EXPECT_EQ(ev[7].event.key, KeyCode::F);
  EXPECT_EQ(ev[8].event.key, KeyCode::F);
  EXPECT_EQ(ev[9].event.key, KeyCode::LeftShift);
  EXPECT_EQ(ev[10].event.type, InputEventType::Wheel);
  EXPECT_FLOAT_EQ(ev[10].event.wheel, -1.5f);
}

// The list may also stand at the top level, without an object and its "events" field around it. No
// error string is passed here, so that argument can be left out.
TEST(ScriptedInput, BareArrayIsAccepted) {
  auto script = ScriptedInput::parse(R"([{"frame": 1, "type": "keyDown", "key": "space"}])", "inline");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->events().at(0).event.key, KeyCode::Space);
}

TEST(ScriptedInput, MalformedScriptsAreRefusedWithTheFaultNamed) {
  eng::log::setEcho(false);
  // The expected text is only a part of the message, enough to pin down the event index, the field
  // and, for some cases, the allowed range.
  struct Case {
    const char* text;
    const char* expected;  // part of the message
  };
  // The large integers are picked for what they become when cut to 32 bits. 4294967398 is 2^32 +
  // 102 and -4294967194 is -2^32 + 102, so both would turn into 102, the key "f". 4294967296 would
  // become 0, a valid button and finger id, and -4294967295 would become button 1. The range
  // therefore has to be checked on the full value before it is narrowed. Key names are matched by
  // case: "f" is known, "F" is not.
  const std::vector<Case> cases = {
      {"{\"events\": [", "is not valid JSON"},
      {"{\"steps\": []}", "has no \"events\" array"},
      {"{\"events\": 3}", "must be an array"},
      {"[1]", "event 0 is not an object"},
      {R"([{"type": "keyDown", "key": "f"}])", "event 0 has neither \"time\" nor \"frame\""},
      {R"([{"frame": 0, "type": "keyDown", "key": "f"}])", "event 0 field \"frame\""},
      {R"([{"frame": 1.5, "type": "keyDown", "key": "f"}])", "event 0 field \"frame\""},
      {R"([{"time": -1, "type": "keyDown", "key": "f"}])", "event 0 field \"time\""},
      {R"([{"time": "soon", "type": "keyDown", "key": "f"}])", "event 0 field \"time\""},
      {R"([{"frame": 1, "type": "keyDown", "key": "f"}, {"frame": 2}])", "event 1 field \"type\" is missing"},
      {R"([{"frame": 1, "type": "click"}])", "unknown value \"click\""},
      {R"([{"frame": 1, "type": "pointerDown", "x": 1}])", "event 0 field \"y\""},
      {R"([{"frame": 1, "type": "touchDown", "x": "1", "y": 2}])", "event 0 field \"x\""},
      {R"([{"frame": 1, "type": "pointerUp", "x": 1, "y": 2, "button": 5}])", "field \"button\""},
      {R"([{"frame": 1, "type": "touchUp", "x": 1, "y": 2, "id": "a"}])", "field \"id\""},
      {R"([{"frame": 1, "type": "keyDown"}])", "field \"key\" is missing"},
      {R"([{"frame": 1, "type": "keyDown", "key": "F"}])", "names no known key: \"F\""},
      {R"([{"frame": 1, "type": "keyUp", "key": 9999}])", "field \"key\" must be a key code"},
      {R"([{"frame": 1, "type": "keyUp", "key": true}])", "field \"key\" must be"},
      {R"([{"frame": 1, "type": "wheel"}])", "field \"delta\""},
      // Out of range: refused, never cut short to a value that happens to fit.
      {R"([{"frame": 9223372036854775807, "type": "keyDown", "key": "f"}])",
       "event 0 field \"frame\" must be a whole number from 1 to 1000000000"},
      {R"([{"frame": 18446744073709551615, "type": "keyDown", "key": "f"}])", "event 0 field \"frame\""},
      {R"([{"time": 1e300, "type": "keyDown", "key": "f"}])",
       "event 0 field \"time\" must be a number of seconds from 0 to 10000000"},
      {R"([{"frame": 1, "type": "keyDown", "key": 4294967398}])",
       "field \"key\" must be a key code from 1 to 511"},
      {R"([{"frame": 1, "type": "keyDown", "key": -4294967194}])", "field \"key\" must be a key code"},
      {R"([{"frame": 1, "type": "keyDown", "key": 18446744073709551615}])",
       "field \"key\" must be a key code"},
      {R"([{"frame": 1, "type": "pointerDown", "x": 1, "y": 2, "button": 4294967296}])",
       "field \"button\" must be 0, 1 or 2"},
      {R"([{"frame": 1, "type": "pointerUp", "x": 1, "y": 2, "button": -4294967295}])", "field \"button\""},
      {R"([{"frame": 1, "type": "touchDown", "x": 1, "y": 2, "id": 4294967296}])",
       "field \"id\" must be a whole number from 0 to 2147483647"},
      {R"([{"frame": 1, "type": "touchMove", "x": 1, "y": 2, "id": -1}])", "field \"id\""},
      {R"([{"frame": 1, "type": "touchUp", "x": 1, "y": 2, "id": 2.5}])", "field \"id\""},
      {R"([{"frame": 1, "type": "pointerMove", "x": 3e38, "y": 900}])",
       "event 0 field \"x\" must be a number of pixels from -1000000 to 1000000"},
      {R"([{"frame": 1, "type": "pointerMove", "x": 1, "y": -1e300}])", "event 0 field \"y\" must be"},
      {R"([{"frame": 1, "type": "touchDown", "x": 1000000.5, "y": 0}])", "event 0 field \"x\" must be"},
      {R"([{"frame": 1, "type": "wheel", "delta": 1e30}])",
       "field \"delta\" must be a number of notches from -100 to 100"},
      {R"([{"frame": 1, "type": "wheel", "delta": -100.5}])", "field \"delta\" must be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture for each case, made before the parse, so the line count below belongs to this
    // script alone.
    eng::LogCapture log;
    std::string error;
    EXPECT_FALSE(ScriptedInput::parse(c.text, "replay.json", &error));
    // The second argument of parse is used as the name of the source in the message, in quotes.
    // With it, one line is enough to find the file and the event at fault.
    EXPECT_NE(error.find("'replay.json'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // One refusal gives one error line: parsing stops at the first fault, and the message also
    // goes to the log when the caller asks for the error string. The assertion guards the index
    // below.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
  }
}

TEST(ScriptedInput, ValuesAtTheLimitsAreKept) {
  eng::log::setEcho(false);
  // Each range includes both of its ends. These values are the neighbours of the refused ones
  // above: button 2, keys 1 and 511, and wheel deltas of -100 and 100 must still pass. Time 0 is
  // allowed, whereas frames start at 1.
  const char* text = R"([
    {"frame": 1000000000, "type": "pointerDown", "x": -1000000, "y": 1000000, "button": 2},
    {"time": 10000000, "type": "touchDown", "id": 2147483647, "x": 0, "y": 0},
    {"time": 0, "type": "keyDown", "key": 511},
    {"frame": 1, "type": "keyUp", "key": 1},
    {"frame": 1, "type": "wheel", "delta": -100},
    {"frame": 1, "type": "wheel", "delta": 100}
  ])";
  std::string error;
  auto script = ScriptedInput::parse(text, "inline", &error);
  ASSERT_TRUE(script) << error;
  const auto& ev = script->events();
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(ev[0].frame, 1000000000);
  // One million is exact in a float, so no tolerance is needed at the edge of the pixel range.
  EXPECT_EQ(ev[0].event.position, glm::vec2(-1e6f, 1e6f));
  EXPECT_EQ(ev[0].event.button, 2);
  EXPECT_DOUBLE_EQ(ev[1].time, 1e7);
  EXPECT_EQ(ev[1].event.touchId, 2147483647);
  // Compared as integers, since a key code in the allowed range is accepted by number whether or
  // not it has a name.
  EXPECT_EQ(static_cast<int>(ev[2].event.key), 511);
  EXPECT_EQ(static_cast<int>(ev[3].event.key), 1);
  EXPECT_FLOAT_EQ(ev[4].event.wheel, -100.0f);
  EXPECT_FLOAT_EQ(ev[5].event.wheel, 100.0f);
}

TEST(ScriptedInput, LoadsFromFileAndReportsAMissingOne) {
  eng::log::setEcho(false);
  testing_support::TempDir dir;
  ASSERT_TRUE(
      eng::files::writeAtomic(dir / "s.json", R"({"events": [{"frame": 2, "type": "wheel", "delta": 1}]})"));
  // A file goes through the same reading as a text, and the path takes the place of the source
  // name in messages.
  auto script = ScriptedInput::load(dir / "s.json");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->events().size(), 1u);

  std::string error;
  // A missing file gives an empty result and a message, as a malformed one does, so callers need
  // only one way to handle failure.
  EXPECT_FALSE(ScriptedInput::load(dir / "missing.json", &error));
  EXPECT_NE(error.find("missing.json' cannot be read"), std::string::npos) << error;
}

TEST(ScriptedInput, HandsEventsOutInTheFrameTheyAreDue) {
  // Builds a key event without a due point. The caller sets either frame or time on events.back()
  // right after adding it, before the next push_back makes another element the last one.
  auto key = [](int code) {
    ScriptedInput::TimedEvent e;
    e.event = InputEvent::keyDown(static_cast<KeyCode>(code));
    return e;
  };
  std::vector<ScriptedInput::TimedEvent> events;
  events.push_back(key('a'));
  events.back().frame = 3;
  events.push_back(key('b'));
  // Three additions of 1/60 need not give exactly 0.05 in binary arithmetic, yet the event must be
  // due in frame 3 and not slip into frame 4.
  events.back().time = 0.05;  // the clock of frame 3 at 1/60 s steps
  events.push_back(key('c'));
  events.back().frame = 1;
  events.push_back(key('d'));
  events.back().time = 0.0;
  ScriptedInput script(std::move(events));

  std::vector<std::string> perFrame;
  double clock = 0.0;
  for (std::int64_t frame = 1; frame <= 4; ++frame) {
    // The clock moves before the poll, so frame 1 is polled at 1/60 s, not at 0. In file order the
    // events are a, b, c, d. Frame 1 gives c by its frame and d by its time 0, hence "cd". At
    // frame 2 the clock is about 0.033, too early for b. Frame 3 gives a by frame and b by time,
    // hence "ab". Nothing is left for frame 4.
    clock += 1.0 / 60.0;
    // A new list for each frame, so the keys collected below are those of this poll alone.
    std::vector<InputEvent> out;
    script.poll(frame, clock, out);
    std::string keys;
    for (const auto& e : out) keys += static_cast<char>(e.key);
    perFrame.push_back(keys);
  }
  // Within a frame file order holds, even where a later-listed event is earlier in time.
  EXPECT_EQ(perFrame, (std::vector<std::string>{"cd", "", "ab", ""}));
  // True once each of the four events has been handed out. Events that are due later would keep
  // the script unfinished.
  EXPECT_TRUE(script.finished());
}

}  // namespace
