// A file scene prepared ahead (Engine::prepareScene) is built a slice a frame into
// a scene nothing sees and no hook of it runs, until a load of that name swaps it
// in: the result is the build from nothing, made in the same order, in the same
// frame; another load, another preparation or the engine's end throw it away.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/files.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;

// Writes every hook it gets, and its own end, into a shared journal.
struct Journal {
  std::vector<std::string> lines;
  int alive = 0;
};
Journal* gJournal = nullptr;

struct Marker : eng::Component {
  std::string label = "?";
  eng::Ref<eng::SceneObject> partner;
  bool partnerBoundAtCreate = false;

  Marker() { ++gJournal->alive; }
  ~Marker() override { --gJournal->alive; }

 protected:
  void note(const char* hook) { gJournal->lines.push_back(std::string(hook) + " " + label); }
  void onCreated() override {
    partnerBoundAtCreate = static_cast<bool>(partner);
    note("created");
  }
  void onEnabled() override { note("enabled"); }
  void onStarted() override { note("started"); }
  void onFrame() override {
    if (!framed_) note("frame");
    framed_ = true;
  }
  void onDisabled() override { note("disabled"); }
  void onDestroyed() override { note("destroyed"); }

 private:
  bool framed_ = false;
};

// A scene of `roots` roots with two children each, every object marked, each root's
// marker bound to the next root (the last to the first).
std::string markedScene(const std::string& prefix, int roots) {
  std::string s = "{\"objects\": [";
  for (int i = 0; i < roots; ++i) {
    const std::string id = prefix + std::to_string(i);
    const std::string next = prefix + std::to_string((i + 1) % roots);
    if (i) s += ",";
    s += "{\"id\": \"" + id + "\", \"components\": [{\"type\": \"Marker\", \"fields\": {\"label\": \"" + id +
         "\", \"partner\": \"" + next + "\"}}], \"children\": [";
    for (int c = 0; c < 2; ++c) {
      const std::string child = id + "." + std::to_string(c);
      if (c) s += ",";
      s += "{\"id\": \"" + child + "\", \"active\": " + (c == 1 ? "false" : "true") +
           ", \"components\": [{\"type\": \"Marker\", \"fields\": {\"label\": \"" + child + "\"}}]}";
    }
    s += "]}";
  }
  return s + "]}";
}

struct PreparedSceneTest : ::testing::Test {
  void SetUp() override {
    gJournal = &journal;
    eng::log::setEcho(false);
    eng::Resources::setRoot(dir.path());
    registry.add<Marker>("Marker").field("label", &Marker::label).field("partner", &Marker::partner);
    put("scenes/Level.json", markedScene("L", 6));
    put("scenes/Other.json", markedScene("O", 2));
    engine = std::make_unique<eng::Engine>();
    eng::SceneFiles::install(*engine, registry);
    // The smallest slice: one piece a frame, so a preparation spans many frames.
    engine->setPrepareBudget(0us);
  }
  void TearDown() override {
    engine.reset();
    eng::Resources::setRoot({});
    gJournal = nullptr;
  }
  void put(const std::string& rel, std::string_view content) {
    ASSERT_TRUE(eng::files::writeAtomic(dir.path() / rel, content));
  }
  void frame() { engine->frame(1.0 / 60.0); }
  int framesUntilReady(int limit = 200) {
    int n = 0;
    while (!engine->preparedSceneReady() && n < limit) {
      frame();
      ++n;
    }
    return n;
  }
  // Every object of the active scene in order: name, active, parent's name, and
  // each marker's label, partner and liveness.
  std::vector<std::string> describe() {
    std::vector<std::string> out;
    for (const auto& o : engine->activeScene()->objects()) {
      std::string line = o->name + (o->activeSelf() ? " on" : " off") + " under " +
                         (o->parent() ? o->parent()->name : std::string("-"));
      for (const auto& c : o->components())
        if (auto* m = dynamic_cast<Marker*>(c.get()))
          line += " [" + m->label + " -> " + (m->partner ? m->partner->name : std::string("none")) +
                  (m->isLive() ? " live" : " idle") + (m->partnerBoundAtCreate ? " bound" : "") + "]";
      out.push_back(line);
    }
    return out;
  }
  // The journal's lines from `from` on.
  std::vector<std::string> since(std::size_t from) const {
    return {journal.lines.begin() + static_cast<std::ptrdiff_t>(from), journal.lines.end()};
  }

  Journal journal;
  testing_support::TempDir dir;
  eng::ComponentRegistry registry;
  std::unique_ptr<eng::Engine> engine;
};

TEST_F(PreparedSceneTest, APreparedSceneIsUnseenUntilItsLoadAndThenEqualsOneBuiltFromNothing) {
  // The build from nothing, for comparison: its objects and the hooks in order.
  ASSERT_TRUE(engine->loadSceneNow("Level"));
  const std::vector<std::string> built = describe();
  std::size_t mark = journal.lines.size();
  ASSERT_TRUE(engine->loadSceneNow("Level"));
  const std::vector<std::string> rebuildHooks = since(mark);
  frame();
  eng::SceneObject* oldRoot = engine->findObject("L0");
  ASSERT_NE(oldRoot, nullptr);
  const int aliveBefore = journal.alive;

  ASSERT_TRUE(engine->prepareScene("Level"));
  EXPECT_EQ(engine->preparedSceneName(), "Level");
  mark = journal.lines.size();
  const int frames = framesUntilReady();
  EXPECT_GT(frames, 6) << "one piece a frame: the build took many frames";
  EXPECT_TRUE(engine->preparedSceneReady());
  EXPECT_GT(journal.alive, aliveBefore) << "its components exist";
  EXPECT_TRUE(since(mark).empty()) << "but no hook of theirs ran: " << since(mark).front();
  // Nothing sees it: lookups, the loaded scenes and the frame passes have the old one only.
  EXPECT_EQ(engine->findObject("L0"), oldRoot);
  EXPECT_EQ(engine->findAll<Marker>(true).size(), built.size());
  EXPECT_EQ(engine->loadedScenes().size(), 2u);

  // The load swaps it in within the frame that asks, as a build from nothing would.
  eng::Ref<eng::SceneObject> old(oldRoot);
  mark = journal.lines.size();
  engine->loadScene("Level");
  frame();
  EXPECT_FALSE(old) << "the old scene went at that frame's end";
  EXPECT_EQ(engine->preparedSceneName(), "");
  EXPECT_EQ(describe(), built);
  std::vector<std::string> hooks = since(mark);
  // This frame's first frame pass of the old markers comes first; then the same
  // hooks, in the same order, as the rebuild from nothing above.
  std::erase_if(hooks, [](const std::string& l) { return l.rfind("frame", 0) == 0; });
  EXPECT_EQ(hooks, rebuildHooks);
}

TEST_F(PreparedSceneTest, ALoadBeforeThePreparationIsDoneFinishesItInThatFrame) {
  ASSERT_TRUE(engine->loadSceneNow("Level"));
  const std::vector<std::string> built = describe();
  ASSERT_TRUE(engine->prepareScene("Level"));
  frame();  // the frame that asked builds nothing
  frame();
  frame();
  ASSERT_FALSE(engine->preparedSceneReady());
  engine->loadScene("Level");
  frame();
  EXPECT_EQ(engine->preparedSceneName(), "");
  EXPECT_EQ(describe(), built) << "the rest was built at once, references bound before onCreated";
}

TEST_F(PreparedSceneTest, ThePreparationIsThrownAwayWithoutAHookByAnotherLoadOrPreparationOrTheEnd) {
  struct Case {
    const char* what;
    std::function<void(PreparedSceneTest&)> act;
    std::string preparedAfter;
  };
  const Case cases[] = {
      {"a load of another scene",
       [](PreparedSceneTest& t) {
         t.engine->loadScene("Other");
         t.frame();
         EXPECT_EQ(t.engine->activeSceneName(), "Other");
       },
       ""},
      {"an immediate load of another scene",
       [](PreparedSceneTest& t) { EXPECT_TRUE(t.engine->loadSceneNow("Other")); }, ""},
      {"the preparation of another scene",
       [](PreparedSceneTest& t) { EXPECT_TRUE(t.engine->prepareScene("Other")); }, "Other"},
      {"the engine's end (a quit)", [](PreparedSceneTest& t) { t.engine.reset(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.reset();
    journal = {};
    engine = std::make_unique<eng::Engine>();
    eng::SceneFiles::install(*engine, registry);
    engine->setPrepareBudget(0us);
    ASSERT_TRUE(engine->loadSceneNow("Other"));
    const int aliveLoaded = journal.alive;
    ASSERT_TRUE(engine->prepareScene("Level"));
    for (int i = 0; i < 8; ++i) frame();
    ASSERT_GT(journal.alive, aliveLoaded);
    ASSERT_FALSE(engine->preparedSceneReady()) << "still underway";
    const std::size_t mark = journal.lines.size();
    c.act(*this);
    for (const std::string& line : since(mark))
      EXPECT_EQ(line.find(" L"), std::string::npos) << "a hook of the prepared scene ran: " << line;
    if (engine) {
      EXPECT_EQ(engine->preparedSceneName(), c.preparedAfter);
      EXPECT_EQ(journal.alive, aliveLoaded) << "the prepared components are gone";
      EXPECT_EQ(engine->findObject("L0"), nullptr);
    } else {
      EXPECT_EQ(journal.alive, 0) << "every component is gone";
    }
  }
}

TEST_F(PreparedSceneTest, OnlyLoadableFileScenesArePreparedAndAskingAgainKeepsTheProgress) {
  EXPECT_FALSE(engine->prepareScene("Nowhere"));
  engine->registerScene("Coded", [](eng::Engine& e, eng::Scene& s) { return e.createObject("c", &s); });
  EXPECT_FALSE(engine->prepareScene("Coded")) << "a scene built by code is built at its load";
  EXPECT_EQ(engine->preparedSceneName(), "");

  ASSERT_TRUE(engine->loadSceneNow("Other"));
  ASSERT_TRUE(engine->prepareScene("Level"));
  for (int i = 0; i < 5; ++i) frame();
  const int alive = journal.alive;
  EXPECT_TRUE(engine->prepareScene("Level"));
  EXPECT_EQ(journal.alive, alive) << "the same preparation goes on";
  const int rest = framesUntilReady();
  EXPECT_GT(rest, 0);
  // Ready, it waits for its load however long that takes, and is used once.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_TRUE(engine->preparedSceneReady());
  ASSERT_TRUE(engine->loadSceneNow("Level"));
  EXPECT_EQ(engine->preparedSceneName(), "");
  EXPECT_NE(engine->findObject("L5"), nullptr);
}

TEST_F(PreparedSceneTest, APreparedSceneWithAMalformedPartLoadsWithTheSameErrorsAsAFreshBuild) {
  put("scenes/Broken.json",
      R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}, {"name": "B", "layer": 99}]})");
  ASSERT_TRUE(engine->loadSceneNow("Other"));
  ASSERT_TRUE(engine->prepareScene("Broken"));
  eng::LogCapture log;
  framesUntilReady();
  const std::size_t errorsWhilePrepared = log.lines().size();
  EXPECT_EQ(errorsWhilePrepared, 2u) << "each part's error line, once";
  EXPECT_FALSE(engine->loadSceneNow("Broken")) << "loaded with errors, as a fresh build says";
  EXPECT_NE(engine->findObject("A"), nullptr);
  EXPECT_NE(engine->findObject("B"), nullptr);
}

}  // namespace
