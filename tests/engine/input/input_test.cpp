// Input service: per-frame key and button states, touch rules, named axes and
// pointer consumption, driven frame by frame with event sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"

namespace {

using eng::Input;
using eng::InputEvent;
using eng::InputEventType;
using eng::KeyCode;
using Frames = std::vector<std::vector<InputEvent>>;

InputEvent touch(InputEventType t, int id, float x, float y) { return InputEvent::touch(t, id, {x, y}); }
constexpr auto kDown = InputEventType::TouchDown;
constexpr auto kMove = InputEventType::TouchMove;
constexpr auto kUp = InputEventType::TouchUp;

// "D" went down, "H" held, "U" went up, "-" none of them: one word per frame.
std::string stateWord(const Input& in, KeyCode k) {
  // The letters are appended in a fixed order, so a word can be compared as text. A press and
  // release within one frame reads "DU" without the "H", because the key is no longer held when
  // the frame is read.
  std::string w;
  if (in.keyDown(k)) w += 'D';
  if (in.key(k)) w += 'H';
  if (in.keyUp(k)) w += 'U';
  return w.empty() ? "-" : w;
}

// The test collects one word per inner vector of frames and compares whole vectors, so expected
// needs exactly as many words as there are frames. An empty inner vector is a frame without
// events, not a missing one.
struct StateCase {
  const char* name;
  KeyCode key;
  Frames frames;
  std::vector<std::string> expected;  // one word per frame
};

TEST(Input, KeyAndButtonStatesLastExactlyOneFrame) {
  const KeyCode P = KeyCode::PointerPrimary;
  // The finger cases rest on one finger owning the primary button from its landing to its lifting.
  // With fingers 1 and 2 down, lifting 1 gives "U" although 2 still touches, and lifting 2
  // afterwards gives "-". A cancelled touch ends the hold with no up edge, so code waiting for a
  // release sees none.
  const std::vector<StateCase> cases = {
      {"key press, hold, release",
       KeyCode::F,
       {{InputEvent::keyDown(KeyCode::F)}, {}, {InputEvent::keyUp(KeyCode::F)}, {}},
       {"DH", "H", "U", "-"}},
      {"press and release within one frame still reads both",
       KeyCode::R,
       {{InputEvent::keyDown(KeyCode::R), InputEvent::keyUp(KeyCode::R)}, {}},
       {"DU", "-"}},
      {"repeated key downs while held are not new presses",
       KeyCode::Space,
       {{InputEvent::keyDown(KeyCode::Space)}, {InputEvent::keyDown(KeyCode::Space)}, {}},
       {"DH", "H", "H"}},
      {"a release of a key never pressed is ignored", KeyCode::Q, {{InputEvent::keyUp(KeyCode::Q)}}, {"-"}},
      {"pointer button index 0 is key code 323",
       P,
       {{InputEvent::pointerDown({1, 1})}, {InputEvent::pointerUp({1, 1})}},
       {"DH", "U"}},
      {"secondary button is 324 and leaves 323 alone",
       KeyCode::PointerSecondary,
       {{InputEvent::pointerDown({1, 1}, 1)}, {InputEvent::pointerUp({1, 1}, 1)}},
       {"DH", "U"}},
      {"first finger drives the primary button",
       P,
       {{touch(kDown, 7, 10, 10)}, {touch(kMove, 7, 20, 10)}, {touch(kUp, 7, 20, 10)}, {}},
       {"DH", "H", "U", "-"}},
      {"a second finger neither presses nor releases",
       P,
       {{touch(kDown, 1, 10, 10)},
        {touch(kDown, 2, 50, 50)},
        {touch(kUp, 2, 50, 50)},
        {touch(kUp, 1, 10, 10)}},
       {"DH", "H", "H", "U"}},
      {"after the first finger lifts, the remaining one does not become a press",
       P,
       {{touch(kDown, 1, 10, 10), touch(kDown, 2, 50, 50)}, {touch(kUp, 1, 10, 10)}, {touch(kUp, 2, 50, 50)}},
       {"DH", "U", "-"}},
      {"a cancelled touch lets go without a release",
       P,
       {{touch(kDown, 3, 10, 10)}, {touch(InputEventType::TouchCancel, 3, 10, 10)}, {}},
       {"DH", "-", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Input in;
    std::vector<std::string> got;
    // The order matters: events are fed first, beginFrame then turns them into the state of the
    // new frame, and only after that is the state read. Feeding after beginFrame would shift each
    // word by one frame.
    for (const auto& frame : c.frames) {
      for (const auto& e : frame) in.feed(e);
      in.beginFrame();
      got.push_back(stateWord(in, c.key));
    }
    EXPECT_EQ(got, c.expected);
  }
}

struct AxisCase {
  const char* name;
  Frames frames;  // the axes are read in the last frame
  float mouseX, mouseY, wheel;
};

TEST(Input, PointerTouchAndWheelFeedTheMouseAxes) {
  // The position repeats the one of the move before it, so only the motion can give a non-zero
  // axis. Motion (5, -5) becomes 0.5 and 0.5.
  InputEvent locked = InputEvent::pointerMove({100, 100});
  locked.motion = glm::vec2(5, -5);
  // One pixel is worth 0.1 on the mouse axes, and Y is turned round because screen y grows
  // downwards: from (100, 100) to (130, 80) is 30 and -20 pixels, read as 3.0 and 2.0. Wheel
  // notches are scaled by 0.1 too, so 2.0 - 0.5 gives 0.15. A pinch counts the change in finger
  // distance: from 100 to 300 pixels is +200, from 200 to 100 is -100.
  const std::vector<AxisCase> cases = {
      {"pointer move right and up",
       {{InputEvent::pointerMove({100, 100})}, {InputEvent::pointerMove({130, 80})}},
       3.0f,
       2.0f,
       0.0f},
      {"several moves in a frame add up",
       {{InputEvent::pointerMove({0, 0})},
        {InputEvent::pointerMove({10, 0}), InputEvent::pointerMove({25, 10})}},
       2.5f,
       -1.0f,
       0.0f},
      {"a locked cursor reports its motion, not its position",
       {{InputEvent::pointerMove({100, 100})}, {locked}},
       0.5f,
       0.5f,
       0.0f},
      {"a press at another spot is not a drag",
       {{InputEvent::pointerMove({0, 0})}, {InputEvent::pointerDown({300, 300})}},
       0.0f,
       0.0f,
       0.0f},
      {"movement is per frame, not accumulated",
       {{InputEvent::pointerMove({0, 0})}, {InputEvent::pointerMove({40, 0})}, {}},
       0.0f,
       0.0f,
       0.0f},
      {"a finger landing is not a drag",
       {{InputEvent::pointerMove({0, 0})}, {touch(kDown, 0, 200, 200)}},
       0.0f,
       0.0f,
       0.0f},
      {"one-finger drag", {{touch(kDown, 0, 100, 100)}, {touch(kMove, 0, 110, 120)}}, 1.0f, -2.0f, 0.0f},
      {"two fingers spreading apart zoom like the wheel and do not turn",
       {{touch(kDown, 0, 100, 100), touch(kDown, 1, 200, 100)},
        {touch(kMove, 0, 50, 100), touch(kMove, 1, 350, 100)}},
       0.0f,
       0.0f,
       200.0f * Input::kPinchAxisScale},
      {"two fingers pinching together zoom out",
       {{touch(kDown, 0, 100, 100), touch(kDown, 1, 300, 100)}, {touch(kMove, 1, 200, 100)}},
       0.0f,
       0.0f,
       -100.0f * Input::kPinchAxisScale},
      {"a second finger arriving is no pinch",
       {{touch(kDown, 0, 100, 100)}, {touch(kDown, 1, 700, 100)}},
       0.0f,
       0.0f,
       0.0f},
      {"wheel notches", {{InputEvent::wheelBy(2.0f), InputEvent::wheelBy(-0.5f)}}, 0.0f, 0.0f, 0.15f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own Input, since a pointer position left from the case before would turn
    // the first move into a movement.
    Input in;
    for (const auto& frame : c.frames) {
      for (const auto& e : frame) in.feed(e);
      in.beginFrame();
    }
    // Read after the last frame only, so movement of earlier frames must already be gone. The
    // float comparison allows for the rounding of the scale factors.
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), c.mouseX);
    EXPECT_FLOAT_EQ(in.axis("Mouse Y"), c.mouseY);
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), c.wheel);
  }
}

TEST(Input, KeyboardAxesReadMinusOneToOne) {
  struct Case {
    std::vector<KeyCode> held;
    float horizontal, vertical, zoom;
  };
  // Opposite keys cancel out (A with D reads 0), while two keys for the same direction do not add
  // up: A with the left arrow stays at -1, not -2. The last case checks that the three axes do not
  // disturb one another.
  const std::vector<Case> cases = {
      {{}, 0, 0, 0},
      {{KeyCode::A}, -1, 0, 0},
      {{KeyCode::RightArrow}, 1, 0, 0},
      {{KeyCode::A, KeyCode::D}, 0, 0, 0},
      {{KeyCode::A, KeyCode::LeftArrow}, -1, 0, 0},
      {{KeyCode::W}, 0, 1, 0},
      {{KeyCode::DownArrow}, 0, -1, 0},
      {{KeyCode::Q}, 0, 0, -1},
      {{KeyCode::Equals}, 0, 0, 1},
      {{KeyCode::D, KeyCode::S, KeyCode::E}, 1, -1, 1},
  };
  for (const auto& c : cases) {
    Input in;
    for (KeyCode k : c.held) in.feed(InputEvent::keyDown(k));
    in.beginFrame();
    // The second frame has no events, so the down edge is over and the axes can get their value
    // only from the held state.
    in.beginFrame();  // held, not only pressed this frame
    SCOPED_TRACE(c.held.size());
    EXPECT_EQ(in.axis("Horizontal"), c.horizontal);
    EXPECT_EQ(in.axis("Vertical"), c.vertical);
    EXPECT_EQ(in.axis("KbCameraZoom"), c.zoom);
  }
}

TEST(Input, TapReleasesThePrimaryButtonAtTheTapPoint) {
  Input in;
  in.feed(touch(kDown, 4, 50, 60));
  in.beginFrame();
  // The first finger also moves the pointer, so code that reads only the pointer sees the tap
  // where the finger landed.
  EXPECT_EQ(in.pointerPosition(), glm::vec2(50, 60));
  EXPECT_FALSE(in.pointerButtonUp(0));
  // The release carries its own position, two pixels right and one down from the landing. The
  // pointer has to be there in the very frame of the up edge, because a click is resolved at that
  // point.
  in.feed(touch(kUp, 4, 52, 61));
  in.beginFrame();
  EXPECT_TRUE(in.pointerButtonUp(0));
  EXPECT_EQ(in.pointerPosition(), glm::vec2(52, 61));
  // Stops the test here if the list is empty, as the next line indexes into it.
  ASSERT_EQ(in.touchCount(), 1);  // the lifted finger stays listed for its last frame
  EXPECT_EQ(in.touches()[0].phase, eng::TouchPhase::Ended);
  in.beginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, TouchPhasesFollowTheFinger) {
  Input in;
  in.feed(touch(kDown, 9, 10, 10));
  in.beginFrame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touches()[0].phase, eng::TouchPhase::Began);
  // A frame without events moves a finger from Began to Stationary. It stays listed for as long as
  // it touches.
  in.beginFrame();
  EXPECT_EQ(in.touches()[0].phase, eng::TouchPhase::Stationary);
  in.feed(touch(kMove, 9, 14, 7));
  in.beginFrame();
  EXPECT_EQ(in.touches()[0].phase, eng::TouchPhase::Moved);
  // The delta is in raw pixels, new minus old: (14 - 10, 7 - 10) = (4, -3). Unlike the "Mouse Y"
  // axis it is neither scaled nor turned round.
  EXPECT_EQ(in.touches()[0].delta, glm::vec2(4, -3));
  EXPECT_EQ(in.touches()[0].id, 9);
}

TEST(Input, ConsumedPointerHidesButtonEdgesForThatFrameOnly) {
  Input in;
  in.feed(InputEvent::pointerDown({5, 5}));
  in.feed(InputEvent::keyDown(KeyCode::F));
  in.beginFrame();
  ASSERT_TRUE(in.pointerButtonDown(0));
  // Consumption applies to the frame that is running, so it comes after beginFrame and before the
  // reads it should affect. The edge was visible one line earlier and is hidden from here on.
  in.consumePointer();
  EXPECT_TRUE(in.pointerConsumed());
  EXPECT_FALSE(in.pointerButtonDown(0));
  // The button can also be read as a key code, and that way in must be closed as well, or a press
  // taken by one reader would still reach another through keyDown.
  EXPECT_FALSE(in.keyDown(KeyCode::PointerPrimary));
  EXPECT_TRUE(in.pointerButton(0));     // still held
  EXPECT_TRUE(in.keyDown(KeyCode::F));  // keys are not the pointer

  in.feed(InputEvent::pointerUp({5, 5}));
  in.beginFrame();
  // beginFrame clears the mark, so whoever wants to keep the pointer has to consume it again in
  // each frame.
  EXPECT_FALSE(in.pointerConsumed());
  EXPECT_TRUE(in.pointerButtonUp(0));  // the next frame's release reaches the game
}

TEST(Input, UnknownAxisLogsOnceAndReadsZero) {
  eng::log::setEcho(false);
  // The capture has to exist before the first read, since the message comes only once. The second
  // read of the same name still returns zero but adds no line.
  eng::LogCapture log;
  Input in;
  EXPECT_EQ(in.axis("Mouse Z"), 0.0f);
  EXPECT_EQ(in.axis("Mouse Z"), 0.0f);
  EXPECT_EQ(log.count("'Mouse Z' is not defined"), 1);
  EXPECT_EQ(log.lines().at(0).level, eng::LogLevel::Error);
}

// Reads the input the way game components do, recording the frames of a key press.
class KeyWatcher : public eng::Component {
 public:
  std::vector<std::int64_t> pressedFrames;

 protected:
  // The service pointer is used without a null check, so Input must be installed on the engine
  // before a frame runs this component.
  void onFrame() override {
    if (engine().service<Input>()->keyDown(KeyCode::F)) pressedFrames.push_back(time().frameCount);
  }
};

TEST(Input, EventsFedBetweenFramesReachComponentsInTheNextFrame) {
  eng::log::setEcho(false);
  eng::Engine engine;
  Input& input = Input::install(engine);
  EXPECT_EQ(&Input::install(engine), &input);  // one service, one hook
  // The watcher is created in the scene handed to the callback. Returning true reports that the
  // scene was built, which the assertion on loadSceneNow depends on.
  engine.registerScene("S", [](eng::Engine& e, eng::Scene& s) {
    e.createObject("watcher", &s)->addComponent<KeyWatcher>();
    return true;
  });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  auto* watcher = engine.findFirst<KeyWatcher>();
  ASSERT_NE(watcher, nullptr);

  // Frame 1 has no input. The press fed after it shows up in frame 2, and in frame 3 the key is
  // merely held.
  engine.frame(1.0 / 60);
  input.feed(InputEvent::keyDown(KeyCode::F));
  engine.frame(1.0 / 60);
  engine.frame(1.0 / 60);
  // Release and press are fed together before frame 4. The release has to come first: a key down
  // while the key is held is no new press, so without it only frame 2 would be recorded.
  input.feed(InputEvent::keyUp(KeyCode::F));
  input.feed(InputEvent::keyDown(KeyCode::F));
  engine.frame(1.0 / 60);
  EXPECT_EQ(watcher->pressedFrames, (std::vector<std::int64_t>{2, 4}));
}

}  // namespace
