// Engine: scenes, object lifetimes, the frame phases, routines and delayed calls.
#include "engine/core/engine.hpp"

#include <algorithm>

#include "engine/core/job_queue.hpp"
#include "engine/core/log.hpp"

namespace eng {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : persistent_(std::make_unique<Scene>("Persistent", true)) {
  g_current = this;
  // Room for a level's routines, delayed calls, starts and destroy requests, so
  // making one in play allocates nothing.
  routines_.reserve(64);
  calls_.reserve(64);
  toStart_.reserve(256);
  for (auto* list : {&destroyComponents_, &flushComponents_}) list->reserve(64);
  for (auto* list : {&destroyObjects_, &flushObjects_}) list->reserve(64);
}

Engine::~Engine() {
  // Scenes first (their components may use services in onDestroyed), then the
  // services in reverse order of registration.
  discardPreparedScene();
  for (auto& s : scenes_) unloadScene(s.get());
  scenes_.clear();
  active_ = nullptr;
  unloadScene(persistent_.get());
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  calls_.clear();
  for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
    // Absent to lookups from its own destructor on, as when it leaves the map.
    for (ServiceSlot& s : serviceSlots_)
      if (s.type == *it) s.service = nullptr;
    services_.erase(*it);
  }
  if (g_current == this) g_current = nullptr;
}

Engine* Engine::current() { return g_current; }

void Engine::noteService(const void* key, std::type_index type, void* service) {
  for (ServiceSlot& s : serviceSlots_)
    if (s.key == key) {
      s.service = service;
      return;
    }
  serviceSlots_.push_back({key, type, service});
}

JobQueue& Engine::jobs() {
  if (!jobs_) jobs_ = std::make_unique<JobQueue>();
  return *jobs_;
}

// ---- objects -----------------------------------------------------------------
SceneObject* Engine::createObject(std::string name, Scene* scene) {
  if (!scene) scene = active_ ? active_ : persistent_.get();
  scene->objects_.push_back(std::make_unique<SceneObject>(*this, scene, std::move(name)));
  noteChange();
  return scene->objects_.back().get();
}

void Engine::componentAttached(Component& c) {
  if (prepared_ && c.object_->scene_ == prepared_->scene.get()) {
    prepared_->toCreate.push_back(&c);  // created when the scene is loaded
    return;
  }
  // Counted even when it starts disabled: lookups may now find it (the UI's kept layout).
  noteChange();
  if (batchDepth_ > 0) {
    pendingCreate_.push_back(&c);
    return;
  }
  c.created_ = true;
  c.onCreated();
  c.refreshLive();
}

Engine::CreationBatch::CreationBatch(Engine& e) : engine_(e) { engine_.openBatch(); }
Engine::CreationBatch::~CreationBatch() { engine_.closeBatch(); }

void Engine::closeBatch() {
  if (--batchDepth_ > 0) return;
  // All onCreated first, then onEnabled, so a component may rely on every other
  // component of the same file having been created.
  std::vector<Component*> pending;
  pending.swap(pendingCreate_);
  for (Component* c : pending) {
    if (!c->lifetime().alive()) continue;
    c->created_ = true;
    c->onCreated();
  }
  for (Component* c : pending)
    if (c->lifetime().alive()) c->refreshLive();
}

void Engine::destroy(SceneObject* object) {
  if (!object || object->isDestroyed()) return;
  object->destroyRequested_ = true;
  noteChange();
  destroyObjects_.push_back(object);
}

void Engine::destroy(Component* component) {
  if (!component || component->isDestroyed()) return;
  component->destroyRequested_ = true;
  noteChange();
  if (component->object_) component->object_->forgetLookups();
  destroyComponents_.push_back(component);
}

void Engine::moveToScene(SceneObject* object, Scene* scene) {
  Scene* from = object->scene_;
  if (from == scene) return;
  std::vector<SceneObject*> subtree{object};
  for (std::size_t i = 0; i < subtree.size(); ++i)
    for (auto* c : subtree[i]->children_) subtree.push_back(c);
  for (SceneObject* o : subtree) {
    auto it =
        std::find_if(from->objects_.begin(), from->objects_.end(), [o](auto& p) { return p.get() == o; });
    if (it == from->objects_.end()) continue;
    scene->objects_.push_back(std::move(*it));
    from->objects_.erase(it);
    o->scene_ = scene;
  }
  noteChange();
}

void Engine::keepAcrossLoads(SceneObject* object) {
  if (!object) return;
  SceneObject* root = object;
  while (root->parent_) root = root->parent_;
  moveToScene(root, persistent_.get());
}

void Engine::destroyComponentNow(Component* c) {
  if (c->live_) {
    c->live_ = false;
    noteChange();
    c->onDisabled();
  }
  c->onDestroyed();
  stopRoutines(*c);
  c->lifetime_.end();
  noteChange();
  if (c->object_) c->object_->forgetLookups();
}

void Engine::destroyNow(SceneObject* object) {
  if (object->dead_) return;
  // The kept list unless a hook below loads a scene and so destroys more at once.
  std::vector<SceneObject*> nested;
  std::vector<SceneObject*>& subtree = destroyDepth_++ == 0 ? subtree_ : nested;
  subtree.assign(1, object);
  for (std::size_t i = 0; i < subtree.size(); ++i)
    for (auto* c : subtree[i]->children_) subtree.push_back(c);
  for (SceneObject* o : subtree) {
    o->destroyRequested_ = true;
    noteChange();
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->live_) {
        c->live_ = false;
        noteChange();
        c->onDisabled();
      }
    }
  }
  for (SceneObject* o : subtree)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (!c->lifetime_.alive()) continue;
      if (c->created_) c->onDestroyed();
      stopRoutines(*c);
      c->lifetime_.end();
      noteChange();
    }
  if (object->parent_) std::erase(object->parent_->children_, object);
  object->parent_ = nullptr;
  object->refreshActiveInHierarchy();  // as a root now, for what still reads it this frame
  for (SceneObject* o : subtree) {
    o->lifetime_.end();
    o->dead_ = true;
  }
  noteChange();
  --destroyDepth_;
}

void Engine::flushDestroys() {
  // Hooks may ask for more destruction: loop until nothing is left.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    // Copied, not swapped: both lists keep their storage.
    flushComponents_.assign(destroyComponents_.begin(), destroyComponents_.end());
    destroyComponents_.clear();
    for (Component* c : flushComponents_)
      if (c->lifetime_.alive()) destroyComponentNow(c);
    flushObjects_.assign(destroyObjects_.begin(), destroyObjects_.end());
    destroyObjects_.clear();
    for (SceneObject* o : flushObjects_)
      if (!o->dead_) destroyNow(o);
    forgetDeadComponents();
    auto sweep = [](Scene& s) {
      for (auto& o : s.objects_)
        if (std::erase_if(o->components_, [](auto& c) { return !c->lifetime_.alive(); }) > 0)
          o->forgetLookups();
      std::erase_if(s.objects_, [](auto& o) { return o->dead_; });
    };
    sweep(*persistent_);
    for (auto& s : scenes_) sweep(*s);
    noteChange();
  }
}

void Engine::forgetDeadComponents() {
  // Raw pointers to components must go before their storage is freed.
  std::erase_if(toStart_, [](Component* c) { return !c->lifetime_.alive(); });
  std::erase_if(pendingCreate_, [](Component* c) { return !c->lifetime_.alive(); });
}

// ---- scenes ------------------------------------------------------------------
void Engine::registerScene(const std::string& name, SceneBuilder builder) {
  builders_[name] = std::move(builder);
}

bool Engine::hasScene(const std::string& name) const {
  return builders_.count(name) > 0 || (loaderHas_ && loaderHas_(name));
}

std::vector<Scene*> Engine::loadedScenes() const {
  std::vector<Scene*> out{persistent_.get()};
  for (auto& s : scenes_) out.push_back(s.get());
  return out;
}

SceneObject* Engine::findObject(std::string_view name) const {
  SceneObject* found = nullptr;
  forEachLoadedScene([&](const Scene& s) {
    for (auto& o : s.objects())
      if (!found && o->name == name && !o->isDestroyed() && o->activeInHierarchy()) found = o.get();
  });
  return found;
}

SceneObject* Engine::findObjectWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  forEachLoadedScene([&](const Scene& s) {
    for (auto& o : s.objects())
      if (!found && o->tag == tag && !o->isDestroyed() && o->activeInHierarchy()) found = o.get();
  });
  return found;
}

void Engine::loadScene(const std::string& name) { pendingLoad_ = name; }

std::shared_ptr<SceneLoad> Engine::loadSceneInBackground(const std::string& name) {
  auto load = std::make_shared<SceneLoad>();
  load->sceneName = name;
  if (!hasScene(name)) {
    log::error("Scene '" + name + "' cannot be loaded: no scene of that name is registered or in resources/");
    load->failed = true;
    load->isDone = true;
    return load;
  }
  pendingBackground_ = load;
  return load;
}

void Engine::unloadScene(Scene* scene) {
  for (SceneObject* root : scene->roots()) destroyNow(root);
  forgetDeadComponents();
  scene->objects_.clear();
  noteChange();
}

bool Engine::buildScene(const std::string& name, Scene& scene) {
  auto it = builders_.find(name);
  if (it != builders_.end()) return it->second(*this, scene);
  if (loader_) return loader_(*this, name, scene);
  return false;
}

bool Engine::loadSceneNow(const std::string& name) {
  if (!hasScene(name)) {
    log::error("Scene '" + name + "' cannot be loaded: no scene of that name is registered or in resources/");
    return false;
  }
  const std::string previous = activeSceneName();
  std::unique_ptr<Scene> scene;
  bool ok = true;
  if (prepared_ && preparing_ == name) {
    preparing_.clear();
    // Built ahead: its components join the batch in the order they were made, then
    // whatever is left of the build is made now (into the batch, as usual).
    std::unique_ptr<PreparedScene> p = std::move(prepared_);
    scene = std::move(p->scene);
    openBatch();
    pendingCreate_.insert(pendingCreate_.end(), p->toCreate.begin(), p->toCreate.end());
    if (p->job) {
      while (!p->job->step(std::chrono::steady_clock::time_point::max())) {
      }
      p->ok = p->job->ok();
    }
    ok = p->ok;
  } else {
    discardPreparedScene();  // first: its memory goes before the new scene's comes
    scene = std::make_unique<Scene>(name, false);
    openBatch();
    ok = buildScene(name, *scene);
  }
  Scene* raw = scene.get();
  if (!ok) log::error("Scene '" + name + "' was loaded with errors (see above)");
  // Swap the scenes before the new components are created, so that their hooks see
  // the new scene as the active one and the old objects as gone.
  std::vector<std::unique_ptr<Scene>> old;
  old.swap(scenes_);
  active_ = nullptr;
  for (auto& s : old) unloadScene(s.get());
  scenes_.push_back(std::move(scene));
  active_ = raw;
  noteChange();
  // Objects created by the builder before active_ was set went where it put them.
  closeBatch();
  reserveLivePass();
  activeSceneChanged.raise(previous, name);
  return ok;
}

bool Engine::prepareScene(const std::string& name, double afterSeconds) {
  if (!name.empty() && preparing_ == name) return true;
  discardPreparedScene();
  if (!stager_ || builders_.count(name) > 0 || !hasScene(name)) return false;
  // Only noted here (a short name takes no allocation): the asking frame may be
  // one of play; the scene to build into comes with the first slice.
  preparing_ = name;
  prepareAskedAt_ = time_.frameCount;
  prepareStartAt_ = time_.unscaledTime + afterSeconds;
  return true;
}

bool Engine::preparedSceneReady() const { return prepared_ && !prepared_->job; }

void Engine::stepPreparedScene() {
  if (preparing_.empty() || (prepared_ && !prepared_->job)) return;
  // Not in the frame that asked: that frame has its own work (the panel opening).
  if (prepareAskedAt_ == time_.frameCount || time_.unscaledTime < prepareStartAt_) return;
  if (!prepared_) {
    prepared_ = std::make_unique<PreparedScene>();  // first: components the stager attaches wait
    prepared_->scene = std::make_unique<Scene>(preparing_, false);
    prepared_->job = stager_(*this, preparing_, *prepared_->scene);
    if (!prepared_->job) return discardPreparedScene();  // its load builds (and reports) as usual
  }
  if (prepared_->job->step(std::chrono::steady_clock::now() + prepareBudget_)) {
    prepared_->ok = prepared_->job->ok();
    prepared_->job.reset();
  }
}

void Engine::discardPreparedScene() {
  preparing_.clear();
  if (!prepared_) return;
  // Nothing of it was created: destroying it runs no component hook.
  std::unique_ptr<PreparedScene> p = std::move(prepared_);
  p->job.reset();
  unloadScene(p->scene.get());
}

void Engine::activatePendingLoad() {
  if (pendingBackground_) {
    SceneLoad& l = *pendingBackground_;
    if (l.progress < 0.9f) {
      // Loading is immediate here; the steps only let screens show progress.
      l.progress = std::min(0.9f, l.progress + 0.3f);
    } else if (l.allowActivation) {
      auto keep = pendingBackground_;
      pendingBackground_.reset();
      pendingLoad_.clear();
      loadSceneNow(keep->sceneName);
      keep->progress = 1.0f;
      keep->isDone = true;
      return;
    }
  }
  if (!pendingLoad_.empty()) {
    std::string name;
    name.swap(pendingLoad_);
    if (!hasScene(name)) {
      log::error("Scene '" + name +
                 "' cannot be loaded: no scene of that name is registered or in resources/");
      return;
    }
    loadSceneNow(name);
  }
}

// ---- frame -------------------------------------------------------------------
void Engine::hook(FramePhase phase, std::function<void()> fn) {
  hooks_[static_cast<int>(phase)].push_back(std::move(fn));
}

void Engine::runHooks(FramePhase phase) {
  auto& list = hooks_[static_cast<int>(phase)];
  for (std::size_t i = 0; i < list.size(); ++i) list[i]();
}

template <typename V>
void Engine::scanLiveComponents(V&& visit, PassPoint p) {
  // Counts are taken on arrival and the live sizes asked again at each step, so that
  // objects and components added by a hook wait for the next frame.
  const auto visitComponents = [&] {
    SceneObject* o = p.objectAt;
    for (; p.component < p.components && p.component < o->components_.size(); ++p.component) {
      Component* c = o->components_[p.component].get();
      if (c->live_ && c->started_ && !c->destroyRequested_) visit(*c, p);
    }
    p.objectAt = nullptr;
    ++p.object;
  };
  if (p.objectAt) visitComponents();
  for (;; ++p.scene, p.sceneAt = nullptr) {
    if (!p.sceneAt) {
      if (p.scene == 0)
        p.sceneAt = persistent_.get();
      else if (p.scene - 1 < scenes_.size())
        p.sceneAt = scenes_[p.scene - 1].get();
      else
        return;
      p.object = 0;
      p.objects = p.sceneAt->objects_.size();
    }
    const auto& objects = p.sceneAt->objects_;
    while (p.object < p.objects && p.object < objects.size()) {
      SceneObject* o = objects[p.object].get();
      if (o->destroyRequested_ || o->dead_ || !o->activeInHierarchy_) {
        ++p.object;
        continue;
      }
      p.objectAt = o;
      p.component = 0;
      p.components = o->components_.size();
      visitComponents();
    }
  }
}

void Engine::rebuildLivePass() {
  livePass_.clear();
  scanLiveComponents([this](Component& c, const PassPoint& at) { livePass_.push_back({&c, at}); }, {});
  livePassChanges_ = changes_;
}

void Engine::reserveLivePass() {
  // Room for every component loaded now and some made in play (a burst, a panel's
  // parts), so that such a frame does not grow the list.
  std::size_t components = 0;
  forEachLoadedScene([&](const Scene& s) {
    for (auto& o : s.objects_) components += o->components_.size();
  });
  livePass_.reserve(components + components / 4 + 32);
}

template <typename F>
void Engine::forEachLiveComponent(F&& f) {
  // Every flag the pass reads changes with a change note, except a component's start
  // (runStartPhase marks the list stale).
  if (livePassChanges_ != changes_) rebuildLivePass();
  const std::uint64_t built = changes_;
  for (std::size_t e = 0; e < livePass_.size(); ++e) {
    const LiveEntry entry = livePass_[e];
    f(*entry.component);
    if (changes_ != built) {
      // From here on, as a scan would go: the rest of this object, then the others.
      PassPoint next = entry.at;
      ++next.component;
      scanLiveComponents([&](Component& c, const PassPoint&) { f(c); }, next);
      return;
    }
  }
}

void Engine::runStartPhase() {
  // Index loop: an onStarted may enable further components, which start now too.
  for (std::size_t i = 0; i < toStart_.size(); ++i) {
    Component* c = toStart_[i];
    if (!c->lifetime_.alive()) continue;
    c->queuedForStart_ = false;
    if (!c->live_ || c->started_ || c->destroyRequested_) continue;
    c->started_ = true;
    livePassChanges_ = 0;  // the frame passes take it from now on
    c->onStarted();
  }
  toStart_.clear();
}

void Engine::frame(double realDelta) {
  time_.advance(realDelta);
  runHooks(FramePhase::BeginFrame);
  if (jobs_) jobs_->applyFinished();
  runStartPhase();
  forEachLiveComponent([](Component& c) { c.onFrame(); });
  runRoutinePhase();
  runHooks(FramePhase::AfterFrame);
  forEachLiveComponent([](Component& c) { c.onLateFrame(); });
  runHooks(FramePhase::Render);
  flushDestroys();
  // A load asked for this frame takes (or throws away) the prepared scene itself.
  if (pendingLoad_.empty()) stepPreparedScene();
  activatePendingLoad();
  flushDestroys();
  runHooks(FramePhase::EndFrame);
}

// ---- routines and delayed calls ------------------------------------------------
RoutineId Engine::startRoutine(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  if (owner.isDestroyed() || !owner.object().activeInHierarchy()) {
    log::warning("A routine of '" + owner.object().name +
                 "' was not started: its object is inactive or destroyed");
    h.promise().state->done = true;
    h.destroy();
    return 0;
  }
  auto& p = h.promise();
  p.engine = this;
  p.owner = &owner;
  const RoutineId id = ++nextRoutineId_;
  // Registered before its first step, so that a stop from inside that step finds it.
  routines_.push_back({id, &owner, owner.lifetime().watch(), h});
  const bool alive = resumeOnce(h);  // first step runs now, up to its first wait
  for (auto& e : routines_)
    if (e.id == id && !alive) e.handle = {};
  if (!inRoutinePhase_) std::erase_if(routines_, [](auto& r) { return !r.handle; });
  return id;
}

void Engine::killRoutine(Routine::Handle h) {
  auto& p = h.promise();
  p.state->done = true;
  if (p.running) {
    p.stopRequested = true;  // destroyed by whoever resumed it, once it suspends
  } else {
    h.destroy();
  }
}

bool Engine::resumeOnce(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = Routine::WaitKind::None;
  p.condition = nullptr;
  p.running = true;
  h.resume();
  p.running = false;
  if (h.done() || p.stopRequested) {
    p.state->done = true;
    h.destroy();
    return false;
  }
  return true;
}

void Engine::stopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (r.id == id && r.handle) {
      killRoutine(r.handle);
      r.handle = {};
    }
  if (!inRoutinePhase_) std::erase_if(routines_, [](auto& r) { return !r.handle; });
}

void Engine::stopRoutines(const Component& owner) {
  for (auto& r : routines_)
    if (r.owner == &owner && r.handle) {
      killRoutine(r.handle);
      r.handle = {};
    }
  if (!inRoutinePhase_) std::erase_if(routines_, [](auto& r) { return !r.handle; });
  for (auto& c : calls_)
    if (c.owner == &owner) c.cancelled = true;
}

std::size_t Engine::runningRoutineCount() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return bool(r.handle); }));
}

bool Engine::routineReady(Routine::promise_type& p) const {
  if (time_.frameCount <= p.suspendFrame) return false;
  switch (p.wait) {
    case Routine::WaitKind::None:
    case Routine::WaitKind::Frame:
      return true;
    case Routine::WaitKind::Scaled:
      return time_.time >= p.until - 1e-9;
    case Routine::WaitKind::Real:
      return time_.unscaledTime >= p.until - 1e-9;
    case Routine::WaitKind::Condition:
      return !p.condition || p.condition();
  }
  return true;
}

void Engine::runRoutinePhase() {
  // Delayed calls (scaled time). Calls added while running wait for the next frame.
  const std::size_t nCalls = calls_.size();
  for (std::size_t i = 0; i < nCalls; ++i) {
    DelayedCall& c = calls_[i];
    if (c.cancelled) continue;
    if (c.ownerToken.expired()) {
      c.cancelled = true;
      continue;
    }
    if (time_.time + 1e-9 < c.due) continue;
    c.cancelled = true;
    auto fn = std::move(c.fn);  // the call may add calls and move the vector
    fn();
  }
  std::erase_if(calls_, [](const DelayedCall& c) { return c.cancelled; });

  inRoutinePhase_ = true;
  const std::size_t n = routines_.size();  // routines started now already ran their first step
  for (std::size_t i = 0; i < n; ++i) {
    if (!routines_[i].handle) continue;
    RoutineEntry& r = routines_[i];
    const bool ownerGone =
        r.ownerToken.expired() || r.owner->isDestroyed() || !r.owner->object().activeInHierarchy();
    if (ownerGone) {
      killRoutine(r.handle);
      r.handle = {};
      continue;
    }
    if (!routineReady(r.handle.promise())) continue;
    const RoutineId id = r.id;  // resume may start routines and move the vector
    if (!resumeOnce(r.handle))
      for (auto& e : routines_)
        if (e.id == id) e.handle = {};
  }
  inRoutinePhase_ = false;
  std::erase_if(routines_, [](auto& r) { return !r.handle; });
}

void Engine::callLater(Component& owner, std::string name, double delay, std::function<void()> fn) {
  calls_.push_back({&owner, owner.lifetime().watch(), std::move(name), time_.time + delay, std::move(fn)});
}

void Engine::cancelCalls(const Component& owner, std::string_view name) {
  for (auto& c : calls_)
    if (c.owner == &owner && c.name == name) c.cancelled = true;
}

bool Engine::hasPendingCall(const Component& owner, std::string_view name) const {
  for (auto& c : calls_)
    if (!c.cancelled && c.owner == &owner && c.name == name && !c.ownerToken.expired()) return true;
  return false;
}

}  // namespace eng
