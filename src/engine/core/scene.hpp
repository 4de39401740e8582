// Scene: a named set of scene objects, loaded and unloaded as a whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"

namespace eng {

class Scene {
 public:
  Scene(std::string name, bool persistent) : name_(std::move(name)), persistent_(persistent) {}
  const std::string& name() const { return name_; }
  // The persistent scene holds the objects that survive scene loads.
  bool isPersistent() const { return persistent_; }

  // Objects in creation order (parents before the children created after them).
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  std::vector<SceneObject*> roots() const;

 private:
  friend class Engine;
  std::string name_;
  bool persistent_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
};

}  // namespace eng
