// Scene object hierarchy: reparenting refuses cycles, and a child moves into its
// new parent's scene; the kept active-in-hierarchy flag answers as a walk up the
// parents would, hooks included. Component lookups by type (cached per object)
// answer as a scan of the components would after every add and destroy.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// What activeInHierarchy must answer: the object and every ancestor active.
bool walkedUp(const eng::SceneObject* o) {
  for (; o; o = o->parent())
    if (!o->activeSelf()) return false;
  return true;
}

TEST(SceneObject, ActiveInHierarchyAnswersAsAWalkUpTheParentsAfterEveryChange) {
  eng::Engine engine;
  // a - b - c - d, and e - f: two trees to move branches between.
  std::map<std::string, eng::SceneObject*> o;
  for (const char* n : {"a", "b", "c", "d", "e", "f"}) o[n] = engine.createObject(n);
  o["b"]->setParent(o["a"]);
  o["c"]->setParent(o["b"]);
  o["d"]->setParent(o["c"]);
  o["f"]->setParent(o["e"]);
  struct Step {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Step> steps = {
      {"a middle object deactivated", [&] { o["b"]->setActive(false); }},
      {"a leaf deactivated below it", [&] { o["d"]->setActive(false); }},
      {"the middle one active again (the leaf stays off)", [&] { o["b"]->setActive(true); }},
      {"the leaf active again", [&] { o["d"]->setActive(true); }},
      {"the root deactivated", [&] { o["a"]->setActive(false); }},
      {"a branch moved out from under it", [&] { o["c"]->setParent(o["e"]); }},
      {"the other root deactivated", [&] { o["e"]->setActive(false); }},
      {"a branch moved under an inactive parent, local values kept",
       [&] { o["b"]->setParent(o["f"], false); }},
      {"an inactive branch made a root", [&] { o["c"]->setParent(nullptr); }},
      {"a cycle refused", [&] { o["a"]->setParent(o["b"]); }},
      {"the last root active again", [&] { o["e"]->setActive(true); }},
      {"the first root active again", [&] { o["a"]->setActive(true); }},
      {"the same flag set twice", [&] { o["a"]->setActive(true); }},
      {"a branch put back", [&] { o["c"]->setParent(o["b"]); }},
  };
  std::map<std::string, int> shownAs;  // bit 0: read as active once, bit 1: as inactive
  for (const Step& step : steps) {
    step.apply();
    for (const auto& [name, object] : o) {
      EXPECT_EQ(object->activeInHierarchy(), walkedUp(object)) << name << " after " << step.what;
      shownAs[name] |= object->activeInHierarchy() ? 1 : 2;
    }
  }
  for (const auto& [name, seen] : shownAs) EXPECT_EQ(seen, 3) << name << " did not take both answers";
}

// Records, from its hooks, what a walk up the parents and the kept flag say of
// every object it is told about.
struct HierarchyProbe : eng::Component {
  std::vector<eng::SceneObject*> watched;
  std::vector<std::string> mismatches;
  int calls = 0;
  void look(const char* hook) {
    ++calls;
    for (eng::SceneObject* w : watched)
      if (w->activeInHierarchy() != walkedUp(w)) mismatches.push_back(std::string(hook) + " " + w->name);
  }
  void onEnabled() override { look("enabled"); }
  void onDisabled() override { look("disabled"); }
};

TEST(SceneObject, HooksOfAnActivationSeeTheWholeSubtreeAlreadyChanged) {
  eng::Engine engine;
  auto* root = engine.createObject("root");
  auto* mid = engine.createObject("mid");
  auto* leaf = engine.createObject("leaf");
  auto* other = engine.createObject("other");
  mid->setParent(root);
  leaf->setParent(mid);
  // The root's probe runs first, before the children's hooks: they must already
  // read as changed. The leaf's probe sees its own object and its ancestors.
  auto* first = root->addComponent<HierarchyProbe>();
  auto* last = leaf->addComponent<HierarchyProbe>();
  first->watched = last->watched = {root, mid, leaf, other};
  const int before = first->calls + last->calls;
  root->setActive(false);
  root->setActive(true);
  mid->setParent(other);  // live the whole time: no hooks, nothing to see
  other->setActive(false);
  leaf->setParent(root);                              // back under an active parent: enabled again
  EXPECT_EQ(first->calls + last->calls - before, 6);  // 2 + 2 + 1 + 1: every change reached a hook
  EXPECT_TRUE(first->mismatches.empty()) << first->mismatches.front();
  EXPECT_TRUE(last->mismatches.empty()) << last->mismatches.front();
}

TEST(SceneObject, ADestroyedBranchOfAnInactiveParentReadsAsItsOwnRoot) {
  eng::Engine engine;
  auto* parent = engine.createObject("parent");
  auto* child = engine.createObject("child");
  auto* grandchild = engine.createObject("grandchild");
  child->setParent(parent);
  grandchild->setParent(child);
  parent->setActive(false);
  // Its onDestroyed hook runs while the branch still hangs under the inactive parent.
  struct Seen : eng::Component {
    bool* atDestroy;
    explicit Seen(bool* at) : atDestroy(at) {}
    void onDestroyed() override { *atDestroy = object().activeInHierarchy(); }
  };
  bool atDestroy = true;
  grandchild->addComponent<Seen>(&atDestroy);
  engine.destroy(child);
  engine.frame(1.0 / 60.0);
  EXPECT_FALSE(atDestroy);
  EXPECT_TRUE(parent->children().empty());
  EXPECT_FALSE(parent->activeInHierarchy());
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

  // More types than the cache holds (so three or more share each pair of slots),
  // asked twice: evicted answers are found again, and no type takes another's.
  o->addComponent<Tag<3>>();
  o->addComponent<Tag<11>>();
  o->addComponent<Tag<27>>();
  for (int round = 0; round < 2; ++round) {
    expectTagsMatch(*o, std::make_integer_sequence<int, 40>{});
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
