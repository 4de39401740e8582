// Component lifecycle order, end-of-frame destruction and weak handles; changes
// made by a hook in the middle of a frame pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace {

using Journal = std::vector<std::string>;

// Writes "<label>:<hook>" for every hook it receives.
class RecordingComponent : public eng::Component {
 public:
  // Keeps a reference to the journal, which therefore has to outlive the component, its
  // onDestroyed included.
  RecordingComponent(Journal& j, std::string label) : journal_(j), label_(std::move(label)) {}
  int frames = 0;

 protected:
  void onCreated() override { note("created"); }
  void onEnabled() override { note("enabled"); }
  void onStarted() override { note("started"); }
  void onFrame() override {
    ++frames;
    note("frame");
  }
  void onLateFrame() override { note("late"); }
  void onDisabled() override { note("disabled"); }
  void onDestroyed() override { note("destroyed"); }

 private:
  // The one place where entries are built, so the expected journals can be written as plain
  // "label:hook" strings.
  void note(const char* hook) { journal_.push_back(label_ + ":" + hook); }
  Journal& journal_;
  std::string label_;
};

struct EngineWithScene : ::testing::Test {
  // Both builders succeed without creating anything, so the objects in a scene are the ones the
  // test makes. A failed assertion here keeps the test body from running.
  void SetUp() override {
    eng::log::setEcho(false);
    engine.registerScene("A", [](eng::Engine&, eng::Scene&) { return true; });
    engine.registerScene("B", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("A"));
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
  }
  Journal journal;  // outlives the engine: components write to it while being destroyed
  eng::Engine engine;
};

TEST_F(EngineWithScene, HooksRunInDocumentedOrderOverAComponentsLife) {
  auto* obj = engine.createObject("o");
  auto* rec = obj->addComponent<RecordingComponent>(journal, "a");
  // addComponent() calls onCreated and onEnabled before it returns; onStarted waits for the next
  // frame.
  EXPECT_EQ(journal, (Journal{"a:created", "a:enabled"}));
  step();
  EXPECT_EQ(journal, (Journal{"a:created", "a:enabled", "a:started", "a:frame", "a:late"}));
  journal.clear();
  rec->setEnabled(false);
  // The frame spent disabled adds no entry, so the journal checked below covers two frames but
  // holds the per-frame calls of one.
  step();
  rec->setEnabled(true);
  step();
  EXPECT_EQ(journal, (Journal{"a:disabled", "a:enabled", "a:frame", "a:late"}));  // started only once
  journal.clear();
  engine.destroy(obj);
  EXPECT_TRUE(journal.empty()) << "destruction waits for the end of the frame";
  step();
  EXPECT_EQ(journal, (Journal{"a:disabled", "a:destroyed"}))
      << "an object waiting for destruction gets no further per-frame calls";
}

TEST_F(EngineWithScene, ParentsRunBeforeChildrenAndInactiveObjectsGetNoCalls) {
  auto* parent = engine.createObject("parent");
  auto* child = engine.createObject("child");
  child->setParent(parent);
  parent->addComponent<RecordingComponent>(journal, "p");
  child->addComponent<RecordingComponent>(journal, "c");
  step();
  journal.clear();
  // Only the parent is switched off. The child hears of it at once as well, because being active
  // depends on the ancestors too.
  parent->setActive(false);
  EXPECT_EQ(journal, (Journal{"p:disabled", "c:disabled"}));
  journal.clear();
  step();
  EXPECT_TRUE(journal.empty());
  parent->setActive(true);
  step();
  // Enabling runs at once from parent to child. The frame then finishes onFrame for both before
  // the first onLateFrame, so passes go across objects and not object by object.
  EXPECT_EQ(journal, (Journal{"p:enabled", "c:enabled", "p:frame", "c:frame", "p:late", "c:late"}));
}

TEST_F(EngineWithScene, ComponentOnInactiveObjectStartsWhenFirstActivated) {
  auto* obj = engine.createObject("o");
  // Switched off before the component is added, so only onCreated can run; the three frames that
  // follow must not start it.
  obj->setActive(false);
  obj->addComponent<RecordingComponent>(journal, "a");
  step(3);
  EXPECT_EQ(journal, (Journal{"a:created"}));
  obj->setActive(true);
  step();
  EXPECT_EQ(journal, (Journal{"a:created", "a:enabled", "a:started", "a:frame", "a:late"}));
}

TEST_F(EngineWithScene, BatchCreatesAllBeforeEnablingAny) {
  {
    // The batch holds hooks back until it is destroyed, so the inner braces matter: leaving them
    // delivers onCreated for both components, then onEnabled for both, in creation order.
    eng::Engine::CreationBatch batch(engine);
    engine.createObject("x")->addComponent<RecordingComponent>(journal, "x");
    engine.createObject("y")->addComponent<RecordingComponent>(journal, "y");
    EXPECT_TRUE(journal.empty());
  }
  EXPECT_EQ(journal, (Journal{"x:created", "y:created", "x:enabled", "y:enabled"}));
}

TEST_F(EngineWithScene, DestroyedObjectsAndComponentsReadAsAbsentAfterTheFrame) {
  auto* obj = engine.createObject("o");
  auto* child = engine.createObject("child");
  child->setParent(obj);
  auto* rec = child->addComponent<RecordingComponent>(journal, "c");
  eng::Ref<eng::SceneObject> objRef(obj);
  eng::Ref<eng::SceneObject> childRef(child);
  eng::Ref<RecordingComponent> recRef(rec);
  // A handle to the base type made from the derived one has to follow the same component and turn
  // empty along with it.
  eng::Ref<eng::Component> baseRef = recRef;

  engine.destroy(obj);
  EXPECT_TRUE(objRef) << "still present until the end of the frame";
  step();
  EXPECT_FALSE(objRef);
  EXPECT_FALSE(childRef) << "children go with their parent";
  EXPECT_FALSE(recRef);
  EXPECT_FALSE(baseRef);
  EXPECT_EQ(engine.findObject("o"), nullptr);
  EXPECT_EQ(engine.findFirst<RecordingComponent>(), nullptr);
}

TEST_F(EngineWithScene, DestroyingOnlyAComponentKeepsItsObject) {
  auto* obj = engine.createObject("o");
  auto* a = obj->addComponent<RecordingComponent>(journal, "a");
  // A handle, since the raw pointer may not be used once the frame has destroyed the component.
  eng::Ref<RecordingComponent> ref(a);
  engine.destroy(a);
  step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(obj->components().size(), 0u);
  EXPECT_EQ(engine.findObject("o"), obj);
}

TEST_F(EngineWithScene, SceneLoadReplacesObjectsButKeepsPersistentOnes) {
  auto* keep = engine.createObject("keep");
  keep->addComponent<RecordingComponent>(journal, "k");
  engine.keepAcrossLoads(keep);
  // Held through a Ref so that it can still be asked about after the load has destroyed the
  // object.
  eng::Ref<eng::SceneObject> gone(engine.createObject("gone"));
  std::vector<std::string> notices;
  engine.activeSceneChanged.add(
      [&](const std::string& from, const std::string& to) { notices.push_back(from + ">" + to); });

  engine.loadScene("B");
  EXPECT_EQ(engine.activeSceneName(), "A") << "loads happen at the end of the frame";
  step();
  EXPECT_EQ(engine.activeSceneName(), "B");
  EXPECT_FALSE(gone);
  // Compares the pointer, not just the name: the object itself has to survive, not a replacement
  // built under the same name.
  EXPECT_EQ(engine.findObject("keep"), keep);
  EXPECT_EQ(notices, (std::vector<std::string>{"A>B"}));
}

TEST_F(EngineWithScene, UnknownSceneIsAnErrorAndKeepsTheCurrentOne) {
  // Created before the request and kept past the frame, so the error is caught whichever of the
  // two logs it.
  eng::LogCapture capture;
  engine.createObject("stay");
  engine.loadScene("Nowhere");
  step();
  EXPECT_EQ(engine.activeSceneName(), "A");
  EXPECT_NE(engine.findObject("stay"), nullptr);
  EXPECT_TRUE(capture.contains("Nowhere"));
}

TEST_F(EngineWithScene, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  auto load = engine.loadSceneInBackground("B");
  // Set before the first frame, so the load cannot activate the scene while the 20 frames below
  // pass.
  load->allowActivation = false;
  step(20);
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->isDone);
  EXPECT_EQ(engine.activeSceneName(), "A");
  load->allowActivation = true;
  // One frame is enough once activation is allowed, since the loading was already at its holding
  // point.
  step();
  EXPECT_TRUE(load->isDone);
  EXPECT_FLOAT_EQ(load->progress, 1.0f);
  EXPECT_EQ(engine.activeSceneName(), "B");
}

TEST_F(EngineWithScene, FindFirstSkipsInactiveAndDisabledComponents) {
  auto* a = engine.createObject("a");
  auto* ra = a->addComponent<RecordingComponent>(journal, "a");
  auto* b = engine.createObject("b");
  auto* rb = b->addComponent<RecordingComponent>(journal, "b");
  EXPECT_EQ(engine.findFirst<RecordingComponent>(), ra);
  // The two ways of being skipped are tried in turn: first the component's own switch, then the
  // active state of its object. Both components still exist, so findAll() with true counts 2 at
  // the end.
  ra->setEnabled(false);
  EXPECT_EQ(engine.findFirst<RecordingComponent>(), rb);
  b->setActive(false);
  EXPECT_EQ(engine.findFirst<RecordingComponent>(), nullptr);
  EXPECT_EQ(engine.findAll<RecordingComponent>(true).size(), 2u);
}

// A component that destroys and creates objects from its hooks must not disturb
// the frame it runs in.
class Spawner : public eng::Component {
 public:
  explicit Spawner(Journal& j) : journal_(j) {}

 protected:
  // Labels the new component with the frame number, "s1" in the first frame, so a second spawn
  // would show up as another label. Destroying its own object limits it to one spawn; that
  // destruction waits for the end of the frame, so the hook can finish.
  void onFrame() override {
    auto* o = engine().createObject("spawned");
    std::string label = "s";
    label += std::to_string(time().frameCount);
    o->addComponent<RecordingComponent>(journal_, label);
    engine().destroy(&object());
  }

 private:
  Journal& journal_;
};

TEST_F(EngineWithScene, ObjectsCreatedDuringAFrameStartOnTheNextOne) {
  engine.createObject("spawner")->addComponent<Spawner>(journal);
  step();
  // Created and enabled come at once from inside the hook, but the late pass of this same frame
  // already leaves the new component out. No "s2" follows in the next frame, as the spawner is
  // gone.
  EXPECT_EQ(journal, (Journal{"s1:created", "s1:enabled"}));
  step();
  EXPECT_EQ(journal, (Journal{"s1:created", "s1:enabled", "s1:started", "s1:frame", "s1:late"}));
}

// Journals as RecordingComponent does, and runs `act` once from its next onFrame,
// after journaling it.
class ActingComponent : public RecordingComponent {
 public:
  using RecordingComponent::RecordingComponent;
  // Set by the test when wanted; while it is empty, the component only journals.
  std::function<void()> act;

 protected:
  void onFrame() override {
    // Journals first, so that entries caused by act always follow "b2:frame".
    RecordingComponent::onFrame();
    if (!act) return;
    // Moved to a local and cleared before the call, so it cannot run again in a later frame. The
    // explicit nullptr is needed because a moved-from std::function is not guaranteed to be empty.
    auto run = std::move(act);
    act = nullptr;
    run();
  }
};

// Objects in order: [a] [b1 b2 b3] [c] [d] [q], q disabled before it ever started.
// The frames before the one looked at ran without a change, so the pass calls
// what it kept; b2 changes something in the middle of it.
struct PassStage {
  // Declared before the engine and so destroyed after it, since components write to it while the
  // engine goes down.
  Journal journal;
  eng::Engine engine;
  // Plain pointers into what the engine owns; a case that destroys one of them must not use it
  // after that frame.
  eng::SceneObject *oa, *ob, *oc, *od, *oq;
  RecordingComponent *a, *b1, *b3, *c, *d, *q;
  ActingComponent* b2;
  // The order of creation here is the order the expected journals rely on, both among the objects
  // and among b's three components.
  PassStage() {
    engine.registerScene("A", [](eng::Engine&, eng::Scene&) { return true; });
    engine.loadSceneNow("A");
    oa = engine.createObject("a");
    ob = engine.createObject("b");
    oc = engine.createObject("c");
    od = engine.createObject("d");
    oq = engine.createObject("q");
    a = oa->addComponent<RecordingComponent>(journal, "a");
    b1 = ob->addComponent<RecordingComponent>(journal, "b1");
    b2 = ob->addComponent<ActingComponent>(journal, "b2");
    b3 = ob->addComponent<RecordingComponent>(journal, "b3");
    c = oc->addComponent<RecordingComponent>(journal, "c");
    d = od->addComponent<RecordingComponent>(journal, "d");
    q = oq->addComponent<RecordingComponent>(journal, "q");
    // Switched off before the first frame, so q has been created and enabled but never started.
    // That sets it apart from c in the cases where a component is enabled again.
    q->setEnabled(false);
    // The first frame starts the components; the two after it run with nothing changed.
    for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60.0);
  }
};

TEST(FramePasses, AChangeMadeByAHookTakesEffectForTheRestOfThePassAsAScanWouldSeeIt) {
  // The steady frame: onFrame for everyone, then onLateFrame for everyone, with q missing because
  // it is disabled.
  const Journal all = {"a:frame", "b1:frame", "b2:frame", "b3:frame", "c:frame", "d:frame",
                       "a:late",  "b1:late",  "b2:late",  "b3:late",  "c:late",  "d:late"};
  struct Case {
    const char* what;
    std::function<void(PassStage&)> before;  // between frames, outside any hook
    std::function<void(PassStage&)> act;     // from b2's onFrame
    Journal frame;                           // that frame
    // Left empty when the following frame is not looked at; the loop then skips that check.
    Journal next;                            // the frame after it
  };
  // Entries caused by act stand right after "b2:frame", because it runs inside that hook. What a
  // change still affects depends on the position: with a deactivated, "a:frame" has already
  // happened and only "a:late" is lost, while c loses both calls. A destroyed b3 gets no more
  // per-frame calls, yet its disabled and destroyed entries come only after the late pass.
  const std::vector<Case> cases = {
      {"nothing changes", nullptr, nullptr, all, all},
      {"a later component disabled",
       nullptr,
       [](PassStage& s) { s.c->setEnabled(false); },
       {"a:frame", "b1:frame", "b2:frame", "c:disabled", "b3:frame", "d:frame", "a:late", "b1:late",
        "b2:late", "b3:late", "d:late"},
       {"a:frame", "b1:frame", "b2:frame", "b3:frame", "d:frame", "a:late", "b1:late", "b2:late", "b3:late",
        "d:late"}},
      {"a later object deactivated",
       nullptr,
       [](PassStage& s) { s.oc->setActive(false); },
       {"a:frame", "b1:frame", "b2:frame", "c:disabled", "b3:frame", "d:frame", "a:late", "b1:late",
        "b2:late", "b3:late", "d:late"},
       {}},
      {"an earlier object deactivated",
       nullptr,
       [](PassStage& s) { s.oa->setActive(false); },
       {"a:frame", "b1:frame", "b2:frame", "a:disabled", "b3:frame", "c:frame", "d:frame", "b1:late",
        "b2:late", "b3:late", "c:late", "d:late"},
       {}},
      {"itself disabled: the rest of its object still runs",
       nullptr,
       [](PassStage& s) { s.b2->setEnabled(false); },
       {"a:frame", "b1:frame", "b2:frame", "b2:disabled", "b3:frame", "c:frame", "d:frame", "a:late",
        "b1:late", "b3:late", "c:late", "d:late"},
       {}},
      {"the next component of its object destroyed",
       nullptr,
       [](PassStage& s) { s.engine.destroy(s.b3); },
       {"a:frame", "b1:frame", "b2:frame", "c:frame", "d:frame", "a:late", "b1:late", "b2:late", "c:late",
        "d:late", "b3:disabled", "b3:destroyed"},
       {"a:frame", "b1:frame", "b2:frame", "c:frame", "d:frame", "a:late", "b1:late", "b2:late", "c:late",
        "d:late"}},
      {"an object created: it waits for the next frame",
       nullptr,
       [](PassStage& s) { s.engine.createObject("n")->addComponent<RecordingComponent>(s.journal, "n"); },
       {"a:frame", "b1:frame", "b2:frame", "n:created", "n:enabled", "b3:frame", "c:frame", "d:frame",
        "a:late", "b1:late", "b2:late", "b3:late", "c:late", "d:late"},
       {"n:started", "a:frame", "b1:frame", "b2:frame", "b3:frame", "c:frame", "d:frame", "n:frame", "a:late",
        "b1:late", "b2:late", "b3:late", "c:late", "d:late", "n:late"}},
      {"a started component enabled again: it runs in this pass",
       [](PassStage& s) { s.c->setEnabled(false); },
       [](PassStage& s) { s.c->setEnabled(true); },
       {"a:frame", "b1:frame", "b2:frame", "c:enabled", "b3:frame", "c:frame", "d:frame", "a:late", "b1:late",
        "b2:late", "b3:late", "c:late", "d:late"},
       all},
      {"a component never started enabled: it starts and runs from the next frame",
       nullptr,
       [](PassStage& s) { s.q->setEnabled(true); },
       {"a:frame", "b1:frame", "b2:frame", "q:enabled", "b3:frame", "c:frame", "d:frame", "a:late", "b1:late",
        "b2:late", "b3:late", "c:late", "d:late"},
       {"q:started", "a:frame", "b1:frame", "b2:frame", "b3:frame", "c:frame", "d:frame", "q:frame", "a:late",
        "b1:late", "b2:late", "b3:late", "c:late", "d:late", "q:late"}},
  };
  for (const Case& k : cases) {
    // A fresh engine for each case, so no change leaks into the next one.
    PassStage s;
    if (k.before) {
      k.before(s);
      s.engine.frame(1.0 / 60.0);  // a frame with the change, then a steady one
      s.engine.frame(1.0 / 60.0);
    }
    // Installed only after the frames above, which would otherwise use it up, as it runs once. The
    // captured references are good for this pass of the loop, which is as long as the stage lives.
    if (k.act) s.b2->act = [&s, &k] { k.act(s); };
    // Drops the entries of the setup and of the before step, leaving just the frame under test.
    s.journal.clear();
    s.engine.frame(1.0 / 60.0);
    EXPECT_EQ(s.journal, k.frame) << k.what;
    if (k.next.empty()) continue;
    s.journal.clear();
    // By now act has been used up, so this frame shows the lasting result of the change, such as
    // "n:started" ahead of the whole frame pass.
    s.engine.frame(1.0 / 60.0);
    EXPECT_EQ(s.journal, k.next) << k.what << ", the frame after";
  }
}

}  // namespace
