// Component lifecycle order, end-of-frame destruction and weak handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace {

using Journal = std::vector<std::string>;

// Writes "<label>:<hook>" for every hook it receives.
class RecordingComponent : public eng::Component {
 public:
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
  void note(const char* hook) { journal_.push_back(label_ + ":" + hook); }
  Journal& journal_;
  std::string label_;
};

struct EngineWithScene : ::testing::Test {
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
  EXPECT_EQ(journal, (Journal{"a:created", "a:enabled"}));
  step();
  EXPECT_EQ(journal, (Journal{"a:created", "a:enabled", "a:started", "a:frame", "a:late"}));
  journal.clear();
  rec->setEnabled(false);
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
  parent->setActive(false);
  EXPECT_EQ(journal, (Journal{"p:disabled", "c:disabled"}));
  journal.clear();
  step();
  EXPECT_TRUE(journal.empty());
  parent->setActive(true);
  step();
  EXPECT_EQ(journal, (Journal{"p:enabled", "c:enabled", "p:frame", "c:frame", "p:late", "c:late"}));
}

TEST_F(EngineWithScene, ComponentOnInactiveObjectStartsWhenFirstActivated) {
  auto* obj = engine.createObject("o");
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
  eng::Ref<eng::SceneObject> gone(engine.createObject("gone"));
  std::vector<std::string> notices;
  engine.activeSceneChanged.add(
      [&](const std::string& from, const std::string& to) { notices.push_back(from + ">" + to); });

  engine.loadScene("B");
  EXPECT_EQ(engine.activeSceneName(), "A") << "loads happen at the end of the frame";
  step();
  EXPECT_EQ(engine.activeSceneName(), "B");
  EXPECT_FALSE(gone);
  EXPECT_EQ(engine.findObject("keep"), keep);
  EXPECT_EQ(notices, (std::vector<std::string>{"A>B"}));
}

TEST_F(EngineWithScene, UnknownSceneIsAnErrorAndKeepsTheCurrentOne) {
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
  load->allowActivation = false;
  step(20);
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->isDone);
  EXPECT_EQ(engine.activeSceneName(), "A");
  load->allowActivation = true;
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
  EXPECT_EQ(journal, (Journal{"s1:created", "s1:enabled"}));
  step();
  EXPECT_EQ(journal, (Journal{"s1:created", "s1:enabled", "s1:started", "s1:frame", "s1:late"}));
}

}  // namespace
