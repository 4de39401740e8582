// Runner: frame budget and fixed step, script events by frame, the order of
// display calls around a frame, quitting, the strict exit code; and the
// --screenshot argument reader.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/launch_options.hpp"
#include "engine/app/runner.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/scripted_input.hpp"

namespace {

using eng::InputEvent;
using eng::KeyCode;
using Journal = std::vector<std::string>;

// Records the display calls, with the frame the engine has reached at each.
class RecordingDisplay : public eng::Display {
 public:
  // Keeps references only, so the journal and the engine must outlive the runner that owns this
  // display. The tests declare the journal before the runner for that reason.
  RecordingDisplay(Journal& j, const eng::Engine& e) : journal_(j), engine_(e) {}
  std::vector<InputEvent> pending;
  // A negative value means the display never asks to quit.
  std::int64_t quitAfter = -1;

  std::vector<InputEvent> pollEvents() override {
    note("poll");
    // Empties the list while handing it over, so an event is delivered by one poll and not
    // repeated in later frames.
    return std::exchange(pending, {});
  }
  void beginFrame() override { note("begin"); }
  void endFrame() override { note("end"); }
  bool shouldQuit() const override { return quitAfter >= 0 && engine_.time().frameCount >= quitAfter; }
  // Writes no file; the call is only noted, and true reports it as a success.
  bool screenshot(std::int64_t frame, const std::filesystem::path& path) override {
    note("shot " + std::to_string(frame) + " " + path.string());
    return true;
  }
  glm::ivec2 size() const override { return {100, 200}; }

 private:
  void note(const std::string& what) {
    // The engine's counter goes up inside its frame, so the poll and begin that lead into frame 1
    // are noted under 0, while its end is noted under 1.
    journal_.push_back(std::to_string(engine_.time().frameCount) + ":" + what);
  }
  Journal& journal_;
  const eng::Engine& engine_;
};

// Notes the frames in which the primary button or F went down, as a game would see them.
class PressWatcher : public eng::Component {
 public:
  std::vector<std::string> seen;
  bool logErrorAtFrame3 = false;

 protected:
  void onFrame() override {
    auto* in = engine().service<eng::Input>();
    const auto f = std::to_string(time().frameCount);
    if (in->pointerButtonDown(0)) seen.push_back("pointer@" + f);
    if (in->keyDown(KeyCode::F)) seen.push_back("F@" + f);
    if (logErrorAtFrame3 && time().frameCount == 3) eng::log::error("watcher failed on purpose");
  }
};

struct RunnerTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    engine.registerScene("S", [](eng::Engine& e, eng::Scene& s) {
      e.createObject("watcher", &s)->addComponent<PressWatcher>();
      return true;
    });
    ASSERT_TRUE(engine.loadSceneNow("S"));
    // The scene's object owns the component; this is a plain pointer, usable only while the scene
    // stays loaded.
    watcher = engine.findFirst<PressWatcher>();
  }
  eng::Engine engine;
  PressWatcher* watcher = nullptr;
};

TEST_F(RunnerTest, HeadlessRunSpendsTheFrameBudgetAtAFixedStep) {
  eng::RunnerOptions o;
  o.frames = 90;
  eng::Runner runner(engine, o);
  EXPECT_EQ(runner.run(), 0);
  EXPECT_EQ(runner.framesRun(), 90);
  EXPECT_EQ(engine.time().frameCount, 90);
  // 90 frames of 1/60 s are 1.5 s.
  EXPECT_NEAR(engine.time().unscaledTime, 1.5, 1e-9);
  EXPECT_DOUBLE_EQ(engine.time().unscaledDeltaTime, 1.0 / 60.0);
  EXPECT_FALSE(runner.step());  // nothing more once the budget is spent
  EXPECT_EQ(engine.time().frameCount, 90);
}

TEST_F(RunnerTest, ScriptAndDisplayEventsReachTheGameInTheirFrame) {
  Journal journal;
  eng::RunnerOptions o;
  o.frames = 40;
  eng::Runner runner(engine, o);
  auto display = std::make_unique<RecordingDisplay>(journal, engine);
  // Has to be set before the display is moved into the runner, after which this pointer is empty.
  display->pending.push_back(InputEvent::keyDown(KeyCode::F));  // handed over before frame 1
  runner.setDisplay(std::move(display));
  // The F key is still held from frame 1, so the keyUp comes first in the list to make the keyDown
  // at the same time a new press.
  auto script = eng::ScriptedInput::parse(R"([
      {"frame": 5, "type": "pointerDown", "x": 10, "y": 10},
      {"frame": 6, "type": "pointerUp", "x": 10, "y": 10},
      {"time": 0.5, "type": "keyUp", "key": "f"},
      {"time": 0.5, "type": "keyDown", "key": "f"}])",
                                          "inline");
  // Stops the test here on a parse failure, because the next line dereferences the result.
  ASSERT_TRUE(script);
  runner.setInputSource(std::make_unique<eng::ScriptedInput>(std::move(*script)));
  EXPECT_EQ(runner.run(), 0);
  // 0.5 s is the clock of frame 30 at 1/60 s steps.
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"F@1", "pointer@5", "F@30"}));
}

TEST_F(RunnerTest, ScreenshotIsTakenAfterTheFrameAndBeforeItIsPresented) {
  Journal journal;
  eng::RunnerOptions o;
  o.frames = 3;
  // The second request lies beyond the budget of three frames, so it can only end in the log
  // message checked below.
  o.screenshots = {{2, "two.png"}, {9, "never.png"}};
  eng::Runner runner(engine, o);
  runner.setDisplay(std::make_unique<RecordingDisplay>(journal, engine));
  // Must exist before the run, since the message about the missed screenshot is logged while the
  // run ends.
  eng::LogCapture log;
  runner.run();
  const Journal expected = {"0:poll",           "0:begin", "1:end",  "1:poll",  "1:begin",
                            "2:shot 2 two.png", "2:end",   "2:poll", "2:begin", "3:end"};
  EXPECT_EQ(journal, expected);
  EXPECT_TRUE(log.contains("Screenshot of frame 9 not written: the run ended after 3 frames"));
}

// Asks for a screenshot from inside the frame on the frames listed; quits on `quitAt`.
class ShotAsker : public eng::Component {
 public:
  std::vector<std::int64_t> at;
  std::int64_t quitAt = -1;

 protected:
  void onFrame() override {
    const std::int64_t f = time().frameCount;
    for (std::int64_t a : at)
      if (a == f) eng::ScreenshotQueue::of(engine()).request("asked" + std::to_string(f) + ".png");
    // Comes after the request above, so on frame 3 both the shot and the quit are asked for within
    // the same frame.
    if (f == quitAt) engine().requestQuit();
  }
};

TEST_F(RunnerTest, AShotAskedForDuringAFrameIsTakenOnceAfterThatFrame) {
  auto* asker = engine.createObject("asker", &engine.persistentScene())->addComponent<ShotAsker>();
  asker->at = {2, 3};
  asker->quitAt = 3;  // the frame that ends the run still has its shot
  Journal journal;
  // Default options set no frame budget, so the quit from the asker is what ends this run.
  eng::Runner runner(engine, {});
  runner.setDisplay(std::make_unique<RecordingDisplay>(journal, engine));
  runner.run();
  // The shot stands between the frame and its end call. Nothing follows the last end: once quit is
  // asked for, no further poll takes place.
  const Journal expected = {"0:poll",  "0:begin",
                            "1:end",   "1:poll",
                            "1:begin", "2:shot 2 asked2.png",
                            "2:end",   "2:poll",
                            "2:begin", "3:shot 3 asked3.png",
                            "3:end"};
  EXPECT_EQ(journal, expected);
}

TEST_F(RunnerTest, RunEndsWhenTheDisplayClosesOrTheEngineQuits) {
  {
    Journal journal;
    eng::Runner runner(engine, {});  // no budget
    auto display = std::make_unique<RecordingDisplay>(journal, engine);
    // Checked against the engine's counter, which starts at 0 here, so four frames run before the
    // display reports that it is closed.
    display->quitAfter = 4;
    runner.setDisplay(std::move(display));
    EXPECT_EQ(runner.run(), 0);
    EXPECT_EQ(runner.framesRun(), 4);
  }
  {
    eng::RunnerOptions o;
    o.frames = 100;
    eng::Runner runner(engine, o);
    // One frame runs before the quit, and the run that follows adds none. The count of 1 also
    // shows that framesRun belongs to the runner, as the engine has already gone through the four
    // frames of the block above.
    runner.step();
    engine.requestQuit(3);
    EXPECT_EQ(runner.run(), 3);  // the engine's own code wins
    EXPECT_EQ(runner.framesRun(), 1);
  }
}

TEST_F(RunnerTest, StrictModeFailsOnlyWhenAnErrorWasLogged) {
  struct Case {
    bool strict, error;
    int code;
  };
  for (const Case c :
       {Case{false, false, 0}, Case{false, true, 0}, Case{true, false, 0}, Case{true, true, 1}}) {
    SCOPED_TRACE(std::to_string(c.strict) + "/" + std::to_string(c.error));
    // A new engine for each case, so its counter starts at 0 and passes frame 3, where the watcher
    // logs its error, within the five frames.
    eng::Engine e;
    e.registerScene("S", [&](eng::Engine& en, eng::Scene& s) {
      en.createObject("w", &s)->addComponent<PressWatcher>()->logErrorAtFrame3 = c.error;
      return true;
    });
    ASSERT_TRUE(e.loadSceneNow("S"));
    eng::RunnerOptions o;
    o.frames = 5;
    o.strict = c.strict;
    // The error count is not tied to an engine and carries over between cases. The second case
    // logs an error, so without this baseline the third, strict but without an error of its own,
    // would return 1 instead of 0.
    o.errorBaseline = eng::log::errorCount();
    eng::Runner runner(e, o);
    EXPECT_EQ(runner.run(), c.code);
  }
}

TEST_F(RunnerTest, StatusLineOncePerSecondOfRunTime) {
  eng::RunnerOptions o;
  // 150 frames are 2.5 s, which gives lines at frames 60 and 120 and none for the last half
  // second.
  o.frames = 150;
  o.statusPrefix = "game: ";
  eng::Runner runner(engine, o);
  eng::LogCapture log;
  runner.run();
  EXPECT_EQ(log.count("game: frame "), 2);
  EXPECT_TRUE(log.contains("game: frame 60, scene 'S'"));
  EXPECT_TRUE(log.contains("game: frame 120, scene 'S'"));
}

TEST(ScreenshotRequest, ParsesFrameAndPath) {
  // In the rejected rows the frame and path are fillers that no check reads.
  struct Case {
    const char* text;
    bool ok;
    std::int64_t frame;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"30:shot.png", true, 30, "shot.png"},
      {"1:/tmp/a:b.png", true, 1, "/tmp/a:b.png"},
      {"0:shot.png", false, 0, ""},
      {"-4:shot.png", false, 0, ""},
      {"x:shot.png", false, 0, ""},
      {"12a:shot.png", false, 0, ""},
      {"30:", false, 0, ""},
      {":shot.png", false, 0, ""},
      {"30", false, 0, ""},
  };
  // Only the first colon separates the two parts, so "1:/tmp/a:b.png" keeps the second one in its
  // path. Frames below 1, trailing characters as in "12a" and an empty half are all refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto shot = eng::parseScreenshotRequest(c.text);
    ASSERT_EQ(shot.has_value(), c.ok);
    // A refused text holds no value, so the dereferences below must not be reached.
    if (!c.ok) continue;
    EXPECT_EQ(shot->frame, c.frame);
    EXPECT_EQ(shot->path, c.path);
  }
}

}  // namespace
