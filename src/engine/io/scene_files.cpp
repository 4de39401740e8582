// Building scene files and object templates into scene objects.
#include "engine/io/scene_files.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/asset_overrides.hpp"
#include "engine/io/resources.hpp"

namespace eng {
namespace {

// Builds scene objects from parsed JSON, both whole scenes and single templates. FileBuilder keeps
// a stack of descriptions still to build: each object made pushes its children, and references
// gathered on the way are bound by finish() once the objects exist. SlicedSceneBuild feeds it the
// roots one at a time and can pause in between; buildScene() runs that without a time limit, while
// templates use the builder directly. SceneFiles keeps parsed scenes and field templates for
// reuse, and install() connects it all to the engine's scene loading.
std::string inQuotes(std::string_view s) {
  // Appended piecewise: g++ 12 warns falsely (-Wrestrict) on "x" + string + "x".
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  out += s;
  out += '"';
  return out;
}

// Where an object description sits in its file, for error lines; the text is
// made only when a line needs it.
struct DescriptionPlace {
  enum class Kind { Template, Root, Child } kind = Kind::Template;
  // Position in the "objects" or "children" array, counted from 0.
  std::size_t index = 0;
  // A view, not a copy: the name must outlive the queue entry that holds it.
  std::string_view parent;  // a child's parent's name

  std::string text() const {
    switch (kind) {
      case Kind::Template:
        return "object";
      case Kind::Root:
        return "objects[" + std::to_string(index) + "]";
      case Kind::Child:
        return "object " + inQuotes(parent) + " children[" + std::to_string(index) + "]";
    }
    return {};
  }
};

// Builds the objects of one file; references are bound in finish().
class FileBuilder {
 public:
  FileBuilder(Engine& engine, const ComponentRegistry& registry, std::string label)
      : engine_(engine), registry_(registry), label_(std::move(label)) {}

  // An object description still to build, with where it goes.
  struct Pending {
    // Points into the parsed file, which must stay alive and unchanged until the queue is empty.
    const nlohmann::json* desc;
    // Used only without a parent. Children are queued with null here and take their parent's
    // scene.
    Scene* scene;
    SceneObject* parent;
    DescriptionPlace where;
    int depth;
  };

  // Builds an object and everything below it. `depth` is the object's level, 1 for
  // a root; nesting stops at kMaxObjectDepth.
  SceneObject* build(const nlohmann::json& desc, Scene* scene, SceneObject* parent, DescriptionPlace where,
                     int depth = 1) {
    // The root skips the queue because the caller needs its pointer. If the description is no
    // object, this is null and has queued nothing.
    SceneObject* root = buildOne({&desc, scene, parent, where, depth});
    while (buildNext()) {
    }
    return root;
  }

  // Queues an object (and so everything below it) for buildNext.
  void queue(Pending p) { pending_.push_back(p); }
  // Builds the next queued object, its children queued first in line, so objects are
  // made in the order a depth-first walk of the file meets them. False when none is left.
  bool buildNext() {
    if (pending_.empty()) return false;
    // Copied before the pop, because buildOne() pushes children onto the same vector and could
    // move its storage.
    const Pending p = pending_.back();
    pending_.pop_back();
    buildOne(p);
    return true;
  }

 private:
  SceneObject* buildOne(const Pending& at) {
    const nlohmann::json& desc = *at.desc;
    const DescriptionPlace& where = at.where;
    SceneObject* parent = at.parent;
    Scene* scene = at.scene;
    if (!desc.is_object()) {
      problem(label_ + ": " + where.text() + ": expected an object description");
      return nullptr;
    }
    // Unnamed objects are called by their id, so error lines can still point at them.
    std::string name = "Object";
    // Only a string id serves as a name; an object with a numeric id and no name is called
    // "Object".
    if (const auto id = desc.find("id"); id != desc.end() && id->is_string()) name = id->get<std::string>();
    const auto nameKey = desc.find("name");
    const bool badName = nameKey != desc.end() && !nameKey->is_string();
    // A valid name wins over the id. A bad one is reported under the id or "Object", and the
    // object is still built.
    if (nameKey != desc.end() && !badName) name = nameKey->get<std::string>();
    const std::string context = label_ + ": object " + inQuotes(name);
    if (badName) problem(context + " field \"name\": expected a string");
    SceneObject* o = engine_.createObject(name, parent ? parent->scene() : scene);
    if (parent) o->setParent(parent, false);

    // The readers of one file share refs_, so a field may refer to an object that is built later.
    FieldReader reader(registry_, context, &refs_);
    reader.checkKeys(
        desc,
        {"id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
        "an object description");
    readId(desc, o, reader);
    readProperties(desc, *o, reader);
    if (const auto it = desc.find("components"); it != desc.end()) {
      if (!it->is_array()) {
        FieldReader::Segment s(reader, "components");
        reader.fail("expected an array");
      } else {
        for (std::size_t i = 0; i < it->size(); ++i) addComponent((*it)[i], *o, context, i);
      }
    }
    // Covers the reader's errors up to here; each component adds the count of its own reader in
    // addComponent().
    errors_ += reader.errors();
    if (const auto it = desc.find("children"); it != desc.end()) {
      if (!it->is_array()) {
        // Goes through problem() rather than the reader, whose count has already been added above.
        problem(context + " field \"children\": expected an array");
      } else if (!it->empty() && at.depth >= SceneFiles::kMaxObjectDepth) {
        // The object at the deepest level is itself kept and only its children are dropped. An
        // empty array at that level is no error.
        problem(context + " field \"children\": nested deeper than " +
                std::to_string(SceneFiles::kMaxObjectDepth) + " levels; its children are skipped");
      } else {
        // Last child first: the first is taken next. The place names the parent
        // through the object's own name, which outlives the queue.
        for (std::size_t i = it->size(); i-- > 0;)
          queue({&(*it)[i], nullptr, o, {DescriptionPlace::Kind::Child, i, o->name}, at.depth + 1});
      }
    }
    return o;
  }

 public:
  // Binds references; returns the number of problems of the whole file.
  int finish() { return errors_ + refs_.resolve(); }

  void problem(const std::string& line) {
    log::error(line);
    ++errors_;
  }

 private:
  void readId(const nlohmann::json& desc, SceneObject* o, FieldReader& reader) {
    const auto it = desc.find("id");
    if (it == desc.end()) return;
    FieldReader::Segment s(reader, "id");
    std::string id;
    // Integers become text, so the ids 7 and "7" are the same id and clash within one file.
    if (it->is_string())
      id = it->get<std::string>();
    else if (it->is_number_integer())
      id = std::to_string(it->get<std::int64_t>());
    else
      return reader.fail("expected a string");
    if (!refs_.add(id, o))
      reader.fail("id " + inQuotes(id) + " is already used by another object of this file");
  }

  void readProperties(const nlohmann::json& desc, SceneObject& o, FieldReader& reader) {
    // An absent key never reaches fn, so the object keeps its default for it.
    auto with = [&](const char* key, auto&& fn) {
      if (const auto it = desc.find(key); it != desc.end()) {
        FieldReader::Segment s(reader, key);
        fn(*it);
      }
    };
    with("tag", [&](const nlohmann::json& v) { reader.read(v, o.tag); });
    with("layer", [&](const nlohmann::json& v) {
      int layer = o.layer;
      // A changed error count is how a failed read shows. The same before-and-after test guards
      // the values below, so a bad one is reported and the object keeps what it had.
      const int before = reader.errors();
      reader.read(v, layer);
      if (reader.errors() != before) return;
      // Both ends are allowed: 31 passes, 32 is refused, and the old layer stays.
      if (layer < 0 || layer > 31) return reader.fail("expected a layer from 0 to 31");
      o.layer = layer;
    });
    with("position", [&](const nlohmann::json& v) { reader.read(v, o.transform().localPosition); });
    with("rotation", [&](const nlohmann::json& v) {
      // The file holds angles and the object a quaternion, so the value is read aside and
      // converted only when it was good.
      glm::vec3 euler(0.0f);
      const int before = reader.errors();
      reader.read(v, euler);
      if (reader.errors() == before) o.transform().localRotation = quatFromEuler(euler);
    });
    with("scale", [&](const nlohmann::json& v) {
      // One number scales the three axes alike: 2 gives (2, 2, 2). Anything else is read as a
      // vector.
      if (v.is_number()) {
        // Through the float kind: a number past a float's range is refused, not cast.
        float s = 1.0f;
        const int before = reader.errors();
        reader.read(v, s);
        if (reader.errors() == before) o.transform().localScale = glm::vec3(s);
      } else
        reader.read(v, o.transform().localScale);
    });
    // Runs before the components are added, so they are attached to an object that already has the
    // file's active state.
    with("active", [&](const nlohmann::json& v) {
      bool active = true;
      const int before = reader.errors();
      reader.read(v, active);
      if (reader.errors() == before) o.setActive(active);
    });
  }

  void addComponent(const nlohmann::json& desc, SceneObject& o, const std::string& objectContext,
                    std::size_t index) {
    // The order matters: indexing a const JSON object by a key it lacks is undefined, so the key
    // is checked first.
    if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
      return problem(objectContext + " components[" + std::to_string(index) +
                     "]: expected an object with a \"type\" string");
    const std::string type = desc["type"].get<std::string>();
    const TypeDescription* d = registry_.find(type);
    // A type that is registered but has no make function cannot be created either, so it is
    // refused before create().
    if (!d || !d->make)
      return problem(objectContext + ": unknown component type " + inQuotes(type) +
                     " (not registered with the component registry); component skipped");
    // The component is filled through made.typed while made.component still owns it; both belong
    // to the same new object.
    TypeDescription::Made made = registry_.create(type);
    FieldReader reader(registry_, objectContext + " component " + inQuotes(type), &refs_);
    reader.checkKeys(desc, {"type", "enabled", "fields"}, "a component description");
    // Without an override the fields are read straight from the file, with no copy.
    if (const auto it = desc.find("fields"); it != desc.end() && !AssetOverrides::all().contains(type)) {
      reader.readFields(*d, made.typed, *it);
    } else if (AssetOverrides::all().contains(type)) {
      // `--set Type.Field=VALUE` reaches the authored fields of a component type
      // too, e.g. OVL_SplashScreen.WaitTime=0 for start-up measurements.
      nlohmann::json fields = it != desc.end() ? *it : nlohmann::json::object();
      // Changes a copy, because the parsed file may be kept for later builds. A component without
      // "fields" starts from an empty object, so an override still reaches it.
      AssetOverrides::applyTo(type, fields);
      reader.readFields(*d, made.typed, fields);
    }
    if (const auto it = desc.find("enabled"); it != desc.end()) {
      FieldReader::Segment s(reader, "enabled");
      bool enabled = true;
      const int before = reader.errors();
      reader.read(*it, enabled);
      if (reader.errors() == before) made.component->setEnabled(enabled);
    }
    errors_ += reader.errors();
    // Comes last, so the object receives a component with its fields and enabled state already
    // set. Do not use made after the move.
    o.attach(std::move(made.component));
  }

  Engine& engine_;
  const ComponentRegistry& registry_;
  std::string label_;
  // One table per builder: two files, or two instances of one template, may use the same ids
  // without a clash.
  ReferenceTable refs_;
  int errors_ = 0;
  // A stack: the next one to build is at the back.
  std::vector<Pending> pending_;
};

// A scene file built a slice at a time (Engine::prepareScene): the roots in file
// order, each object as the whole build would make it, references bound at the end.
class SlicedSceneBuild : public SceneBuildJob {
 public:
  // `keep`, when given, owns `file` (a prepared scene outlives its caller's copy).
  SlicedSceneBuild(Engine& engine, const ComponentRegistry& registry, const nlohmann::json& file,
                   Scene& scene, const std::string& label, std::shared_ptr<const nlohmann::json> keep = {})
      : keep_(std::move(keep)), scene_(scene), builder_(engine, registry, label) {
    if (!file.is_object() || !file.contains("objects") || !file["objects"].is_array()) {
      // Reported through the builder, so finish() counts it and ok() stays false even though there
      // is nothing to build.
      builder_.problem(label + ": expected {\"objects\": [...]}");
      roots_ = nullptr;
    } else {
      roots_ = &file["objects"];
    }
  }

  bool step(std::chrono::steady_clock::time_point until) override {
    // Keeps a call after the end from binding the references and counting their problems again.
    if (done_) return true;
    // The clock is read after the work, so even a deadline already past makes progress: each pass
    // builds one object or queues one root. Two roots without children then take five calls:
    // queue, build, queue, build, finish.
    do {
      if (!builder_.buildNext()) {
        // Reached only with an empty queue, so one root and everything below it are complete
        // before the next root starts.
        if (!roots_ || next_ >= roots_->size()) {
          // References are bound in one go here, however little time the slice has left.
          problems_ = builder_.finish();
          done_ = true;
          return true;
        }
        builder_.queue({&(*roots_)[next_], &scene_, nullptr, {DescriptionPlace::Kind::Root, next_, {}}, 1});
        ++next_;
      }
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }

  // Also false while the build is still running.
  bool ok() const override { return done_ && problems_ == 0; }
  int problems() const { return problems_; }

 private:
  // Empty when buildScene() runs the build, since its caller holds the file for the whole call.
  // Declared before the builder, so it is released after it.
  std::shared_ptr<const nlohmann::json> keep_;  // kept alive while the build reads it
  Scene& scene_;
  FileBuilder builder_;
  // Null when the file has the wrong shape; the first step then finishes at once.
  const nlohmann::json* roots_ = nullptr;
  std::size_t next_ = 0;
  bool done_ = false;
  int problems_ = 0;
};

bool sceneFileExists(const std::string& name) {
  // Checks the bare name first: a bad one gives false without the error line find() would log, and
  // "/x" is caught, which would pass as "scenes//x".
  return Resources::isSafePath(name) && Resources::find("scenes/" + name, {".json"}).has_value();
}

}  // namespace

// ---- templates ------------------------------------------------------------------
std::optional<ObjectTemplate> ObjectTemplate::read(std::string_view path, std::string& problem) {
  auto file = Resources::json(path);  // logs malformed JSON and refused paths itself
  if (!file) {
    // json() gives the same empty result for different causes, so the path is examined again to
    // choose the words. They continue a sentence the caller starts with the template's name.
    if (!Resources::isSafePath(path))
      problem = "the path is refused";
    else if (!Resources::find(path, {".json"}))
      problem = "not found: no file " + (Resources::root() / (std::string(path) + ".json")).string();
    else
      problem = "its file is not valid JSON";
    return std::nullopt;
  }
  if (!file->is_object() || !file->contains("object") || !(*file)["object"].is_object()) {
    problem = "is not an object template: expected {\"object\": {...}}";
    return std::nullopt;
  }
  return ObjectTemplate{std::string(path), std::move((*file)["object"])};
}

std::optional<ObjectTemplate> ObjectTemplate::load(std::string_view path) {
  std::string problem;
  auto t = read(path, problem);
  if (!t) log::error("Template " + inQuotes(path) + " " + problem);
  return t;
}

SceneObject* instantiateTemplate(Engine& engine, const ComponentRegistry& registry,
                                 const ObjectTemplate& objectTemplate, TemplateTarget target) {
  if (objectTemplate.empty()) {
    log::error("An empty object template cannot be built: set it to a template path first");
    return nullptr;
  }
  SceneObject* root = nullptr;
  {
    // Opened before the builder and closed by the end of this scope, so the hooks it holds back
    // run after the references are bound and before the root is checked below.
    Engine::CreationBatch batch(engine);
    FileBuilder builder(engine, registry, "template " + inQuotes(objectTemplate.path));
    // The empty place is of the Template kind, so error lines say "object" without an index.
    root = builder.build(objectTemplate.root, target.scene, target.parent, {});
    // The count is dropped on purpose: problems are logged by now, and a template with a faulty
    // field still yields its object.
    builder.finish();
  }
  // The batch closed above: a hook may already have destroyed the root.
  return root && !root->isDestroyed() ? root : nullptr;
}

SceneObject* instantiateTemplate(Engine& engine, const ComponentRegistry& registry, std::string_view path,
                                 TemplateTarget target) {
  // Reads the file on each call; only templates named in fields go through the cache in
  // fieldTemplate().
  auto t = ObjectTemplate::load(path);
  if (!t) return nullptr;
  return instantiateTemplate(engine, registry, *t, target);
}

SceneObject* instantiateTemplate(Engine& engine, const ObjectTemplate& objectTemplate,
                                 TemplateTarget target) {
  auto* files = engine.service<SceneFiles>();
  if (!files) {
    log::error("Template " + inQuotes(objectTemplate.path) +
               " cannot be built: no component registry installed (SceneFiles::install)");
    return nullptr;
  }
  return instantiateTemplate(engine, files->registry(), objectTemplate, target);
}

SceneObject* instantiateTemplate(Engine& engine, std::string_view path, TemplateTarget target) {
  auto* files = engine.service<SceneFiles>();
  if (!files) {
    log::error("Template " + inQuotes(path) +
               " cannot be built: no component registry installed (SceneFiles::install)");
    return nullptr;
  }
  return instantiateTemplate(engine, files->registry(), path, target);
}

// Changes out only for null, which clears it, or after a successful load; a failure leaves the
// previous template in place.
void FieldKind<ObjectTemplate>::read(const nlohmann::json& value, ObjectTemplate& out, FieldReader& reader) {
  if (value.is_null()) {
    out = {};
    return;
  }
  if (!value.is_string()) return reader.fail("expected the resource path of an object template, or null");
  std::string problem;
  Engine* engine = Engine::current();
  // With an engine and its SceneFiles the kept copy is used; otherwise the file is read directly.
  // Both ways fill problem on failure.
  SceneFiles* files = engine ? engine->service<SceneFiles>() : nullptr;
  if (auto t = files ? files->fieldTemplate(value.get<std::string>(), problem)
                     : ObjectTemplate::read(value.get<std::string>(), problem))
    out = std::move(*t);
  else
    reader.fail("template " + inQuotes(value.get<std::string>()) + " " + problem);
}

void FieldKind<ObjectTemplate>::write(const ObjectTemplate& value, nlohmann::ordered_json& out) {
  // Only the path is stored, not the object description. An empty template becomes null, which
  // read() turns back into an empty one.
  out = value.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(value.path);
}

// ---- scenes ---------------------------------------------------------------------
int SceneFiles::buildScene(Engine& engine, const ComponentRegistry& registry, const nlohmann::json& file,
                           Scene& scene, const std::string& label) {
  // Declared before the build, so it closes after the build object is gone and the references are
  // bound.
  Engine::CreationBatch batch(engine);
  // The whole file at once: the sliced build with no end to its slice.
  SlicedSceneBuild build(engine, registry, file, scene, label);
  // The clock never reaches this limit, so the first call already runs to the end.
  while (!build.step(std::chrono::steady_clock::time_point::max())) {
  }
  return build.problems();
}

std::shared_ptr<const nlohmann::json> SceneFiles::sceneDescription(const std::string& name) {
  // A kept scene is returned without touching the disk, so edits to its file go unnoticed while it
  // is kept.
  if (const auto it = scenes_.find(name); it != scenes_.end()) return it->second;
  if (!sceneFileExists(name)) return nullptr;
  auto file = Resources::json("scenes/" + name);
  if (!file) return nullptr;  // malformed: already logged with the file name
  ++scenesParsed_;
  auto kept = std::make_shared<const nlohmann::json>(std::move(*file));
  // The cache and the callers share one const copy, so a build in progress keeps its text whatever
  // happens to the entry.
  scenes_.emplace(name, kept);
  return kept;
}

std::optional<ObjectTemplate> SceneFiles::fieldTemplate(const std::string& path, std::string& problem) {
  if (const auto it = templates_.find(path); it != templates_.end()) return it->second;
  auto t = ObjectTemplate::read(path, problem);
  // Failures are not remembered: a file that is added or repaired later is found on the next try.
  if (t) templates_.emplace(path, *t);
  return t;
}

void SceneFiles::install(Engine& engine, const ComponentRegistry& registry) {
  // A second install only swaps the registry and keeps the parsed files. The registry is held by
  // address here and in the callbacks, so it must outlive them.
  if (auto* installed = engine.service<SceneFiles>())
    installed->registry_ = &registry;
  else
    engine.setService(std::make_unique<SceneFiles>(registry));
  engine.setSceneLoader(
      [&registry](Engine& e, const std::string& name, Scene& scene) {
        auto* files = e.service<SceneFiles>();
        const auto file = files ? files->sceneDescription(name) : nullptr;
        if (!file) return false;
        // False on any problem, even though the objects that could be built are then already in
        // the scene.
        return buildScene(e, registry, *file, scene, "scene " + inQuotes(name)) == 0;
      },
      [&engine](const std::string& name) {
        const auto* files = engine.service<SceneFiles>();
        // A scene already parsed counts as existing even if its file has since gone.
        return (files && files->hasSceneDescription(name)) || sceneFileExists(name);
      },
      [&registry](Engine& e, const std::string& name, Scene& scene) -> std::unique_ptr<SceneBuildJob> {
        auto* files = e.service<SceneFiles>();
        auto file = files ? files->sceneDescription(name) : nullptr;
        if (!file) return nullptr;
        // Taken before file is moved from. The move hands over ownership only; the JSON stays at
        // the same address, so the reference remains valid.
        const nlohmann::json& text = *file;
        return std::make_unique<SlicedSceneBuild>(e, registry, text, scene, "scene " + inQuotes(name),
                                                  std::move(file));
      });
}

}  // namespace eng
