// Component: behaviour attached to a SceneObject.
//
// Lifecycle hooks, in the order they run for one component:
//
//   hook            when                                                  times
//   onCreated()     right after it is added (for scenes and templates:    once
//                   after every object of the file exists and all fields
//                   and references are set), even on an inactive object
//   onEnabled()     each time it becomes live: enabled and its object     per enable
//                   active in the hierarchy (right after onCreated if so)
//   onStarted()     at the start of the first frame it is live, before    once
//                   its first onFrame
//   onFrame()       every frame while live, after all onStarted calls     per frame
//   onLateFrame()   every frame while live, after every onFrame, delayed  per frame
//                   call and routine step
//   onDisabled()    each time it stops being live, and before             per disable
//                   onDestroyed when it is destroyed while live
//   onDestroyed()   at the end of the frame in which destroy was asked    once
//
// Once destroy is asked, the component gets no more onStarted/onFrame/onLateFrame
// calls; its Refs stay valid until the end of the frame.
//
// Within one phase components run in creation order of their objects, then in
// the order they were added to their object. Parents are created before their
// children, so a parent's hooks run before its children's.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace eng {

class SceneObject;
class Engine;
struct Time;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
  Engine& engine() const;
  const Time& time() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and its object active in the hierarchy (and not destroyed).
  bool isLive() const { return live_; }
  // Destroyed, or waiting for destruction (itself or its object) at the end of the frame.
  bool isDestroyed() const;

  // Runs the routine from its first step now; it is stopped when this component is
  // destroyed or its object is deactivated, or by stopRoutine / stopAllRoutines.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // Calls fn once after `delaySeconds` of scaled time. The name identifies it for
  // cancelCall / hasPendingCall; several calls may share a name.
  void callLater(std::string name, double delaySeconds, std::function<void()> fn);
  void cancelCall(std::string_view name);  // cancels every pending call of that name
  bool hasPendingCall(std::string_view name) const;

  const Lifetime& lifetime() const { return lifetime_; }
  // Registered type name (set by the registry or by addComponent); for logs and files.
  const std::string& typeName() const { return typeName_; }

 protected:
  virtual void onCreated() {}
  virtual void onEnabled() {}
  virtual void onStarted() {}
  virtual void onFrame() {}
  virtual void onLateFrame() {}
  virtual void onDisabled() {}
  virtual void onDestroyed() {}

 private:
  friend class SceneObject;
  friend class Engine;
  friend class ComponentRegistry;  // sets typeName_ for components built from files
  void refreshLive();

  SceneObject* object_ = nullptr;
  Lifetime lifetime_;
  std::string typeName_;
  bool enabled_ = true;
  bool live_ = false;
  bool created_ = false;
  bool started_ = false;
  bool queuedForStart_ = false;
  bool destroyRequested_ = false;
};

}  // namespace eng
