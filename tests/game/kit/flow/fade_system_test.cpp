// Scene fader: the overlay by orientation, the speed copied at creation, pending
// changes done only at the dark point, one fade per burst of requests, skipped
// destroyed panels, held background loads, input blocked while dark.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/kit/flow/fade_events.hpp"
#include "game/kit/flow/fade_system.hpp"
#include "game/kit/flow/flow_world.hpp"

namespace {

using flow_testing::FlowWorld;
using Quorlin::Ovalon::FadeSystem;
using Quorlin::Shared::Orientation;
using Quorlin::Shared::SharedUtils;

// One frame runs before the fader is handed back, so tests see it after its start-up. A fader that
// finds another already in place destroys itself within that frame, so the pointer returned for a
// second one must not be dereferenced.
FadeSystem* makeFader(FlowWorld& w) {
  auto* f = w.engine->createObject("FadeSystem")->addComponent<FadeSystem>();
  w.frames(1);
  return f;
}

// The overlay is the fader's first child. The result is null when no overlay could be made, and
// callers dereference it unchecked, so use it only where the templates are available.
eng::UiGroup* overlayGroup(FadeSystem& f) {
  return f.object().children().empty() ? nullptr
                                       : f.object().children().front()->getComponent<eng::UiGroup>();
}

// A starts active and B inactive, the state from which LoadScene(a, b) hides the one and shows the
// other. The two checks are not opposites: with only one half of the swap done, both are false.
// Both read A first, so neither may be called once A has been destroyed.
struct Panels {
  eng::SceneObject* a;
  eng::SceneObject* b;
  explicit Panels(FlowWorld& w) : a(w.engine->createObject("A")), b(w.engine->createObject("B")) {
    b->setActive(false);
  }
  bool unchanged() const { return a->activeSelf() && !b->activeSelf(); }
  bool swapped() const { return !a->activeSelf() && b->activeSelf(); }
};

TEST(FadeSystem, TheOverlayFollowsTheGameOrientation) {
  const struct {
    Orientation orientation;
    const char* overlay;
  } cases[] = {{Orientation::Portrait, "Fader (Portrait)"}, {Orientation::Landscape, "Fader (Landscape)"}};
  for (const auto& c : cases) {
    FlowWorld w;
    // Set before the fader is created, because the overlay is chosen at creation. Each case also
    // gets its own world, so the fader of the previous case can't be the instance found here.
    SharedUtils::GameOrientation = c.orientation;
    FadeSystem* f = makeFader(w);
    ASSERT_EQ(f->object().children().size(), 1u) << c.overlay;
    EXPECT_EQ(f->object().children().front()->name, c.overlay);
    ASSERT_TRUE(f->fadeAnim) << c.overlay;
    EXPECT_EQ(f->fadeAnim->currentState(), "Idle");
    EXPECT_NE(f->object().children().front()->getComponent<Quorlin::Ovalon::FadeEvents>(), nullptr);
    EXPECT_EQ(FadeSystem::Instance(), f);
  }
}

TEST(FadeSystem, SpeedIsTheSettingAtCreationAndLaterChangesDoNotReachIt) {
  FlowWorld w;
  w.settings().FadeSpeed = 2.5f;
  FadeSystem* f = makeFader(w);
  ASSERT_TRUE(f->fadeAnim);
  EXPECT_FLOAT_EQ(f->fadeAnim->getFloat("Speed"), 2.5f);
  w.settings().FadeSpeed = 0.5f;
  // A request with no panels still runs a fade but has nothing to swap. It is made after the
  // setting has dropped to 0.5, so a fader that read the setting again on each request would show
  // 0.5 here instead of 2.5.
  f->LoadScene(nullptr, nullptr);
  w.frames(10);
  EXPECT_FLOAT_EQ(f->fadeAnim->getFloat("Speed"), 2.5f);
}

TEST(FadeSystem, APanelSwapWaitsForTheDarkPoint) {
  FlowWorld w;
  FadeSystem* f = makeFader(w);
  Panels p(w);
  // Both values start as failures, so a handler that is never called fails the checks below
  // instead of passing unnoticed.
  bool unchangedAtDarkPoint = false;
  float alphaAtDarkPoint = 0.0f;
  // Subscribed before the request, so it runs just before the completion step.
  f->OnSceneLoaded.add([&] {
    unchangedAtDarkPoint = p.unchanged();
    alphaAtDarkPoint = overlayGroup(*f)->alpha;
  });
  f->LoadScene(p.a, p.b);
  int framesBeforeSwap = 0;
  // The cap of 600 frames, ten seconds at 60 fps, ends the loop if the swap never comes. Inside it
  // the pair is not yet swapped, so the unchanged() check catches a half-done change, such as A
  // hidden while B is not yet shown.
  while (!p.swapped() && framesBeforeSwap < 600) {
    EXPECT_TRUE(p.unchanged());
    w.frames(1);
    ++framesBeforeSwap;
  }
  ASSERT_TRUE(p.swapped());
  EXPECT_TRUE(unchangedAtDarkPoint);
  EXPECT_FLOAT_EQ(alphaAtDarkPoint, 1.0f) << "the swap happens behind a fully dark screen";
  // FadeSpeed 1.5 over a one-second clip: about 40 frames at 60 fps.
  EXPECT_GT(framesBeforeSwap, 30);
  EXPECT_TRUE(w.runUntil([&] { return f->fadeAnim->currentState() == "Idle"; }));
  EXPECT_FLOAT_EQ(overlayGroup(*f)->alpha, 0.0f);
}

TEST(FadeSystem, ASceneLoadIsDoneOnceAndNotRepeatedByALaterSwap) {
  FlowWorld w;
  FadeSystem* f = makeFader(w);
  f->LoadScene("Other");
  // Five frames are far short of the roughly 40 that the fade-out takes, so the old scene must
  // still be active.
  w.frames(5);
  EXPECT_EQ(w.engine->activeSceneName(), "Main") << "no load before the dark point";
  ASSERT_TRUE(w.runUntil([&] { return w.engine->activeSceneName() == "Other"; }));
  ASSERT_TRUE(w.runUntil([&] { return f->fadeAnim->currentState() == "Idle"; }));
  EXPECT_EQ(w.builds["Other"], 1);

  Panels p(w);
  // This second fade has only panels to change. If the fader had kept the scene name after the
  // first dark point, it would load "Other" again here and the build count would reach 2.
  f->LoadScene(p.a, p.b);
  ASSERT_TRUE(w.runUntil([&] { return p.swapped(); }));
  w.runUntil([&] { return f->fadeAnim->currentState() == "Idle"; });
  EXPECT_EQ(w.builds["Other"], 1);
  EXPECT_EQ(w.engine->activeSceneName(), "Other");
  EXPECT_FALSE(f->SceneName.has_value());
}

TEST(FadeSystem, RequestsDuringOneFadeOutJoinItAndTheLastOfAKindWins) {
  FlowWorld w;
  FadeSystem* f = makeFader(w);
  Panels first(w), second(w);
  int darkPoints = 0;
  // This handler stays subscribed to the end, which is why the final size is 1 and not 0: what
  // remains is this counter, while the completion steps added by the two requests have been
  // removed.
  f->OnSceneLoaded.add([&] { ++darkPoints; });
  f->LoadScene(first.a, first.b);
  w.frames(5);
  f->LoadScene(second.a, second.b);  // replaces the pending pair
  ASSERT_TRUE(w.runUntil([&] { return second.swapped(); }));
  EXPECT_TRUE(first.unchanged()) << "the replaced pair is not swapped";
  // Long enough for a further fade, about 40 frames to its dark point, to show up in the count if
  // the second request had queued one of its own.
  w.frames(300);
  EXPECT_EQ(darkPoints, 1) << "one fade-out serves both requests; no second, empty fade follows";
  EXPECT_EQ(f->fadeAnim->currentState(), "Idle");
  EXPECT_EQ(f->OnSceneLoaded.size(), 1u) << "both completion subscriptions are gone";
}

TEST(FadeSystem, ARequestWhileTheScreenIsStillDarkIsServedWithoutLighteningIt) {
  FlowWorld w;
  FadeSystem* f = makeFader(w);
  Panels first(w), second(w);
  f->LoadScene(first.a, first.b);
  // "Dark" lies between the fade-out and "FadeIn". The first pair is already swapped when it is
  // seen, so the next request can't simply join the pending change and needs a dark point of its
  // own.
  ASSERT_TRUE(w.runUntil([&] { return f->fadeAnim->currentState() == "Dark"; }));
  ASSERT_TRUE(first.swapped());
  f->LoadScene(second.a, second.b);  // before the fade-in has begun
  // Despite its name this keeps the lowest alpha seen, that is, the lightest the screen got. It is
  // sampled before the swap is tested, so the frame in which the swap happens counts too.
  float darkest = 1.0f;
  ASSERT_TRUE(w.runUntil([&] {
    darkest = std::min(darkest, overlayGroup(*f)->alpha);
    return second.swapped();
  }));
  EXPECT_FLOAT_EQ(darkest, 1.0f) << "the screen stays covered until the second change is done";
  EXPECT_TRUE(w.runUntil([&] { return f->fadeAnim->currentState() == "Idle"; }));
  EXPECT_TRUE(f->OnSceneLoaded.empty());
}

TEST(FadeSystem, APanelDestroyedWhileFadingIsSkipped) {
  FlowWorld w;
  FadeSystem* f = makeFader(w);
  Panels p(w);
  f->LoadScene(p.a, p.b);
  w.frames(3);
  w.engine->destroy(p.a);
  w.frames(1);
  // Only B is read from here on, since A no longer exists. B being shown proves that the missing
  // panel did not stop the other half of the change.
  ASSERT_TRUE(w.runUntil([&] { return p.b->activeSelf(); }));
  EXPECT_FALSE(f->hideObj);
}

TEST(FadeSystem, AHeldBackgroundLoadActivatesOnlyAtTheDarkPoint) {
  FlowWorld w;
  FadeSystem* f = makeFader(w);
  auto op = w.engine->loadSceneInBackground("Other");
  // Cleared before the operation is handed over, so the load can't activate by itself during the
  // ten frames below. The fader lets it go at the dark point and then drops its own reference to
  // it.
  op->allowActivation = false;
  f->LoadSceneAsync(op);
  w.frames(10);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(w.engine->activeSceneName(), "Main");
  ASSERT_TRUE(w.runUntil([&] { return op->isDone; }));
  EXPECT_EQ(w.engine->activeSceneName(), "Other");
  EXPECT_EQ(f->op, nullptr);
}

TEST(FadeSystem, ASecondFaderDestroysItselfAndTheFirstStays) {
  FlowWorld w;
  FadeSystem* first = makeFader(w);
  FadeSystem* second = makeFader(w);
  EXPECT_EQ(FadeSystem::Instance(), first);
  EXPECT_EQ(w.countObjects("FadeSystem"), 1);
  (void)second;
}

TEST(FadeSystem, TheOverlayTakesThePointerOnlyWhileTheScreenIsCovered) {
  FlowWorld w;
  eng::UiSystem& ui = eng::UiSystem::install(*w.engine);
  ui.setScreenSize({800, 600});
  FadeSystem* f = makeFader(w);
  // With the screen set to 800 by 600, these are its exact middle and a point five units in from
  // two edges. The corner would be missed by an overlay that covers only part of the screen.
  const glm::vec2 centre{400, 300}, corner{5, 5};
  EXPECT_EQ(ui.graphicAt(centre), nullptr) << "an idle overlay lets the pointer through";
  Panels p(w);
  f->LoadScene(p.a, p.b);
  w.frames(2);
  EXPECT_NE(ui.graphicAt(centre), nullptr) << "the fading overlay blocks input";
  ASSERT_TRUE(w.runUntil([&] { return p.swapped(); }));
  EXPECT_NE(ui.graphicAt(corner), nullptr) << "the cover spans the whole screen";
  ASSERT_TRUE(w.runUntil([&] { return f->fadeAnim->currentState() == "Idle"; }));
  w.frames(1);
  EXPECT_EQ(ui.graphicAt(centre), nullptr);
}

TEST(FadeSystem, WithoutAnOverlayChangesHappenAtOnceInsteadOfWaitingForever) {
  FlowWorld w;
  testing_support::TempDir emptyResources;
  // The root is moved to an empty folder before the fader is created, so the overlay's template
  // can't be found. Without an animation no dark point would ever come, so LoadScene has to swap
  // within the call itself; no frame runs before the check.
  eng::Resources::setRoot(emptyResources.path());
  eng::LogCapture log;
  FadeSystem* f = makeFader(w);
  EXPECT_FALSE(f->fadeAnim);
  EXPECT_TRUE(log.contains("Fader (Landscape)"));
  Panels p(w);
  f->LoadScene(p.a, p.b);
  EXPECT_TRUE(p.swapped());
}

}  // namespace

namespace {

// A retry reloads the scene at the end of the frame and the menu swap asks for a
// fade in the same frame: the fade must already be dark when the new scene first
// shows, or the new screen is cut to, faded out and faded in again.
TEST(FadeSystem, AFadeAskedForWhileASceneLoadIsPendingCoversTheNewSceneAtOnce) {
  // With a load pending the screen must be fully dark after one frame and reach the dark point
  // within 10. Otherwise the fade has barely begun: a linear one at speed 1.5 would be at 1.5 / 60
  // = 0.025, under the 0.1 allowed.
  const struct {
    bool loadPending;
    float minAlphaAfterOneFrame, maxAlphaAfterOneFrame;
    int maxFramesToDarkPoint;
  } cases[] = {{true, 1.0f, 1.0f, 10}, {false, 0.0f, 0.1f, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loadPending ? "load pending" : "no load pending");
    FlowWorld w;
    FadeSystem* f = makeFader(w);
    Panels p(w);
    // Requested before the fade, so the load is already pending when LoadScene is called and the
    // fader can start out dark.
    if (c.loadPending) w.engine->loadScene("Other");
    f->LoadScene(p.a, p.b);
    w.frames(1);
    EXPECT_EQ(w.engine->activeSceneName(), c.loadPending ? "Other" : "Main");
    EXPECT_GE(overlayGroup(*f)->alpha, c.minAlphaAfterOneFrame);
    EXPECT_LE(overlayGroup(*f)->alpha, c.maxAlphaAfterOneFrame);
    // Starts at 1 to count the frame already run above.
    int frames = 1;
    while (f->fadeAnim->currentState() != "FadeIn" && frames < 600) {
      if (c.loadPending) EXPECT_FLOAT_EQ(overlayGroup(*f)->alpha, 1.0f) << "held dark until the dark point";
      w.frames(1);
      ++frames;
    }
    EXPECT_LE(frames, c.maxFramesToDarkPoint);
    // Each alpha is compared with the one before, with a small margin for rounding. A second
    // fade-out after the dark point would raise the alpha and fail here, even if the overlay ended
    // at "Idle" as it should.
    float last = overlayGroup(*f)->alpha;
    ASSERT_TRUE(w.runUntil([&] {
      EXPECT_LE(overlayGroup(*f)->alpha, last + 1e-6f) << "from the dark point it only lightens";
      last = overlayGroup(*f)->alpha;
      return f->fadeAnim->currentState() == "Idle";
    }));
    EXPECT_FLOAT_EQ(overlayGroup(*f)->alpha, 0.0f);
  }
}

}  // namespace
