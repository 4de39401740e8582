// Scene files and object templates: objects, transforms, components and their
// fields built from JSON, references bound before onCreated, malformed parts
// reported while the rest loads, templates built more than once.
#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/files.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using eng::SceneObject;

// A plain record rather than a component: Manager keeps a list of these, and SetUp describes its
// fields with registry.record so JSON objects inside that list can fill them. The "none" default
// shows up again when a value is refused, which the malformed-scene test reads back from
// levels[2].
struct Slot {
  std::string objectType = "none";
  eng::Ref<eng::SceneObject> place;
};

// The defaults matter to the tests: rate stays 1.0 when the JSON gives no value, and frames counts
// onFrame calls, so a Spin that is disabled must keep it at 0.
struct Spin : eng::Component {
  float rate = 1.0f;
  int frames = 0;

 protected:
  void onFrame() override { ++frames; }
};

// Records what its references looked like when onCreated ran.
struct Manager : eng::Component {
  int speed = 0;
  std::vector<Slot> levels;
  eng::Ref<eng::SceneObject> hearts;
  eng::Ref<Spin> spinner;
  // Both flags start false and are set nowhere but in onCreated, so a load that never ran
  // onCreated fails the same checks as one that ran it too early.
  bool boundAtCreate = false;
  bool createdInActiveScene = false;

 protected:
  void onCreated() override {
    // The empty() test has to come before back(), which is undefined on an empty vector. Only the
    // last slot is looked at; in kLevelScene that is slot2, an inactive object, so a handle to an
    // inactive object must already count as bound.
    boundAtCreate = hearts && spinner && !levels.empty() && levels.back().place;
    createdInActiveScene = engine().activeScene() == object().scene();
  }
};

// Holds a template to build later, as effects and views do.
struct Spawner : eng::Component {
  // The field holds a description, not an object: loading a scene with a Spawner creates nothing
  // for it until instantiateTemplate is called.
  eng::ObjectTemplate effect;
  std::vector<eng::ObjectTemplate> extras;
};

// True when x, y and z each differ by less than 1e-4. Rotated and scaled positions carry float
// rounding, so a result meant to be 0 may come out as a tiny residue that == would reject.
bool near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

// Each test gets its own folder, registry and engine. Members are destroyed in reverse order, so
// the engine goes first, while the registry it was installed with and the resource folder still
// exist.
struct SceneFilesTest : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    eng::Resources::setRoot(dir.path());
    // The strings here are the keys the JSON must use and the names the error lines print, so
    // renaming one means changing the scene texts and the expected messages as well.
    registry.record<Slot>("Slot").field("objectType", &Slot::objectType).field("place", &Slot::place);
    registry.add<Spin>("Spin").field("rate", &Spin::rate);
    registry.add<Manager>("Manager")
        .field("speed", &Manager::speed)
        .field("levels", &Manager::levels)
        .field("hearts", &Manager::hearts)
        .field("spinner", &Manager::spinner);
    registry.add<Spawner>("Spawner").field("effect", &Spawner::effect).field("extras", &Spawner::extras);
    // This connects scene names to files under scenes/ for this engine. It also supplies the
    // registry used by the instantiateTemplate overloads that are not passed one.
    eng::SceneFiles::install(engine, registry);
  }
  // The root is static state shared by the whole test binary. Without the reset, a later test
  // would look for resources in a temporary folder that is already gone.
  void TearDown() override { eng::Resources::setRoot({}); }
  // A failing ASSERT inside a helper leaves only the helper: the test is marked failed but carries
  // on after the call.
  void put(const std::string& rel, std::string_view content) {
    ASSERT_TRUE(eng::files::writeAtomic(dir.path() / rel, content));
  }
  // Looks up by an object's "name", not by its "id": "Hearts" is found here, while "hearts" is
  // what references inside the JSON use.
  SceneObject* object(std::string_view name) { return engine.findObject(name); }

  testing_support::TempDir dir;
  eng::ComponentRegistry registry;
  eng::Engine engine;
};

// The manager stands first and names ids that come later, so references cannot be resolved while
// reading in order. Hearts has a turned and scaled transform to test child positions, Slot2 is
// inactive yet referenced, and Wheel carries two Spins so that order and the enabled flag can be
// told apart.
constexpr const char* kLevelScene = R"({
  "objects": [
    { "id": "manager", "name": "Manager",
      "components": [ { "type": "Manager", "fields": {
          "speed": 4,
          "hearts": "hearts",
          "spinner": "wheel",
          "levels": [ { "objectType": "Cup", "place": "slot1" }, { "objectType": "Box", "place": "slot2" } ] } } ] },
    { "id": "hearts", "name": "Hearts", "tag": "UI", "layer": 5,
      "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
      "children": [
        { "id": "slot1", "name": "Slot1", "position": [1, 0, 0] },
        { "id": "slot2", "name": "Slot2", "active": false,
          "components": [ { "type": "Spin" } ] } ] },
    { "id": "wheel", "name": "Wheel", "scale": [1, 2, 3],
      "components": [ { "type": "Spin", "fields": { "rate": 2.5 } },
                      { "type": "Spin", "enabled": false, "fields": { "rate": 7 } } ] }
  ]
})";

TEST_F(SceneFilesTest, SceneLoadsByNameAtTheEndOfTheFrame) {
  put("scenes/Level.json", kLevelScene);
  EXPECT_TRUE(engine.hasScene("Level"));
  EXPECT_FALSE(engine.hasScene("Nowhere"));
  eng::LogCapture log;
  // loadScene only records the request; the switch happens at the end of the next frame(), so the
  // lookup right after it must still find nothing.
  engine.loadScene("Level");
  EXPECT_EQ(object("Hearts"), nullptr);  // nothing before the end of the frame
  engine.frame(1.0 / 60.0);
  EXPECT_EQ(engine.activeSceneName(), "Level");
  // The streamed message is evaluated only when the check fails, and then lines() has at least one
  // entry, so indexing [0] does not touch an empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;

  SceneObject* hearts = object("Hearts");
  ASSERT_NE(hearts, nullptr);
  EXPECT_EQ(hearts->scene(), engine.activeScene());
  EXPECT_EQ(hearts->tag, "UI");
  EXPECT_EQ(hearts->layer, 5);
  EXPECT_TRUE(near(hearts->transform().localPosition, {1, 2, 3}));
  // A single number for "scale" is spread over all three axes, so 2 becomes (2, 2, 2); Wheel below
  // uses the array form.
  EXPECT_TRUE(near(hearts->transform().localScale, {2, 2, 2}));
  EXPECT_TRUE(near(hearts->transform().localEulerAngles(), {0, 90, 0}));
  ASSERT_EQ(hearts->children().size(), 2u);
  SceneObject* slot1 = hearts->children()[0];
  // Worked through for the position check below: (1,0,0) scaled by 2 is (2,0,0), turned 90 degrees
  // about y it is (0,0,-2), and adding the parent's (1,2,3) gives (1,2,1).
  EXPECT_EQ(slot1->name, "Slot1");
  // Local (1,0,0) under a parent turned 90 degrees and scaled by 2.
  EXPECT_TRUE(near(slot1->transform().position(), {1, 2, 1}));
  SceneObject* slot2 = hearts->children()[1];
  EXPECT_FALSE(slot2->activeSelf());
  // This Spin has no "enabled": false of its own; it is not live because the object that carries
  // it is inactive.
  EXPECT_FALSE(slot2->getComponent<Spin>()->isLive());

  SceneObject* wheel = object("Wheel");
  ASSERT_NE(wheel, nullptr);
  EXPECT_TRUE(near(wheel->transform().localScale, {1, 2, 3}));
  ASSERT_EQ(wheel->components().size(), 2u);
  // Components keep the order of the file, so index 0 is the Spin with rate 2.5 and index 1 the
  // disabled one with rate 7.
  auto* first = dynamic_cast<Spin*>(wheel->components()[0].get());
  auto* second = dynamic_cast<Spin*>(wheel->components()[1].get());
  EXPECT_EQ(first->rate, 2.5f);
  EXPECT_EQ(first->typeName(), "Spin");
  EXPECT_TRUE(first->isLive());
  EXPECT_EQ(second->rate, 7.0f);
  EXPECT_FALSE(second->enabled());
  engine.frame(1.0 / 60.0);
  // Exactly 1, although two frames have run: the first frame loaded the scene at its end, so its
  // components were not updated until the second.
  EXPECT_EQ(first->frames, 1);
  EXPECT_EQ(second->frames, 0);
}

TEST_F(SceneFilesTest, ReferencesAreBoundBeforeOnCreatedRuns) {
  put("scenes/Level.json", kLevelScene);
  // loadSceneNow finishes before it returns, with no frame needed, and gives true only for a load
  // without errors.
  ASSERT_TRUE(engine.loadSceneNow("Level"));
  auto* manager = object("Manager")->getComponent<Manager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->boundAtCreate);
  EXPECT_TRUE(manager->createdInActiveScene);
  EXPECT_EQ(manager->speed, 4);
  // References forward in the file, to children, and inside records of a list.
  EXPECT_EQ(manager->hearts.get(), object("Hearts"));
  ASSERT_TRUE(manager->spinner);
  EXPECT_EQ(manager->spinner->rate, 2.5f);  // the first Spin of "wheel"
  ASSERT_EQ(manager->levels.size(), 2u);
  EXPECT_EQ(manager->levels[0].objectType, "Cup");
  EXPECT_EQ(manager->levels[0].place.get(), object("Slot1"));
  EXPECT_EQ(manager->levels[1].place->name, "Slot2");  // inactive objects can be referenced
  // Handles are weak: a destroyed target reads as absent.
  engine.destroy(object("Hearts"));
  // The handles are checked after a frame so that the destruction has been carried out. Slot1 is a
  // child of Hearts and goes with it, which is why levels[0].place empties too; the manager is a
  // separate object, so its pointer stays valid.
  engine.frame(1.0 / 60.0);
  EXPECT_FALSE(manager->hearts);
  EXPECT_FALSE(manager->levels[0].place);
}

// A scene is read and parsed on its first load; later loads build from the kept
// description, so an edit to the file during the run is not seen until the next
// engine (the next start) reads it. A file that failed to parse is tried again.
TEST_F(SceneFilesTest, ASceneFileIsParsedOnceAndLaterLoadsBuildFromMemory) {
  put("scenes/Level.json", kLevelScene);
  // The service belongs to the engine; its counter of parsed scene files is what tells a load from
  // memory apart from a fresh read.
  auto* files = engine.service<eng::SceneFiles>();
  ASSERT_NE(files, nullptr);
  ASSERT_TRUE(engine.loadSceneNow("Level"));
  EXPECT_EQ(files->scenesParsed(), 1);
  SceneObject* firstHearts = object("Hearts");
  ASSERT_NE(firstHearts, nullptr);

  // The file changes before the repeated loads, so any second read would show up as an object
  // named "Edited".
  put("scenes/Level.json", R"({"objects": [ { "name": "Edited" } ]})");
  // The load above was number 1, so i = 0 is load 2 and the loop ends with load 4, which is why
  // the message prints i + 2.
  for (int i = 0; i < 3; ++i) {
    engine.loadScene("Level");
    engine.frame(1.0 / 60.0);
    ASSERT_EQ(engine.activeSceneName(), "Level");
    SceneObject* hearts = object("Hearts");
    ASSERT_NE(hearts, nullptr) << "load " << i + 2 << " built the kept description";
    EXPECT_NE(hearts, firstHearts);
    EXPECT_EQ(object("Edited"), nullptr);
    auto* manager = object("Manager")->getComponent<Manager>();
    EXPECT_EQ(manager->hearts.get(), hearts) << "references bind to the new instance";
    EXPECT_EQ(manager->levels[1].place->name, "Slot2");
  }
  EXPECT_EQ(files->scenesParsed(), 1);
  // Even with the file gone the scene can still be loaded.
  std::filesystem::remove(dir.path() / "scenes/Level.json");
  // hasScene must also answer from the kept description, since there is no file left to look for.
  EXPECT_TRUE(engine.hasScene("Level"));
  EXPECT_TRUE(engine.loadSceneNow("Level"));

  // The next start reads the file as it is then.
  put("scenes/Level.json", R"({"objects": [ { "name": "Edited" } ]})");
  // The kept descriptions belong to one engine's SceneFiles, not to the process, so a second
  // engine starts with none even though it shares the registry.
  eng::Engine next;
  eng::SceneFiles::install(next, registry);
  ASSERT_TRUE(next.loadSceneNow("Level"));
  EXPECT_NE(next.findObject("Edited"), nullptr);

  // A template a field names is read once too.
  put("Fx/Sparkle.json", R"({"object": {"name": "Sparkle"}})");
  put("scenes/Fx.json", R"({"objects": [
      { "name": "Spawner", "components": [ { "type": "Spawner", "fields": { "effect": "Fx/Sparkle" } } ] } ]})");
  ASSERT_TRUE(engine.loadSceneNow("Fx"));
  put("Fx/Sparkle.json", R"({"object": {"name": "Edited"}})");
  ASSERT_TRUE(engine.loadSceneNow("Fx"));
  // root is the JSON under the template's "object" key, so its name can be read without building
  // anything. It still says "Sparkle" because neither the scene nor the template was read again.
  EXPECT_EQ(object("Spawner")->getComponent<Spawner>()->effect.root.value("name", ""), "Sparkle");
  // Level and Fx make 2. The template file is not counted, and the other engine's read of Level
  // went to its own counter.
  EXPECT_EQ(files->scenesParsed(), 2);

  // Malformed JSON is not kept: once repaired, the next load reads it.
  put("scenes/Broken.json", R"({"objects": [ )");
  EXPECT_FALSE(engine.loadSceneNow("Broken"));
  put("scenes/Broken.json", R"({"objects": [ { "name": "Mended" } ]})");
  EXPECT_TRUE(engine.loadSceneNow("Broken"));
  EXPECT_NE(object("Mended"), nullptr);
  // The failed attempt added nothing; only the mended file moves the count from 2 to 3.
  EXPECT_EQ(files->scenesParsed(), 3);
}

TEST_F(SceneFilesTest, MalformedPartsNameFileObjectAndFieldWhileTheRestLoads) {
  // Each bad part sits beside a good one to show how far a refusal reaches. The indexes in the
  // messages are positions in the file's own arrays: the bare string is objects[2], and the
  // component without a type is components[2] even though the one before it was skipped too. 1e300
  // is a valid double but lies far beyond the largest float, about 3.4e38.
  put("scenes/GamePlay.json", R"({
    "objects": [
      { "id": "hearts", "name": "Hearts", "layer": 40, "position": [1, 2],
        "components": [
          { "type": "Manager", "fields": {
              "speed": 3,
              "hearts": "nobody",
              "spinner": "hearts",
              "levels": [ { "objectType": "A" }, { "objectType": "B" }, { "objectType": 7 } ] } },
          { "type": "Teleporter" },
          { "fields": {} } ] },
      { "id": "hearts", "name": "Copy" },
      "not an object",
      { "id": "unnamed", "name": 12, "tag": "Found" },
      { "id": "ok", "name": "Fine", "components": [ { "type": "Spin", "fields": { "rate": 3 } } ] },
      { "id": "huge", "name": "Huge", "scale": 1e300, "position": [0, 1e300, 0] }
    ]
  })");
  eng::LogCapture log;
  // False here means "loaded with errors", not "not loaded": the scene is active afterwards, as
  // the checks further down show.
  EXPECT_FALSE(engine.loadSceneNow("GamePlay"));
  const char* expected[] = {
      R"(scene "GamePlay": object "Hearts" field "layer": expected a layer from 0 to 31)",
      R"(scene "GamePlay": object "Hearts" field "position": expected an array of 3 numbers)",
      R"(scene "GamePlay": object "Hearts" component "Manager" field "levels[2].objectType": expected a string)",
      R"(scene "GamePlay": object "Hearts": unknown component type "Teleporter" (not registered with the component registry); component skipped)",
      R"(scene "GamePlay": object "Hearts" components[2]: expected an object with a "type" string)",
      R"(scene "GamePlay": object "Copy" field "id": id "hearts" is already used by another object of this file)",
      R"(scene "GamePlay": objects[2]: expected an object description)",
      R"(scene "GamePlay": object "unnamed" field "name": expected a string)",
      R"(scene "GamePlay": object "Hearts" component "Manager" field "hearts": no object with id "nobody" in this file)",
      R"(scene "GamePlay": object "Hearts" component "Manager" field "spinner": object "hearts" has no Spin component)",
      // Past a float's range: refused, not turned into infinity.
      R"(scene "GamePlay": object "Huge" field "scale": number out of range)",
      R"(scene "GamePlay": object "Huge" field "position": number out of range)",
  };
  // A count of exactly 1 also catches a problem that is reported twice, for instance once while
  // building and again while binding references.
  for (const char* line : expected) EXPECT_EQ(log.count(line), 1) << line;
  EXPECT_TRUE(log.contains("Scene 'GamePlay' was loaded with errors"));

  // Everything sound still loaded.
  EXPECT_EQ(engine.activeSceneName(), "GamePlay");
  SceneObject* hearts = object("Hearts");
  ASSERT_NE(hearts, nullptr);
  // The refused 40 leaves the layer at its default of 0. Likewise [1, 2] is dropped whole, with no
  // partial x and y applied.
  EXPECT_EQ(hearts->layer, 0);
  EXPECT_TRUE(near(hearts->transform().localPosition, {0, 0, 0}));
  auto* manager = hearts->getComponent<Manager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->speed, 3);
  // The list keeps all three entries: only the bad field in the last one falls back to its
  // default, so later indexes would not shift.
  ASSERT_EQ(manager->levels.size(), 3u);
  EXPECT_EQ(manager->levels[1].objectType, "B");
  EXPECT_EQ(manager->levels[2].objectType, "none");
  // Three entries were listed, but the unknown type and the entry without a type give no
  // component, leaving just the Manager.
  EXPECT_EQ(hearts->components().size(), 1u);
  SceneObject* huge = object("Huge");
  ASSERT_NE(huge, nullptr);
  EXPECT_TRUE(near(huge->transform().localScale, {1, 1, 1}));
  EXPECT_TRUE(near(huge->transform().localPosition, {0, 0, 0}));
  ASSERT_NE(object("Copy"), nullptr);
  // With its name refused, the object goes by its id, which is also how the error line refers to
  // it.
  ASSERT_NE(object("unnamed"), nullptr);
  EXPECT_EQ(object("unnamed")->tag, "Found");
  ASSERT_NE(object("Fine"), nullptr);
  EXPECT_EQ(object("Fine")->getComponent<Spin>()->rate, 3.0f);
}

TEST_F(SceneFilesTest, UnreadableOrMissingScenesAreErrorsNotCrashes) {
  put("scenes/Broken.json", R"({"objects": [ { "name": "A" }, )");
  put("scenes/Shape.json", R"([1, 2, 3])");
  // A well-formed scene placed one level above scenes/, exactly where "../secret" would lead. If
  // the name were followed the load would succeed, so this case does not pass merely because a
  // file is absent.
  put("secret.json", R"({"objects": [ { "name": "Secret" } ]})");
  {
    eng::LogCapture log;
    engine.loadScene("Broken");
    engine.frame(1.0 / 60.0);
    EXPECT_TRUE(log.contains((dir.path() / "scenes/Broken.json").string() + " is not valid JSON"));
  }
  {
    // This is valid JSON of the wrong shape, so it gets past the parser and has to be turned down
    // by the check for an "objects" array.
    eng::LogCapture log;
    EXPECT_FALSE(engine.loadSceneNow("Shape"));
    EXPECT_TRUE(log.contains(R"(scene "Shape": expected {"objects": [...]})"));
  }
  // A scene name cannot walk out of the scenes folder.
  for (const char* name : {"../secret", "Nowhere", "/abs"}) {
    SCOPED_TRACE(name);
    eng::LogCapture log;
    EXPECT_FALSE(engine.hasScene(name));
    engine.loadScene(name);
    engine.frame(1.0 / 60.0);
    EXPECT_TRUE(log.contains("cannot be loaded"));
    EXPECT_EQ(object("Secret"), nullptr);
  }
}

TEST_F(SceneFilesTest, BackgroundLoadOfASceneFileActivatesWhenAllowed) {
  put("scenes/Level.json", kLevelScene);
  auto load = engine.loadSceneInBackground("Level");
  // Set before the first frame, so the load cannot activate the scene on its own.
  load->allowActivation = false;
  for (int i = 0; i < 6; ++i) engine.frame(1.0 / 60.0);
  // Six frames are enough for the load to get as far as it may; progress then waits at 0.9, and
  // the rest comes with activation, one frame after it is allowed.
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_EQ(object("Hearts"), nullptr);
  load->allowActivation = true;
  engine.frame(1.0 / 60.0);
  EXPECT_TRUE(load->isDone);
  EXPECT_NE(object("Hearts"), nullptr);
}

// The root refers to itself and to its child by id. Because ids are resolved within one build, the
// same text can be built repeatedly without the copies clashing.
constexpr const char* kHeartTemplate = R"({
  "object": { "id": "root", "name": "Heart", "position": [0, 1, 0],
    "components": [ { "type": "Manager", "fields": {
        "hearts": "root", "spinner": "icon", "levels": [ { "place": "icon" } ] } } ],
    "children": [ { "id": "icon", "name": "Icon", "position": [2, 0, 0],
                    "components": [ { "type": "Spin" } ] } ] }
})";

TEST_F(SceneFilesTest, ATemplateBuiltTwiceGivesTwoIndependentObjects) {
  put("Quorlin/Hearts/Heart (Portrait).json", kHeartTemplate);
  ASSERT_TRUE(engine.loadSceneNow("Empty") || true);  // no such scene: objects go to the persistent scene
  SceneObject* holder = engine.createObject("Holder");
  holder->transform().localPosition = {10, 0, 0};

  SceneObject* a = eng::instantiateTemplate(engine, registry, "Quorlin/Hearts/Heart (Portrait)", holder);
  SceneObject* b = eng::instantiateTemplate(engine, "Quorlin/Hearts/Heart (Portrait)");  // installed registry
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->parent(), holder);
  EXPECT_EQ(b->parent(), nullptr);
  // Under the holder the offsets add up as (10,0,0) + (0,1,0) + (2,0,0) = (12,1,0). The second
  // copy has no parent, so its icon sits at (2,1,0).
  EXPECT_TRUE(near(a->children()[0]->transform().position(), {12, 1, 0}));
  EXPECT_TRUE(near(b->children()[0]->transform().position(), {2, 1, 0}));

  auto* ma = a->getComponent<Manager>();
  auto* mb = b->getComponent<Manager>();
  ASSERT_TRUE(ma && mb);
  EXPECT_TRUE(ma->boundAtCreate);
  EXPECT_TRUE(mb->boundAtCreate);
  // Each copy's references point into that copy.
  EXPECT_EQ(ma->hearts.get(), a);
  EXPECT_EQ(mb->hearts.get(), b);
  EXPECT_EQ(ma->spinner.get(), a->children()[0]->getComponent<Spin>());
  EXPECT_EQ(mb->levels[0].place.get(), b->children()[0]);
  // Changing one copy must leave the other at the default rate of 1.0, which shows that the Spins
  // are separate objects and not shared through the template.
  ma->spinner->rate = 9.0f;
  EXPECT_EQ(mb->spinner->rate, 1.0f);
  engine.destroy(a);
  engine.frame(1.0 / 60.0);
  // The second copy's handles must outlive the first copy; a handle bound to the wrong instance
  // would read as absent here.
  EXPECT_TRUE(mb->hearts);
  EXPECT_TRUE(mb->spinner);
}

TEST_F(SceneFilesTest, PathsWithoutATemplateGiveNothingAndAnErrorLine) {
  // Valid JSON without an "object" key, which separates "not a template" from "not found" and "not
  // valid JSON".
  put("Quorlin/Ovalon/OVLSettings.json", R"({"FadeSpeed": 1.5})");
  put("Quorlin/Broken.json", R"({"object": )");
  const struct {
    const char* path;
    const char* line;
  } cases[] = {
      {"Quorlin/Missing", "Template \"Quorlin/Missing\" not found"},
      {"Quorlin/Ovalon/OVLSettings", "is not an object template"},
      {"Quorlin/Broken", "is not valid JSON"},
      {"../Quorlin/Ovalon/OVLSettings", "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    eng::LogCapture log;
    EXPECT_EQ(eng::instantiateTemplate(engine, registry, c.path), nullptr);
    EXPECT_FALSE(eng::ObjectTemplate::load(c.path));
    EXPECT_TRUE(log.contains(c.line));
  }
  // No scene was loaded, so anything built would have landed in the persistent scene. Empty means
  // that a failed build leaves no half-made object behind.
  EXPECT_TRUE(engine.persistentScene().objects().empty());
}

TEST_F(SceneFilesTest, ALoadedTemplateIsKeptAndBuiltLater) {
  put("GameAnalytics/GameAnalytics.json", kHeartTemplate);
  auto t = eng::ObjectTemplate::load("GameAnalytics/GameAnalytics");
  ASSERT_TRUE(t);
  eng::files::remove(dir.path() / "GameAnalytics");  // the file is no longer needed
  SceneObject* parent = engine.createObject("Adapter");
  SceneObject* copy = eng::instantiateTemplate(engine, *t, parent);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), parent);
  EXPECT_EQ(copy->name, "Heart");
  EXPECT_TRUE(copy->getComponent<Manager>()->boundAtCreate);
}

TEST_F(SceneFilesTest, TemplateFieldsHoldATemplateByPathToBuildLater) {
  put("Fx/Sparkle.json", R"({"object": {"name": "Sparkle", "components": [ { "type": "Spin" } ]}})");
  put("Quorlin/Ovalon/OVLSettings.json", R"({"FadeSpeed": 1.5})");
  put("scenes/Fx.json", R"({"objects": [
      { "name": "Spawner", "components": [ { "type": "Spawner", "fields": {
          "effect": "Fx/Sparkle", "extras": [null, "Fx/Nothing", "Quorlin/Ovalon/OVLSettings", 3] } } ] } ]})");
  eng::LogCapture log;
  // The result is ignored because errors are expected; what counts is which lines are logged and
  // what still gets built.
  engine.loadSceneNow("Fx");
  const char* expected[] = {
      R"(scene "Fx": object "Spawner" component "Spawner" field "extras[1]": template "Fx/Nothing" not found)",
      R"(scene "Fx": object "Spawner" component "Spawner" field "extras[2]": template "Quorlin/Ovalon/OVLSettings" is not an object template)",
      R"(scene "Fx": object "Spawner" component "Spawner" field "extras[3]": expected the resource path of an object template, or null)",
  };
  for (const char* line : expected) EXPECT_TRUE(log.contains(line)) << line;
  auto* spawner = object("Spawner")->getComponent<Spawner>();
  ASSERT_FALSE(spawner->effect.empty());
  EXPECT_EQ(spawner->effect.path, "Fx/Sparkle");
  // Refused entries stay in the list as empty templates, so it keeps its 4 elements and the
  // extras[n] in the messages match the positions in the field. The null at index 0 is a legal way
  // to say "none" and has no error line.
  ASSERT_EQ(spawner->extras.size(), 4u);
  EXPECT_TRUE(spawner->extras[0].empty());
  EXPECT_TRUE(spawner->extras[1].empty());

  SceneObject* fx = eng::instantiateTemplate(engine, spawner->effect, &spawner->object());
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->name, "Sparkle");
  EXPECT_NE(fx->getComponent<Spin>(), nullptr);
  // Clears the lines from the scene load, so the next check can only be met by the attempt to
  // build an empty template.
  log.clear();
  EXPECT_EQ(eng::instantiateTemplate(engine, spawner->extras[1]), nullptr);
  EXPECT_TRUE(log.contains("empty object template"));
  // Written back as the path.
  nlohmann::ordered_json written;
  // Writing is the reverse of reading: the field goes back to the path string it came from, not to
  // the template's contents.
  ASSERT_TRUE(eng::writeValue(spawner->effect, written, registry));
  EXPECT_EQ(written, "Fx/Sparkle");
}

// `levels` objects, each the only child of the one before: N0 > N1 > ... (ids n0, n1, ...).
std::string nestedChain(int levels) {
  std::string text;
  // The first loop opens every object and the second closes them all. nestedChain(2) gives {"id":
  // "n0", "name": "N0", "children": [{"id": "n1", "name": "N1", "children": []}]}. Using loops
  // keeps the generator itself from recursing 20000 levels deep.
  for (int i = 0; i < levels; ++i)
    text +=
        R"({"id": "n)" + std::to_string(i) + R"(", "name": "N)" + std::to_string(i) + R"(", "children": [)";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

TEST_F(SceneFilesTest, NestingBeyondTheDepthLimitIsCutWithOneLineWhileTheRestLoads) {
  // Far deeper than any authored scene: the builder must neither recurse that deep
  // nor give up on the objects around the chain.
  constexpr int kLevels = 20000;
  // The object after the chain refers to n3, which is above the cut, so its reference must still
  // bind.
  put("scenes/Deep.json", R"({"objects": [)" + nestedChain(kLevels) + R"(,
      { "name": "After", "components": [ { "type": "Manager", "fields": { "hearts": "n3", "speed": 2 } } ] } ]})");
  eng::LogCapture log;
  EXPECT_FALSE(engine.loadSceneNow("Deep"));
  const std::string limit = std::to_string(eng::SceneFiles::kMaxObjectDepth);
  // Names count from 0, so a limit of L levels keeps N0 to N(L-1): the last object built is L-1,
  // and N(L) is the first one missing.
  const std::string last = std::to_string(eng::SceneFiles::kMaxObjectDepth - 1);
  const std::string cut = R"(scene "Deep": object "N)" + last + R"(" field "children": nested deeper than )" +
                          limit + " levels; its children are skipped";
  EXPECT_EQ(log.count(cut), 1) << (log.lines().empty() ? "no lines" : log.lines()[0].text);
  EXPECT_EQ(log.lines().size(), 2u) << "the cut and the scene's summary, nothing per skipped object";

  // Built down to the limit, nothing below it.
  SceneObject* deepest = object("N" + last);
  ASSERT_NE(deepest, nullptr);
  EXPECT_TRUE(deepest->children().empty());
  EXPECT_EQ(object("N" + limit), nullptr);
  // Starts at 1 to count the deepest object itself and adds one for each step up to N0, which has
  // no parent.
  int depth = 1;
  for (SceneObject* o = deepest; o->parent(); o = o->parent()) ++depth;
  EXPECT_EQ(depth, eng::SceneFiles::kMaxObjectDepth);
  // The rest of the file still loads, references into the chain included.
  ASSERT_NE(object("After"), nullptr);
  auto* manager = object("After")->getComponent<Manager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->speed, 2);
  EXPECT_EQ(manager->hearts.get(), object("N3"));
  // A whole frame runs over the cut hierarchy, and it goes away cleanly.
  engine.frame(1.0 / 60.0);
  engine.destroy(object("N0"));
  engine.frame(1.0 / 60.0);
  EXPECT_EQ(object("N1"), nullptr);

  // Exactly at the limit nothing is cut.
  put("scenes/AtLimit.json", R"({"objects": [)" + nestedChain(eng::SceneFiles::kMaxObjectDepth) + "]}");
  {
    eng::LogCapture atLimit;
    EXPECT_TRUE(engine.loadSceneNow("AtLimit"));
    EXPECT_TRUE(atLimit.lines().empty()) << atLimit.lines()[0].text;
    EXPECT_NE(object("N" + last), nullptr);
  }
}

TEST_F(SceneFilesTest, ATemplateNestedBeyondTheDepthLimitIsCutTheSameWay) {
  put("Fx/Deep.json", R"({"object": )" + nestedChain(20000) + "}");
  const std::string last = std::to_string(eng::SceneFiles::kMaxObjectDepth - 1);
  // The second build must log the cut again, once: each pass has its own capture, so a line
  // reported only for the first copy would fail here.
  for (int copy = 0; copy < 2; ++copy) {
    SCOPED_TRACE(copy);
    eng::LogCapture log;
    SceneObject* root = eng::instantiateTemplate(engine, registry, "Fx/Deep");
    // Unlike loadSceneNow, which returns false for a cut scene, building a cut template still
    // returns its root.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "N0");
    EXPECT_EQ(
        log.count(R"(template "Fx/Deep": object "N)" + last + R"(" field "children": nested deeper than )" +
                  std::to_string(eng::SceneFiles::kMaxObjectDepth) + " levels; its children are skipped"),
        1);
    int depth = 1;
    // Follows the first child downwards, which visits the whole chain because each object has at
    // most one child.
    for (SceneObject* o = root; !o->children().empty(); o = o->children()[0]) ++depth;
    EXPECT_EQ(depth, eng::SceneFiles::kMaxObjectDepth);
  }
}

TEST(SceneFilesNoRegistry, TemplatesWithoutAnInstalledRegistryAreAnError) {
  eng::log::setEcho(false);
  // This engine never goes through SceneFiles::install, which is why the test does not use the
  // fixture. The overload without a registry argument then has none to fall back on and must
  // return null with an error line.
  eng::Engine engine;
  eng::LogCapture log;
  EXPECT_EQ(eng::instantiateTemplate(engine, "Anything"), nullptr);
  EXPECT_TRUE(log.contains("no component registry installed"));
}

}  // namespace
