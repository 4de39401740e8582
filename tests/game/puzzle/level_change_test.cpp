// A level change builds the gameplay scene again from the description kept since
// its first load: the new instance equals the first one object for object, and
// its meshes, materials, textures and sounds are the ones already loaded. The win
// panel has it built ahead, a slice a frame, unseen, and its next-level button
// swaps it in; built ahead, in part or whole, it equals one built at once.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/music_source.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider_base.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/raw_image.hpp"
#include "game/kit/flow/ovl_game_play.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/ovl_sfx_controller.hpp"
#include "puzzle_world.hpp"

using puzzle_testing::PuzzleWorld;

namespace {

// Every object of the active scene in order, with its place in the tree, its own
// properties and each component's type, state and authored fields as the
// registry writes them (references have no written form and are left out).
nlohmann::ordered_json describeScene(eng::Engine& engine, const eng::ComponentRegistry& registry) {
  // The registry's field access wants the registered type's address; a fresh
  // instance of each type tells its offset from the Component base.
  std::map<std::string, std::ptrdiff_t> offsets;
  auto typed = [&](const eng::Component& c) -> const void* {
    auto [it, added] = offsets.try_emplace(c.typeName(), 0);
    if (added) {
      auto made = registry.create(c.typeName());
      it->second = static_cast<const char*>(made.typed) - reinterpret_cast<const char*>(made.component.get());
    }
    return reinterpret_cast<const char*>(&c) + it->second;
  };
  std::function<std::string(const eng::SceneObject*)> path = [&](const eng::SceneObject* o) {
    return o->parent() ? path(o->parent()) + "/" + o->name : o->name;
  };
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& o : engine.activeScene()->objects()) {
    const auto& t = o->transform();
    nlohmann::ordered_json entry = {
        {"path", path(o.get())},
        {"tag", o->tag},
        {"layer", o->layer},
        {"active", o->activeSelf()},
        {"destroyed", o->isDestroyed()},
        {"children", o->children().size()},
        {"position", {t.localPosition.x, t.localPosition.y, t.localPosition.z}},
        {"rotation", {t.localRotation.w, t.localRotation.x, t.localRotation.y, t.localRotation.z}},
        {"scale", {t.localScale.x, t.localScale.y, t.localScale.z}}};
    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    for (const auto& c : o->components()) {
      const eng::TypeDescription* d = registry.find(c->typeName());
      components.push_back({{"type", c->typeName()},
                            {"enabled", c->enabled()},
                            {"fields", d ? registry.writeFields(*d, typed(*c)) : nlohmann::ordered_json()}});
    }
    entry["components"] = std::move(components);
    out.push_back(std::move(entry));
  }
  return out;
}

// The loaded assets the scene's components hold, by kind.
struct SceneAssets {
  std::set<const void*> meshes, materials, textures, clips;
  std::vector<std::weak_ptr<const void>> held;  // keeps the first scene's answers checkable

  static SceneAssets of(eng::Engine& engine) {
    SceneAssets a;
    auto add = [&a](std::set<const void*>& into, const auto& ptr) {
      if (!ptr) return;
      into.insert(ptr.get());
      a.held.push_back(std::static_pointer_cast<const void>(ptr));
    };
    for (auto* r : engine.findAll<eng::MeshRenderer>(true)) {
      add(a.meshes, r->mesh);
      add(a.materials, r->material);
    }
    for (auto* i : engine.findAll<eng::Image>(true)) add(a.textures, i->texture);
    for (auto* i : engine.findAll<eng::RawImage>(true)) add(a.textures, i->texture);
    for (auto* m : engine.findAll<eng::MusicSource>(true)) add(a.clips, m->clip);
    if (auto* sfx = Quorlin::Ovalon::OVL_SFXController::Instance())
      for (const auto* clip : {&sfx->SplashScreen, &sfx->MenusMusic, &sfx->GamePlayMusic, &sfx->LevelComplete,
                               &sfx->LevelFailed, &sfx->CountDown, &sfx->positionCorrect, &sfx->positionFalse,
                               &sfx->ButtonPress, &sfx->VirtualItemPurchase})
        add(a.clips, *clip);
    return a;
  }
};

int scenesParsed(PuzzleWorld& w) { return w.engine->service<eng::SceneFiles>()->scenesParsed(); }

// How the second instance is built: from the file read and parsed again (as
// before), from the kept description at once, or built ahead from it a slice a
// frame and loaded when part of it or all of it is built.
enum class Rebuild { FromFile, FromMemory, PreparedInPart, PreparedWhole };

// The scene a level change builds, described once it is built (its components
// created), after a first instance of the same scene had been built.
nlohmann::ordered_json sceneAfterAReload(Rebuild how) {
  PuzzleWorld w;
  w.pressPlay();
  w.frames(10);
  if (how == Rebuild::FromFile)
    w.engine->registerScene("GamePlay", [&w](eng::Engine& e, eng::Scene& s) {
      const auto file = eng::Resources::json("scenes/GamePlay");
      return file && eng::SceneFiles::buildScene(e, w.registry, *file, s, "scene \"GamePlay\"") == 0;
    });
  if (how == Rebuild::PreparedInPart || how == Rebuild::PreparedWhole) {
    w.engine->setPrepareBudget(std::chrono::microseconds(0));  // one piece a frame
    EXPECT_TRUE(w.engine->prepareScene("GamePlay"));
    if (how == Rebuild::PreparedInPart) {
      w.frames(40);
      EXPECT_FALSE(w.engine->preparedSceneReady()) << "a level asked for while the build is underway";
    } else {
      EXPECT_TRUE(w.runUntil([&w] { return w.engine->preparedSceneReady(); }, 10000));
    }
  }
  eng::SceneObject* firstManager = &w.manager().object();
  EXPECT_TRUE(w.engine->loadSceneNow("GamePlay"));
  EXPECT_EQ(w.engine->preparedSceneName(), "");
  EXPECT_NE(&w.manager().object(), firstManager) << "a new instance, not the old objects";
  EXPECT_EQ(scenesParsed(w), 1);
  return describeScene(*w.engine, w.registry);
}

}  // namespace

TEST(LevelChange, TheSceneBuiltAgainFromMemoryEqualsOneReadFromTheFile) {
  const nlohmann::ordered_json fromFile = sceneAfterAReload(Rebuild::FromFile);
  ASSERT_GT(fromFile.size(), 1000u) << "the whole gameplay scene";
  for (Rebuild how : {Rebuild::FromMemory, Rebuild::PreparedInPart, Rebuild::PreparedWhole}) {
    SCOPED_TRACE(static_cast<int>(how));
    const nlohmann::ordered_json again = sceneAfterAReload(how);
    ASSERT_EQ(again.size(), fromFile.size());
    for (std::size_t i = 0; i < fromFile.size(); ++i)
      ASSERT_EQ(again[i], fromFile[i]) << "object " << i << " (" << fromFile[i]["path"] << ") differs";
  }
}

TEST(LevelChange, TheWinPanelBuildsTheNextLevelUnseenAndItsButtonSwapsItIn) {
  PuzzleWorld w;
  w.pressPlay();
  w.frames(70);
  eng::Ref<Manager> oldManager(&w.manager());
  eng::PhysicsWorld& physics = eng::PhysicsWorld::of(*w.engine);
  const std::size_t colliders = physics.colliderCount();
  const std::size_t objects = w.engine->activeScene()->objects().size();
  ASSERT_GT(colliders, 0u);
  ASSERT_EQ(w.engine->preparedSceneName(), "") << "nothing is built ahead in play";

  // The last placement's win: the panel opens 0.6 s later and asks for the build.
  w.manager().calculateResult(true);
  ASSERT_TRUE(w.runUntil([&w] { return w.gamePlay().GameWinDialogue->activeInHierarchy(); }, 100));
  EXPECT_EQ(w.engine->preparedSceneName(), "GamePlay");
  EXPECT_FALSE(w.engine->preparedSceneReady()) << "not in the frame that opened the panel";
  ASSERT_TRUE(w.runUntil([&w] { return w.engine->preparedSceneReady(); }, 2000));
  // Unseen while it waits: one judge, the old; the same objects, colliders and panel.
  EXPECT_EQ(w.engine->findAll<Manager>(true).size(), 1u);
  EXPECT_EQ(Manager::Instance(), oldManager.get());
  EXPECT_EQ(physics.colliderCount(), colliders);
  EXPECT_EQ(w.engine->activeScene()->objects().size(), objects);
  EXPECT_TRUE(w.gamePlay().GameWinDialogue->activeInHierarchy());

  // The next-level button: the save is written at once, the swap at the frame's end.
  const auto saveFile = w.data.path() / Quorlin::Ovalon::OVL_SaveSystem::kSaveFileName;
  w.manager().loadNextLevel();
  auto saved = Quorlin::Ovalon::OVL_SaveSystem::Inspect(saveFile);
  ASSERT_EQ(saved.state, Quorlin::Ovalon::OVL_SaveSystem::FileState::Ok);
  EXPECT_EQ(saved.record->Level, 1) << "written before the reload, as it was";
  w.frames(1);
  EXPECT_FALSE(oldManager) << "the old level went in that frame";
  ASSERT_NE(Manager::Instance(), nullptr);
  EXPECT_EQ(w.level(), 1);
  EXPECT_EQ(w.engine->preparedSceneName(), "");
  EXPECT_FALSE(w.gamePlay().GameWinDialogue->activeInHierarchy());
  // Nothing of the old level can be hit: the colliders the world holds are the
  // live ones of the new scene (or the persistent one's), and no object of the
  // loaded scenes is a leftover waiting to go.
  std::size_t liveColliders = 0;
  for (auto* c : w.engine->findAll<eng::Collider>()) {
    ++liveColliders;
    EXPECT_TRUE(c->object().scene() == w.engine->activeScene() ||
                c->object().scene() == &w.engine->persistentScene());
  }
  EXPECT_EQ(liveColliders, physics.colliderCount());
  for (const auto& o : w.engine->activeScene()->objects()) EXPECT_FALSE(o->isDestroyed());
  // And the next level plays: the menu's play control starts it.
  w.pressPlay();
  w.frames(70);
  EXPECT_TRUE(w.drag().isLive());
  EXPECT_EQ(w.level(), 1);
}

TEST(LevelChange, TheNextLevelKeepsEveryMeshTextureAndSoundLoaded) {
  PuzzleWorld w;
  const SceneAssets first = SceneAssets::of(*w.engine);  // as built, before any frame
  ASSERT_FALSE(first.meshes.empty());
  ASSERT_FALSE(first.textures.empty());
  ASSERT_FALSE(first.clips.empty());
  w.pressPlay();
  w.frames(70);
  Manager* oldManager = &w.manager();

  // What the win panel's next-level button does; the scene is built at the end of the frame.
  w.manager().loadNextLevel();
  w.engine->frame(1.0 / 60.0);
  ASSERT_NE(Manager::Instance(), nullptr);
  ASSERT_NE(Manager::Instance(), oldManager) << "the scene was built again";
  EXPECT_EQ(w.level(), 1);
  const SceneAssets second = SceneAssets::of(*w.engine);
  EXPECT_EQ(second.meshes, first.meshes);
  EXPECT_EQ(second.materials, first.materials);
  EXPECT_EQ(second.textures, first.textures);
  EXPECT_EQ(second.clips, first.clips);
  for (const auto& held : first.held) EXPECT_FALSE(held.expired()) << "nothing was freed";
  EXPECT_EQ(scenesParsed(w), 1) << "the scene file was not read again";
}
