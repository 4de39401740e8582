// Scene files (resources/scenes/<Name>.json) and object templates
// (resources/<path>.json), built into objects through the component registry.
//
// A scene file holds a list of root objects; a template file holds one object:
//
//   { "objects": [ OBJECT, ... ] }        scene
//   { "object": OBJECT }                  template
//
//   OBJECT = {
//     "id": "hearts",              unique within the file; what references name
//     "name": "Hearts", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0, 0, 0],       local, relative to the parent
//     "rotation": [0, 90, 0],      local euler degrees (Z, then X, then Y)
//     "scale": [1, 1, 1],          or one number for all three axes
//     "components": [ { "type": "Manager", "enabled": true, "fields": { "speed": 2 } } ],
//     "children": [ OBJECT, ... ]
//   }
//
// Objects nest at most SceneFiles::kMaxObjectDepth levels. Every key is optional; a missing one keeps the
// engine's default (an object without a name is called by its id, else "Object"). Field values follow
// component_registry.hpp; a reference field holds the id of another object of the same file and is bound once
// every object of the file exists; an ObjectTemplate field holds a template's resource path. Components'
// onCreated runs after all fields and references are set. A malformed part logs an
// error naming the file, object, component and field, and the rest still loads.
//
// A scene file is read and parsed once per run (per installed engine): its parsed
// description is kept and every later load of that scene (a level change, a retry)
// builds from memory. An edit to the file during a run is therefore not picked up
// until the next start; nothing in the game rewrites its scenes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/io/component_registry.hpp"

namespace eng {

// An object template read from the resource folder, ready to be built any number of times.
struct ObjectTemplate {
  std::string path;     // resource path, for error lines
  nlohmann::json root;  // the OBJECT description

  bool empty() const { return !root.is_object(); }

  // nullopt (with an error line) when nothing is there or the file is not a template.
  static std::optional<ObjectTemplate> load(std::string_view path);
  // The same without the error line: `problem` says what is wrong.
  static std::optional<ObjectTemplate> read(std::string_view path, std::string& problem);
};

// A template as a field of a component or record: its resource path (or null for
// none), loaded when the field is read (once per run while an engine with
// SceneFiles installed is running, see SceneFiles::fieldTemplate).
template <>
struct FieldKind<ObjectTemplate> {
  static void read(const nlohmann::json& value, ObjectTemplate& out, FieldReader& reader);
  static void write(const ObjectTemplate& value, nlohmann::ordered_json& out);
};

// Where a template instance goes: under a parent, or as a root of a scene
// (nullptr: the engine's active scene).
struct TemplateTarget {
  TemplateTarget() = default;
  TemplateTarget(std::nullptr_t) {}
  TemplateTarget(SceneObject* p) : parent(p) {}
  TemplateTarget(Scene* s) : scene(s) {}
  SceneObject* parent = nullptr;
  Scene* scene = nullptr;
};

class SceneFiles {
 public:
  // Objects nest at most this deep (a root is level 1): far beyond any authored
  // scene, and a bound on the builder's recursion for a malformed or hostile file.
  // The children of an object on the last level are skipped with one error line.
  static constexpr int kMaxObjectDepth = 256;

  explicit SceneFiles(const ComponentRegistry& registry) : registry_(&registry) {}

  // Hooks the engine's scene loader so that loadScene("Name") builds
  // resources/scenes/Name.json, and keeps the registry for instantiateTemplate
  // calls without one. The registry must outlive the engine.
  static void install(Engine& engine, const ComponentRegistry& registry);

  // Builds the objects of a scene file into `scene`. `label` opens error lines
  // (`scene "GamePlay"`). Returns the number of problems logged.
  static int buildScene(Engine& engine, const ComponentRegistry& registry, const nlohmann::json& file,
                        Scene& scene, const std::string& label);

  const ComponentRegistry& registry() const { return *registry_; }

  // The parsed file of scene `name`, read on its first call and kept; nullptr when
  // there is no such file or it is not valid JSON (logged, and tried again next time).
  std::shared_ptr<const nlohmann::json> sceneDescription(const std::string& name);
  // A kept description exists for `name` (no file is looked at).
  bool hasSceneDescription(const std::string& name) const { return scenes_.contains(name); }
  // Scene files read and parsed so far.
  int scenesParsed() const { return scenesParsed_; }
  // The template at `path` as a template field reads it: read on its first call and
  // kept, so a scene built again reads no template file either. nullopt (with
  // `problem`, and not kept) when it cannot be read.
  std::optional<ObjectTemplate> fieldTemplate(const std::string& path, std::string& problem);

 private:
  const ComponentRegistry* registry_;
  std::map<std::string, ObjectTemplate, std::less<>> templates_;
  std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> scenes_;
  int scenesParsed_ = 0;
};

// Builds a template; returns its root, or nullptr (with an error line) when the
// path holds no template.
SceneObject* instantiateTemplate(Engine& engine, const ComponentRegistry& registry, std::string_view path,
                                 TemplateTarget target = {});
SceneObject* instantiateTemplate(Engine& engine, const ComponentRegistry& registry,
                                 const ObjectTemplate& objectTemplate, TemplateTarget target = {});
// With the registry given to SceneFiles::install (nullptr and an error line without one).
SceneObject* instantiateTemplate(Engine& engine, std::string_view path, TemplateTarget target = {});
SceneObject* instantiateTemplate(Engine& engine, const ObjectTemplate& objectTemplate,
                                 TemplateTarget target = {});

}  // namespace eng
