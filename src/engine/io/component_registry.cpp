// Component registry, field reader and per-file reference table.
#include "engine/io/component_registry.hpp"

#include "engine/core/log.hpp"

namespace eng {

// ---- ReferenceTable ----------------------------------------------------------------
bool ReferenceTable::add(const std::string& id, SceneObject* object) {
  // emplace leaves an existing entry alone, and its bool tells whether the id was new.
  return objects_.emplace(id, object).second;
}

SceneObject* ReferenceTable::object(const std::string& id) const {
  const auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second;
}

void ReferenceTable::defer(std::string id, std::string label, std::function<std::string(SceneObject&)> bind) {
  pending_.push_back({std::move(id), std::move(label), std::move(bind)});
}

// Call this once the file's objects have been added: an id still absent from objects_ counts as a
// failure and its reference stays unbound.
int ReferenceTable::resolve() {
  int failed = 0;
  std::vector<Pending> pending;
  // Emptying pending_ first means a bind that defers another reference cannot disturb this loop,
  // and a second resolve() does not repeat the same ones.
  pending.swap(pending_);
  for (auto& p : pending) {
    SceneObject* o = object(p.id);
    std::string problem = o ? p.bind(*o) : "no object with id \"" + p.id + "\" in this file";
    if (problem.empty()) continue;
    log::error(p.label + ": " + problem);
    ++failed;
  }
  return failed;
}

// ---- FieldReader -------------------------------------------------------------------
FieldReader::FieldReader(const ComponentRegistry& registry, std::string context, ReferenceTable* references)
    : registry_(registry), context_(std::move(context)), references_(references) {}

// Remembers the path length from before the name is added, and the destructor cuts back to it.
// Segments must therefore end in reverse order of creation. Nested ones for "levels", 2 and
// "objectType" build levels[2].objectType.
FieldReader::Segment::Segment(FieldReader& reader, std::string_view name)
    : reader_(reader), size_(reader.path_.size()) {
  if (!reader_.path_.empty()) reader_.path_ += '.';
  reader_.path_ += name;
}

FieldReader::Segment::Segment(FieldReader& reader, std::size_t index)
    : reader_(reader), size_(reader.path_.size()) {
  reader_.path_ += '[' + std::to_string(index) + ']';
}

std::string FieldReader::label() const {
  if (path_.empty()) return context_;
  return context_ + " field \"" + path_ + "\"";
}

// Counts the problem whatever the log level, so a reader set to warnings still makes readRecord
// and readDescribed return false.
void FieldReader::fail(std::string_view problem) {
  ++errors_;
  log::write(level_, label() + ": " + std::string(problem));
}

const TypeDescription* FieldReader::describe(std::type_index type) const { return registry_.find(type); }

std::string FieldReader::typeLabel(std::type_index type) const {
  const TypeDescription* d = registry_.find(type);
  return d ? d->name : std::string(type.name());
}

void FieldReader::readFields(const TypeDescription& type, void* out, const nlohmann::json& object) {
  if (!object.is_object()) {
    fail("expected an object (" + type.name + ")");
    return;
  }
  // Driven by the description, not by the JSON: fields are read in registered order, and one with
  // no key is left untouched in `out`.
  for (const auto& f : type.fields) {
    const auto it = object.find(f.name);
    if (it == object.end()) continue;
    // Has to live through the read below, so that failures inside it carry this field's path.
    Segment s(*this, f.name);
    f.read(out, *it, *this);
  }
  if (!reportUnknown_) return;
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const auto& f : type.fields) known = known || f.name == key;
    if (known) continue;
    Segment s(*this, key);
    // Goes through fail and so raises the error count: with reporting on, a misspelt key makes
    // AssetOverrides::check return false.
    fail("unknown key: " + type.name + " has no such field, so it is ignored");
  }
}

void FieldReader::checkKeys(const nlohmann::json& object, std::initializer_list<std::string_view> known,
                            std::string_view owner) {
  // A value that is not an object is passed over without a message.
  if (!reportUnknown_ || !object.is_object()) return;
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (std::string_view k : known) found = found || k == key;
    if (found) continue;
    Segment s(*this, key);
    fail("unknown key: " + std::string(owner) + " has no such key, so it is ignored");
  }
}

namespace field_detail {
std::string enumChoices(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out;
}
}  // namespace field_detail

// ---- ComponentRegistry -------------------------------------------------------------
TypeDescription& ComponentRegistry::describe(std::string name, std::type_index type) {
  // One name per type and one type per name: a new registration replaces both.
  if (auto old = byType_.find(type); old != byType_.end()) {
    // byName_ owns the description and byType_ only points at it, so both entries must go. After
    // this erase the pointer in `old` dangles; the next line uses just the iterator.
    byName_.erase(old->second->name);
    byType_.erase(old);
  }
  if (auto old = byName_.find(name); old != byName_.end()) {
    // The type entry goes first because its key is read from the description that the next line
    // destroys.
    byType_.erase(old->second->type);
    byName_.erase(old);
  }
  auto d = std::make_unique<TypeDescription>(TypeDescription{name, type, {}, {}, {}});
  TypeDescription& ref = *d;
  // Moving the unique_ptr leaves the description where it is, so `ref` and the pointer in byType_
  // stay good as the maps grow. Registering the same name or type again destroys it, along with
  // the target of any pointer find() returned earlier.
  byName_[std::move(name)] = std::move(d);
  byType_[type] = &ref;
  return ref;
}

const TypeDescription* ComponentRegistry::find(std::string_view name) const {
  // The map's std::less<> comparator lets a string_view be looked up without building a
  // std::string.
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeDescription* ComponentRegistry::find(std::type_index type) const {
  const auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

TypeDescription::Made ComponentRegistry::create(std::string_view name) const {
  const TypeDescription* d = find(name);
  // Record types have no make function, so they give an empty Made just as unknown names do.
  if (!d || !d->make) return {};
  TypeDescription::Made made = d->make();
  made.component->typeName_ = d->name;
  return made;
}

nlohmann::ordered_json ComponentRegistry::writeFields(const TypeDescription& type, const void* object) const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& f : type.fields) {
    nlohmann::ordered_json value;
    // A false from write drops the key altogether, as for references. An empty optional returns
    // true and is written as null.
    if (f.write && f.write(object, value, *this)) out[f.name] = std::move(value);
  }
  return out;
}

ComponentRegistry& ComponentRegistry::global() {
  // Built on the first call, so code that registers types during static initialisation finds it
  // ready.
  static ComponentRegistry registry;
  return registry;
}

}  // namespace eng
