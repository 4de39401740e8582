// Animator: triggers, the speed parameter, end-of-clip and timed events, tracks,
// and the fade-overlay set-up the scene fader relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace {

// A power of two, so the step and its sums are exact in binary: 64 steps make exactly 1.0. The
// exact frame counts and alpha comparisons below depend on this; a step such as 1/60 would bring
// in rounding.
constexpr double kStep = 1.0 / 64.0;

// Stands in for a fader: records when the overlay reports full darkness.
class DarkListener : public eng::Component {
 public:
  // Stores the frame number rather than a flag, so tests can check both how often the event ran
  // and how many frames after the trigger it came.
  void onDark() { darkAtFrames.push_back(engine().time().frameCount); }
  std::vector<std::int64_t> darkAtFrames;
};

// A full-screen cover: "Idle" (transparent), "FadeOut" (alpha 0 -> 1 over 1 s,
// end event to the listener), "FadeIn" (1 -> 0 over 1 s, then back to Idle).
struct FadeOverlay : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    eng::SceneObject* obj = engine.createObject("Fader");
    listener = obj->addComponent<DarkListener>();
    animator = obj->addComponent<eng::Animator>();
    eng::AnimationClip idle;
    idle.name = "Idle";
    idle.track({{0.0f, 0.0f}}, [this](float a) { alpha = a; });
    eng::AnimationClip out;
    out.name = "FadeOut";
    // No length is set on this clip; it lasts one second because its last key is at 1.0.
    out.track({{0.0f, 0.0f}, {1.0f, 1.0f}}, [this](float a) { alpha = a; });
    // callOn ties the event to the component, so it is skipped once the listener has been
    // destroyed; a plain lambda holding the pointer would have no such check.
    out.eventAtEnd(eng::callOn(listener, &DarkListener::onDark));
    eng::AnimationClip in;
    in.name = "FadeIn";
    in.track({{0.0f, 1.0f}, {1.0f, 0.0f}}, [this](float a) { alpha = a; });
    animator->addState("Idle", idle);
    // "Speed" multiplies the base speed of 1. Tests that leave the parameter unset still get the
    // one-second fade.
    animator->addState("FadeOut", out, 1.0f, "Speed");
    animator->addState("FadeIn", in, 1.0f, "Speed");
    // A fade to dark can start from whichever state is current, while "FadeIn" is listened for in
    // "FadeOut" alone.
    animator->addTransition(eng::Animator::kAnyState, "FadeOut", "FadeOut");
    animator->addTransition("FadeOut", "FadeIn", "FadeIn");
    animator->addEndTransition("FadeIn", "Idle");
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine.frame(kStep);
  }
  eng::Engine engine;
  DarkListener* listener = nullptr;
  eng::Animator* animator = nullptr;
  // Starts outside the 0 to 1 range of the tracks, so a track that did not write shows up in the
  // checks.
  float alpha = -1.0f;
};

TEST_F(FadeOverlay, EndEventRunsOnceWhenTheTriggeredClipEnds) {
  run(3);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_EQ(alpha, 0.0f);
  animator->setTrigger("FadeOut");
  const std::int64_t triggeredAt = engine.time().frameCount;
  // The frame that takes the transition also advances the clip, so 32 frames give 32/64 = 0.5.
  run(32);
  EXPECT_EQ(animator->currentState(), "FadeOut");
  EXPECT_NEAR(alpha, 0.5f, 1e-4);
  EXPECT_TRUE(listener->darkAtFrames.empty());
  EXPECT_FALSE(animator->isTriggerSet("FadeOut"));  // consumed by the transition
  // This makes 72 frames since the trigger, 8 more than the clip needs, so an end event that
  // repeated while the clip holds would be counted.
  run(40);
  ASSERT_EQ(listener->darkAtFrames.size(), 1u);
  EXPECT_EQ(listener->darkAtFrames[0] - triggeredAt, 64);  // 1 s after the trigger frame
  EXPECT_EQ(alpha, 1.0f);                                  // holds dark until told to fade in

  animator->setTrigger("FadeIn");
  run(64);
  EXPECT_EQ(alpha, 0.0f);
  run(1);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_EQ(listener->darkAtFrames.size(), 1u);
}

TEST_F(FadeOverlay, SpeedParameterScalesThePlaybackTime) {
  struct Case {
    float speed;
    int framesToDark;
  };
  // The expected count is 64 frames divided by the speed: 64/2 = 32 and 64/0.5 = 128. The 200
  // frames run below cover the slowest case.
  for (Case c : {Case{1.0f, 64}, Case{2.0f, 32}, Case{0.5f, 128}}) {
    SCOPED_TRACE(c.speed);
    listener->darkAtFrames.clear();
    // The previous case ended holding dark in "FadeOut", so each case goes back to "Idle" before
    // it triggers again.
    animator->play("Idle");
    animator->setFloat("Speed", c.speed);
    run(1);
    animator->setTrigger("FadeOut");
    const std::int64_t triggeredAt = engine.time().frameCount;
    run(200);
    ASSERT_EQ(listener->darkAtFrames.size(), 1u);
    EXPECT_EQ(listener->darkAtFrames[0] - triggeredAt, c.framesToDark);
  }
}

TEST_F(FadeOverlay, EventOfADestroyedComponentIsSkipped) {
  // The fixture's listener pointer must not be used after this.
  engine.destroy(listener);
  run(1);
  animator->setTrigger("FadeOut");
  run(80);  // the end event must not reach the freed listener
  // Skipping the event does not stop playback: the clip still reaches its end, 64 of the 80 frames
  // in.
  EXPECT_EQ(animator->normalizedTime(), 1.0f);
}

TEST_F(FadeOverlay, TimeScaleSlowsTheFadeUnlessItRunsOnRealTime) {
  engine.time().timeScale = 0.5;
  animator->setTrigger("FadeOut");
  // At half time scale, 64 frames advance the clip by 0.5 s, so it is half dark and the end event
  // is still to come.
  run(64);
  EXPECT_TRUE(listener->darkAtFrames.empty());
  EXPECT_NEAR(alpha, 0.5f, 1e-4);
  // Changing the clock in mid-clip keeps the progress made. The remaining 0.5 s now runs unscaled
  // and takes 32 frames.
  animator->clock = eng::AnimatorClock::Real;
  run(32);
  EXPECT_EQ(listener->darkAtFrames.size(), 1u);
}

struct AnimatorTest : ::testing::Test {
  void SetUp() override { eng::log::setEcho(false); }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine.frame(kStep);
  }
  eng::Engine engine;
};

TEST_F(AnimatorTest, TimedEventsRunInOrderAndLoopingClipsRepeatThem) {
  eng::Animator* anim = engine.createObject("a")->addComponent<eng::Animator>();
  std::vector<std::string> log;
  eng::AnimationClip clip;
  // The clip has no tracks whose keys could give it a length, so it is set here. The events are
  // added out of time order on purpose.
  clip.length = 1.0f;
  clip.loop = true;
  clip.event(0.75f, [&] { log.push_back("late"); });
  clip.event(0.0f, [&] { log.push_back("start"); });
  clip.event(0.25f, [&] { log.push_back("early"); });
  anim->addState("Spin", clip);
  run(1);
  EXPECT_EQ(log, std::vector<std::string>{"start"});
  run(16);  // t = 0.265625
  EXPECT_EQ(log, (std::vector<std::string>{"start", "early"}));
  // 80 frames in all make exactly 1.25 s, so the event at 0.25 of the second cycle falls right on
  // the frame's end and must count as reached.
  run(63);  // t = 1.25: the second cycle's start and early events have run
  EXPECT_EQ(log, (std::vector<std::string>{"start", "early", "late", "start", "early"}));
}

TEST_F(AnimatorTest, KeyframesInterpolateAndHoldOutsideTheirRange) {
  eng::FloatTrack tr;
  // Between keys the value is linear: 0.75 is halfway from 2 to 4 and gives 3, and 1.5 is halfway
  // from 4 to 0 and gives 2. Outside the keys the first or last value holds.
  tr.keys = {{0.5f, 2.0f}, {1.0f, 4.0f}, {2.0f, 0.0f}};
  const std::pair<float, float> table[] = {
      {0.0f, 2.0f}, {0.75f, 3.0f}, {1.0f, 4.0f}, {1.5f, 2.0f}, {9.0f, 0.0f}};
  for (auto [t, v] : table) EXPECT_FLOAT_EQ(tr.evaluate(t), v) << "t=" << t;
}

TEST_F(AnimatorTest, UnusedTriggerWaitsAndUnknownStateIsRefused) {
  eng::Animator* anim = engine.createObject("a")->addComponent<eng::Animator>();
  eng::AnimationClip a, b;
  a.length = 1.0f;
  b.length = 1.0f;
  anim->addState("A", a);
  anim->addState("B", b);
  anim->addState("C", b);
  anim->addTransition("B", "Go", "C");
  anim->addTransition("A", "ToB", "B");
  anim->setTrigger("Go");  // no transition from A uses it yet
  run(5);
  EXPECT_EQ(anim->currentState(), "A");
  EXPECT_TRUE(anim->isTriggerSet("Go"));
  anim->setTrigger("ToB");
  // "Go" is still set when B is entered, yet this frame stops at B: one transition is taken per
  // step, and the waiting trigger moves it on to C in the next.
  run(1);
  EXPECT_EQ(anim->currentState(), "B");
  run(1);
  EXPECT_EQ(anim->currentState(), "C");
  anim->keepUnusedTriggers = false;
  anim->setTrigger("ToB");  // C does not listen for it: dropped after one step
  run(1);
  EXPECT_FALSE(anim->isTriggerSet("ToB"));
  anim->play("A");
  run(1);
  EXPECT_EQ(anim->currentState(), "A");
  eng::LogCapture capture;
  // A refused play returns false, logs the name and leaves the current state alone.
  EXPECT_FALSE(anim->play("Missing"));
  EXPECT_TRUE(capture.contains("Missing"));
  EXPECT_EQ(anim->currentState(), "A");
}

}  // namespace
