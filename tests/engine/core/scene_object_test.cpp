// Scene object hierarchy: reparenting refuses cycles, and a child moves into its
// new parent's scene. Component lookups by type (cached per object) answer as a
// scan of the components would after every add and destroy.
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"

namespace {

TEST(SceneObject, ReparentingRefusesCyclesAndMovesIntoTheParentsScene) {
  eng::Engine engine;
  auto* a = engine.createObject("a");
  auto* b = engine.createObject("b");
  b->setParent(a);
  a->setParent(b);  // would be a cycle
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->findChild("b"), b);
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  engine.loadSceneNow("S");
  auto* c = engine.createObject("c");
  engine.keepAcrossLoads(c);
  auto* d = engine.createObject("d");
  d->setParent(c);
  EXPECT_TRUE(d->scene()->isPersistent());
}

struct Shape : eng::Component {};
struct Box : Shape {};
struct Ball : Shape {};
struct Clickable {
  virtual ~Clickable() = default;
};
struct Knob : eng::Component, Clickable {};
template <int N>
struct Tag : eng::Component {};

// What getComponent must answer: the first component of type T not destroyed.
template <typename T>
T* scanned(const eng::SceneObject& o) {
  if (o.isDestroyed()) return nullptr;
  for (auto& c : o.components())
    if (!c->isDestroyed())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <typename T>
void expectLookupMatchesAScan(const eng::SceneObject& o, const char* when) {
  EXPECT_EQ(o.getComponent<T>(), scanned<T>(o)) << when;
}

template <typename... T>
void expectLookupsMatchAScan(const eng::SceneObject& o, const char* when) {
  (expectLookupMatchesAScan<T>(o, when), ...);
}

template <int... N>
void expectTagsMatch(const eng::SceneObject& o, std::integer_sequence<int, N...>) {
  expectLookupsMatchAScan<Tag<N>...>(o, "more types asked than the cache holds");
}

TEST(SceneObject, CachedComponentLookupsFollowEveryAddAndDestroy) {
  eng::Engine engine;
  auto* o = engine.createObject("o");
  auto* box = o->addComponent<Box>();
  const auto all = [&](const char* when) {
    expectLookupsMatchAScan<Shape, Box, Ball, Clickable, Knob>(*o, when);
  };
  all("one box");
  EXPECT_EQ(o->getComponent<Shape>(), box);
  EXPECT_EQ(o->getComponent<Ball>(), nullptr);  // a remembered miss ...
  auto* ball = o->addComponent<Ball>();
  EXPECT_EQ(o->getComponent<Ball>(), ball);  // ... is forgotten when a component is added
  all("box and ball");
  auto* knob = o->addComponent<Knob>();
  EXPECT_EQ(o->getComponent<Clickable>(), static_cast<Clickable*>(knob));  // a cross cast, adjusted
  all("with a knob");
  engine.destroy(box);  // destroyed at once for lookups, removed at the end of the frame
  EXPECT_EQ(o->getComponent<Shape>(), ball);
  EXPECT_EQ(o->getComponent<Box>(), nullptr);
  all("box destroyed");
  engine.frame(1.0 / 60.0);
  all("box removed");
  EXPECT_EQ(o->getComponent<Shape>(), ball);

  // More types than the cache holds, asked twice: evicted answers are found again.
  o->addComponent<Tag<3>>();
  o->addComponent<Tag<11>>();
  for (int round = 0; round < 2; ++round) {
    expectTagsMatch(*o, std::make_integer_sequence<int, 16>{});
    all("after the tags");
  }
  EXPECT_NE(o->getComponent<Tag<11>>(), nullptr);

  engine.destroy(o);  // every component of a destroyed object reads as absent
  EXPECT_EQ(o->getComponent<Ball>(), nullptr);
  EXPECT_EQ(o->getComponent<Knob>(), nullptr);
}

TEST(SceneObject, FindFirstSkipsDisabledAndInactiveComponentsAsAScanWould) {
  eng::Engine engine;
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  auto* hidden = engine.createObject("hidden");
  auto* inHidden = hidden->addComponent<Ball>();
  auto* both = engine.createObject("both");
  auto* off = both->addComponent<Ball>();
  auto* on = both->addComponent<Ball>();
  engine.frame(1.0 / 60.0);
  EXPECT_EQ(engine.findFirst<Ball>(), inHidden);
  hidden->setActive(false);
  EXPECT_EQ(engine.findFirst<Ball>(), off);
  off->setEnabled(false);  // the object's first ball is not live: the second one is found
  EXPECT_EQ(engine.findFirst<Ball>(), on);
  EXPECT_EQ(engine.findFirst<Shape>(), on);
  on->setEnabled(false);
  EXPECT_EQ(engine.findFirst<Ball>(), nullptr);
  hidden->setActive(true);
  EXPECT_EQ(engine.findFirst<Shape>(), inHidden);
}

// What findFirst must answer: the first live component of type T, scenes in order.
template <typename T>
T* firstByScan(const eng::Engine& engine) {
  T* found = nullptr;
  engine.forEachLoadedScene([&](const eng::Scene& s) {
    for (auto& o : s.objects()) {
      if (found || o->isDestroyed() || !o->activeInHierarchy()) continue;
      for (auto& c : o->components())
        if (!found && c->isLive() && !c->isDestroyed())
          if (auto* t = dynamic_cast<T*>(c.get())) found = t;
    }
  });
  return found;
}

// Asks findFirst from its onDisabled, while the change that disabled it is under way.
struct Watcher : eng::Component {
  Ball* found = nullptr;
  Ball* scanned = nullptr;
  int asked = 0;
  void onDisabled() override {
    ++asked;
    found = engine().findFirst<Ball>();
    scanned = firstByScan<Ball>(engine());
  }
};

TEST(SceneObject, FindFirstAnswersAsAScanAfterEveryKindOfChange) {
  eng::Engine engine;
  engine.registerScene("S", [](eng::Engine&, eng::Scene&) { return true; });
  engine.registerScene("T", [](eng::Engine&, eng::Scene&) { return true; });
  ASSERT_TRUE(engine.loadSceneNow("S"));
  const auto check = [&](const char* when) {
    EXPECT_EQ(engine.findFirst<Ball>(), firstByScan<Ball>(engine)) << when;
    EXPECT_EQ(engine.findFirst<Shape>(), firstByScan<Shape>(engine)) << when;
    EXPECT_EQ(engine.findFirst<Box>(), firstByScan<Box>(engine)) << when;
  };
  auto* a = engine.createObject("a");
  auto* b = engine.createObject("b");
  auto* ballB = b->addComponent<Ball>();
  check("one ball");
  EXPECT_EQ(engine.findFirst<Ball>(), ballB);
  auto* ballA = a->addComponent<Ball>();
  check("a ball added on an earlier object");
  EXPECT_EQ(engine.findFirst<Ball>(), ballA);
  engine.destroy(ballA);
  check("its destroy requested");
  engine.frame(1.0 / 60.0);
  check("flushed");
  auto* child = engine.createObject("child");
  auto* box = child->addComponent<Box>();
  check("a box");
  a->setActive(false);
  child->setParent(a);  // under an inactive parent
  check("parented under an inactive object");
  EXPECT_EQ(engine.findFirst<Box>(), nullptr);
  a->setActive(true);
  check("parent active again");
  EXPECT_EQ(engine.findFirst<Box>(), box);
  auto* kept = engine.createObject("kept");
  auto* keptBall = kept->addComponent<Ball>();
  check("a later ball");
  engine.keepAcrossLoads(kept);  // the persistent scene is searched first
  check("moved to the persistent scene");
  EXPECT_EQ(engine.findFirst<Ball>(), keptBall);
  ASSERT_TRUE(engine.loadSceneNow("T"));
  check("scene replaced");
  EXPECT_EQ(engine.findFirst<Box>(), nullptr);
  engine.destroy(kept);
  check("persistent object destroyed");
  EXPECT_EQ(engine.findFirst<Ball>(), nullptr);

  // The watcher is disabled before the ball beside it: the ball is still live then,
  // but its object is inactive, so neither answer may name it.
  auto* both = engine.createObject("both");
  auto* watcher = both->addComponent<Watcher>();
  auto* ballBoth = both->addComponent<Ball>();
  EXPECT_EQ(engine.findFirst<Ball>(), ballBoth);
  both->setActive(false);
  ASSERT_EQ(watcher->asked, 1);
  EXPECT_EQ(watcher->found, watcher->scanned);
  EXPECT_EQ(watcher->found, nullptr);
}

}  // namespace
