// Engine: owns the scenes, the clock, the routine scheduler and the services of
// the engine rooms (input, physics, rendering ...), and runs one frame at a time.
//
// One frame, in order:
//
//   phase            what runs
//   1 BeginFrame     clock advanced; systems hooked on BeginFrame (input, network poll);
//                    then the results of finished background jobs (jobs()) applied
//   2 start          onStarted of every component that became live since last frame
//   3 frame          onFrame of every live component
//   4 routines       due delayed calls, then routine steps (both in start order)
//   5 AfterFrame     systems hooked here (tweens, animators, physics sync)
//   6 late frame     onLateFrame of every live component
//   7 Render         systems hooked here (rendering, screenshots)
//   8 end of frame   destroy requests flushed (onDisabled, onDestroyed), then a
//                    slice of a scene prepared ahead (when no load is asked), then a
//                    requested scene load (old scenes destroyed, new one built or
//                    the prepared one taken, active-scene notice), then systems
//                    hooked on EndFrame
//
// Components created during a frame get onStarted in the next frame's phase 2.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"

namespace eng {

class JobQueue;

enum class FramePhase { BeginFrame, AfterFrame, Render, EndFrame };

// Progress of a background scene load. While allowActivation is false progress
// stops at 0.9 and the scene is not activated; once allowed, the scene replaces the
// loaded ones at the end of that frame and isDone becomes true (progress 1).
struct SceneLoad {
  std::string sceneName;
  float progress = 0.0f;
  bool allowActivation = true;
  bool isDone = false;
  bool failed = false;  // no scene of that name: done without loading anything
};

// A scene build that goes a slice at a time (Engine::prepareScene). step() builds
// until `until` passes (at least one piece) and returns true once all is built;
// ok() is then false when the build logged problems.
class SceneBuildJob {
 public:
  virtual ~SceneBuildJob() = default;
  virtual bool step(std::chrono::steady_clock::time_point until) = 0;
  virtual bool ok() const = 0;
};

class Engine {
 public:
  // Builds a scene's objects into `scene`; returns false when it cannot.
  using SceneBuilder = std::function<bool(Engine&, Scene&)>;
  // Loads a scene from files; returns false when no such scene exists.
  using SceneLoader = std::function<bool(Engine&, const std::string& name, Scene&)>;
  // Starts a sliced build of a file scene into `scene`; null when there is no such scene.
  using SceneStager = std::function<std::unique_ptr<SceneBuildJob>(Engine&, const std::string& name, Scene&)>;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine most recently constructed and still alive (for the game's static
  // Instance lookups); code that has an object or component uses its engine().
  static Engine* current();

  Time& time() { return time_; }
  const Time& time() const { return time_; }

  // ---- objects -------------------------------------------------------------
  // Creates an object in `scene` (default: the active scene; the persistent scene
  // when none is active). Its components' onCreated run as they are added, unless a
  // CreationBatch is open.
  SceneObject* createObject(std::string name, Scene* scene = nullptr);
  void destroy(SceneObject* object);
  void destroy(Component* component);
  // Moves the object's root into the persistent scene, so it survives scene loads.
  void keepAcrossLoads(SceneObject* object);

  // While a batch lives, onCreated/onEnabled of new components wait until it
  // closes, so that files can set fields and references first. Batches nest.
  class CreationBatch {
   public:
    explicit CreationBatch(Engine& e);
    ~CreationBatch();
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

   private:
    Engine& engine_;
  };

  // ---- scenes --------------------------------------------------------------
  void registerScene(const std::string& name, SceneBuilder builder);
  // File-based scenes: `exists` answers whether a scene of that name can be loaded.
  // `stager`, when given, lets prepareScene build those scenes a slice at a time.
  void setSceneLoader(SceneLoader loader, std::function<bool(const std::string&)> exists,
                      SceneStager stager = {}) {
    loader_ = std::move(loader);
    loaderHas_ = std::move(exists);
    stager_ = std::move(stager);
  }
  bool hasScene(const std::string& name) const;

  // Replaces every loaded scene (except the persistent one) at the end of the frame.
  void loadScene(const std::string& name);
  // A loadScene request waits for the end of this frame.
  bool sceneLoadPending() const { return !pendingLoad_.empty(); }
  std::shared_ptr<SceneLoad> loadSceneInBackground(const std::string& name);
  // Builds and activates a scene now (start-up, tests). Returns false if unknown.
  bool loadSceneNow(const std::string& name);

  // Builds the file scene `name` ahead of a load that is coming (the next level
  // while the win panel shows) into a scene that is not loaded: no frame pass,
  // lookup, renderer or physics sees its objects, and its components are not
  // created (no hook of theirs runs) until a load of that name takes it, finishing
  // what is left, in the same frame as a build from nothing would be. It goes a
  // slice of at most prepareBudget() at the end of each frame, from the first that
  // ends `afterSeconds` (real time) or more after the ask, never in the asking
  // frame. A load of another scene, or preparing another, throws it away. Returns
  // false (and prepares nothing) for a scene that cannot be loaded or built in slices.
  bool prepareScene(const std::string& name, double afterSeconds = 0.0);
  // The name of the scene asked for, being prepared or ready; empty when none.
  const std::string& preparedSceneName() const { return preparing_; }
  // True once the prepared scene is wholly built (waiting for its load).
  bool preparedSceneReady() const;
  void setPrepareBudget(std::chrono::microseconds budget) { prepareBudget_ = budget; }
  std::chrono::microseconds prepareBudget() const { return prepareBudget_; }

  Scene* activeScene() const { return active_; }
  std::string activeSceneName() const { return active_ ? active_->name() : std::string(); }
  Scene& persistentScene() { return *persistent_; }
  // Loaded scenes, the persistent one first.
  std::vector<Scene*> loadedScenes() const;
  template <typename F>
  void forEachLoadedScene(F&& f) const {
    f(*persistent_);
    for (auto& s : scenes_) f(*s);
  }
  // (previous scene name, new scene name), raised after a load activated a scene.
  Event<const std::string&, const std::string&> activeSceneChanged;

  // First live component of type T across loaded scenes (persistent scene first,
  // then in load order; objects in creation order). Never creates one.
  //
  // The answer is kept per type until anything it depends on changes (a component
  // added, made live or not, destroyed; objects moved or destroyed; scenes loaded):
  // callers ask every frame and the scan visits every object.
  template <typename T>
  T* findFirst() const {
    const void* key = &detail::kLookupKey<T>;
    for (const FirstFound& e : firstFound_)
      if (e.key == key && e.changes == changes_) return static_cast<T*>(e.found);
    T* found = nullptr;
    forEachLoadedScene([&](const Scene& s) {
      if (found) return;
      for (auto& o : s.objects()) {
        if (o->isDestroyed()) continue;
        // The object's cached lookup settles most objects: none of type T, or the
        // first one is live (then it is the one the scan below would find).
        T* first = o->template getComponent<T>();
        if (!first || !o->activeInHierarchy()) continue;
        if constexpr (std::is_base_of_v<Component, T>)
          if (static_cast<const Component*>(first)->isLive()) {
            found = first;
            return;
          }
        for (auto& c : o->components())
          if (c->isLive() && !c->isDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) {
              found = t;
              return;
            }
      }
    });
    rememberFirst(key, found);
    return found;
  }
  template <typename T>
  std::vector<T*> findAll(bool includeInactive = false) const {
    std::vector<T*> out;  // allocates only when something is found
    forEachLoadedScene([&](const Scene& s) {
      for (auto& o : s.objects())
        if (!o->isDestroyed() && (includeInactive || o->activeInHierarchy()))
          for (auto& c : o->components())
            if (!c->isDestroyed() && (includeInactive || c->isLive()))
              if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    });
    return out;
  }
  SceneObject* findObject(std::string_view name) const;  // first active object of that name
  // Goes up whenever a lookup's answer could change: objects created, destroyed,
  // activated, reparented or moved, components made live or not, scenes loaded (not
  // renames). A caller that keeps an answer asks again when this differs; it starts
  // above zero.
  std::uint64_t changeCount() const { return changes_; }
  SceneObject* findObjectWithTag(std::string_view tag) const;

  // ---- services and systems ------------------------------------------------
  // One instance per type, owned by the engine (input, physics world, renderer ...).
  //
  // Looked up many times a frame: a short list keyed by a per-type address, where
  // a map of type_index compares type names.
  template <typename T>
  T* service() const {
    const void* key = &detail::kLookupKey<std::remove_cv_t<T>>;
    for (const ServiceSlot& s : serviceSlots_)
      if (s.key == key) return static_cast<T*>(s.service);
    return nullptr;
  }
  template <typename T>
  T& setService(std::unique_ptr<T> s) {
    T& ref = *s;
    // The list first: a service replaced here already finds its successor while it goes.
    noteService(&detail::kLookupKey<std::remove_cv_t<T>>, std::type_index(typeid(T)), &ref);
    services_[std::type_index(typeid(T))] =
        std::shared_ptr<void>(s.release(), [](void* p) { delete static_cast<T*>(p); });
    serviceOrder_.push_back(std::type_index(typeid(T)));
    return ref;
  }
  // Worker threads for background loading; each job's result is applied on the main
  // thread in phase 1 of a frame. Outlives every service (they may cancel jobs).
  JobQueue& jobs();
  // Runs fn in the given phase of every frame, in the order hooks were added.
  void hook(FramePhase phase, std::function<void()> fn);

  // ---- application pause -----------------------------------------------------
  // The application went to the background or came back (focus lost or the window
  // minimised on desktop, the phone's background and foreground events): one notice
  // per change, raised on the main thread with true when paused.
  Event<bool> onApplicationPause;
  void setApplicationPaused(bool paused) {
    if (paused == applicationPaused_) return;
    applicationPaused_ = paused;
    onApplicationPause.raise(paused);
  }
  bool applicationPaused() const { return applicationPaused_; }

  // ---- frame ---------------------------------------------------------------
  void frame(double realDeltaSeconds);
  bool quitRequested() const { return quit_; }
  void requestQuit(int exitCode = 0) {
    quit_ = true;
    exitCode_ = exitCode;
  }
  int exitCode() const { return exitCode_; }

  // ---- routines and delayed calls (used through Component) -----------------
  RoutineId startRoutine(Component& owner, Routine routine);
  void stopRoutine(RoutineId id);
  void stopRoutines(const Component& owner);
  void callLater(Component& owner, std::string name, double delay, std::function<void()> fn);
  void cancelCalls(const Component& owner, std::string_view name);
  bool hasPendingCall(const Component& owner, std::string_view name) const;
  std::size_t runningRoutineCount() const;

 private:
  friend class Component;
  friend class SceneObject;
  struct RoutineEntry {
    RoutineId id;
    Component* owner;
    std::weak_ptr<char> ownerToken;
    Routine::Handle handle;
  };
  struct DelayedCall {
    Component* owner;
    std::weak_ptr<char> ownerToken;
    std::string name;
    double due;
    std::function<void()> fn;
    bool cancelled = false;
  };

  struct FirstFound {
    const void* key = nullptr;
    std::uint64_t changes = 0;
    void* found = nullptr;  // the T* itself
  };
  void rememberFirst(const void* key, void* found) const {
    for (FirstFound& e : firstFound_)
      if (e.key == key) {
        e = {key, changes_, found};
        return;
      }
    firstFound_[firstFoundNext_] = {key, changes_, found};
    firstFoundNext_ = (firstFoundNext_ + 1) % firstFound_.size();
  }
  // Something a findFirst answer depends on changed; called before any hook runs.
  void noteChange() { ++changes_; }
  void componentAttached(Component& c);
  void componentLiveChanged(Component& c);
  void runStartPhase();
  void runRoutinePhase();
  bool resumeOnce(Routine::Handle h);  // false when it finished or was stopped
  void killRoutine(Routine::Handle h);
  void forgetDeadComponents();
  bool routineReady(Routine::promise_type& p) const;
  void flushDestroys();
  void destroyNow(SceneObject* object);
  void destroyComponentNow(Component* c);
  void unloadScene(Scene* scene);
  bool buildScene(const std::string& name, Scene& scene);
  void activatePendingLoad();
  void stepPreparedScene();
  void discardPreparedScene();
  void runHooks(FramePhase phase);
  void moveToScene(SceneObject* object, Scene* scene);  // with its subtree
  void openBatch() { ++batchDepth_; }
  void closeBatch();
  // The frame passes (onFrame, onLateFrame): every live, started component not
  // waiting for destruction, on an object active in the hierarchy and not waiting
  // for destruction, scenes in order, objects in order, components in order. The
  // components a pass calls are kept with where it found them, and used again while
  // the change counter stands still (most frames); after a call that changed
  // something the pass goes on as a scan from that point.
  template <typename F>
  void forEachLiveComponent(F&& f);
  // Where a pass stands: the scene (0: the persistent one, k + 1: scenes_[k]), the
  // object and the component next to look at, and the counts it took on reaching them.
  struct PassPoint {
    std::size_t scene = 0;
    Scene* sceneAt = nullptr;  // null: the scene's visit has not begun
    std::size_t object = 0, objects = 0;
    SceneObject* objectAt = nullptr;  // null: between objects
    std::size_t component = 0, components = 0;
  };
  template <typename V>
  void scanLiveComponents(V&& visit, PassPoint from);
  void rebuildLivePass();
  void reserveLivePass();

  std::unique_ptr<JobQueue> jobs_;  // first: destroyed after the services
  Time time_;
  std::unique_ptr<Scene> persistent_;
  bool applicationPaused_ = false;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
  std::map<std::string, SceneBuilder> builders_;
  SceneLoader loader_;
  std::function<bool(const std::string&)> loaderHas_;
  SceneStager stager_;
  std::string pendingLoad_;
  std::shared_ptr<SceneLoad> pendingBackground_;
  // The scene prepareScene builds ahead (asked for: preparing_; made with its first
  // slice): its objects, the components attached so far (created when it is
  // loaded, in this order) and the build still going.
  struct PreparedScene {
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneBuildJob> job;  // null once done
    bool ok = true;
    std::vector<Component*> toCreate;
  };
  std::string preparing_;
  std::int64_t prepareAskedAt_ = 0;  // time_.frameCount when it was asked for
  double prepareStartAt_ = 0.0;      // unscaled time of the first slice
  std::unique_ptr<PreparedScene> prepared_;
  // A slice small next to a frame: the scene is ready in a few frames.
  std::chrono::microseconds prepareBudget_{1000};

  std::vector<Component*> toStart_;
  std::vector<Component*> pendingCreate_;
  int batchDepth_ = 0;
  std::vector<SceneObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
  std::uint64_t changes_ = 1;  // entries start at 0, so they never match
  mutable std::array<FirstFound, 16> firstFound_{};
  mutable std::size_t firstFoundNext_ = 0;
  // The flush's working copies of the two above, kept for their storage.
  std::vector<Component*> flushComponents_;
  std::vector<SceneObject*> flushObjects_;
  std::vector<SceneObject*> subtree_;  // destroyNow's, kept for its storage
  int destroyDepth_ = 0;

  struct LiveEntry {
    Component* component;
    PassPoint at;  // where the pass found it (objectAt: its object)
  };
  std::vector<LiveEntry> livePass_;
  std::uint64_t livePassChanges_ = 0;  // the change count it was built at; 0: stale

  std::vector<RoutineEntry> routines_;
  std::vector<RoutineEntry> newRoutines_;  // started during the routine phase
  bool inRoutinePhase_ = false;
  RoutineId nextRoutineId_ = 0;
  std::vector<DelayedCall> calls_;
  std::vector<DelayedCall> newCalls_;
  bool inCallPhase_ = false;

  std::map<std::type_index, std::shared_ptr<void>> services_;  // owns them
  std::vector<std::type_index> serviceOrder_;
  struct ServiceSlot {
    const void* key;
    std::type_index type;
    void* service;  // the T* itself; null once it is destroyed
  };
  std::vector<ServiceSlot> serviceSlots_;
  void noteService(const void* key, std::type_index type, void* service);
  std::vector<std::function<void()>> hooks_[4];
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace eng
