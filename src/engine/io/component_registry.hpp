// Component registry: the component and record types that scene files, object
// templates, settings assets, the save file and backend replies name, each with a
// description of its fields. One rule set reads and writes all of them.
//
//   registry.add<Spinner>("Spinner").field("speed", &Spinner::speed).field("target", &Spinner::target);
//   registry.record<Level>("Level").field("objectType", &Level::objectType);
//   (or, for a record read outside scenes, an eng::RecordFields<Level> description: record_fields.hpp)
//
//   field kind (a FieldKind<> each)  JSON
//   bool                            true / false (also 0 / 1)
//   integers                        whole numbers (3.0 accepted), range-checked
//   float, double                   numbers
//   std::string                     strings
//   std::optional<K>                null (absent) or a K
//   enumerations                    the enumerator's name (EnumNames<E>) or its integer value
//   glm::vec2 / vec3 / vec4         [x, y, ...] or {"x": .., "y": ..}
//   std::vector<K>                  arrays of any supported kind
//   records (the primary FieldKind) objects, fields from RecordFields<R> or record<R>()
//   Ref<SceneObject>, Ref<C>        an object id of the same file (or null); for a
//                                   component type C, the first C on that object
//   your own FieldKind<K>           whatever its read() accepts (textures, meshes, clips ...)
//
// Missing keys keep the value the type's constructor gave. Unknown keys are left
// out; they are reported only while FieldReader::UnknownKeys is on (the validate
// commands, where a person edits the file). Writing gives the same JSON forms back,
// members in field order (references are left out).
// A malformed value logs one line naming the context and the field path
// (`... field "levels[2].objectType": expected a string`), keeps the default, and
// reading goes on with the next field.
//
// Sections: FieldKind (extension point) | ReferenceTable | TypeDescription |
// FieldReader | FieldsBuilder | ComponentRegistry | built-in field kinds | references | writing
#pragma once

#include <cassert>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/component.hpp"
#include "engine/core/enum_names.hpp"
#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/record_fields.hpp"

namespace eng {

class ComponentRegistry;
class FieldReader;

// The one extension point for field kinds; every built-in kind below is a
// specialisation of it too:
//   template <> struct eng::FieldKind<Color> {
//     static void read(const nlohmann::json& value, Color& out, eng::FieldReader& reader);
//     static void write(const Color& value, nlohmann::ordered_json& out);  // optional
//   };
// read() reports problems with reader.fail("expected ..."). Without write() the
// field is left out when a record is written. The primary template is the record
// kind: a class described by RecordFields<T> or registered with the registry.
template <typename T>
struct FieldKind {
  static void read(const nlohmann::json& value, T& out, FieldReader& reader);
  static bool write(const T& value, nlohmann::ordered_json& out, const ComponentRegistry& registry);
};

// The objects of one file by id, and the references waiting for all of them to exist.
class ReferenceTable {
 public:
  // False when the id is already taken (the first object keeps it).
  bool add(const std::string& id, SceneObject* object);
  SceneObject* object(const std::string& id) const;
  // Binds every waiting reference; returns the number that failed (each logged).
  int resolve();

  // `bind` returns an empty string on success, otherwise the problem to report.
  void defer(std::string id, std::string label, std::function<std::string(SceneObject&)> bind);

 private:
  struct Pending {
    std::string id;
    std::string label;  // context and field, for the error line
    std::function<std::string(SceneObject&)> bind;
  };
  std::map<std::string, SceneObject*> objects_;
  std::vector<Pending> pending_;
};

struct TypeDescription {
  using ReadFn = std::function<void(void* object, const nlohmann::json& value, FieldReader& reader)>;
  // Sets `out` and returns true, or returns false to leave the field out.
  using WriteFn =
      std::function<bool(const void* object, nlohmann::ordered_json& out, const ComponentRegistry& registry)>;
  struct Field {
    std::string name;
    ReadFn read;
    WriteFn write;
  };
  struct Made {
    std::unique_ptr<Component> component;
    void* typed = nullptr;  // the same object as the registered type, for the fields
  };

  std::string name;
  std::type_index type;
  std::vector<Field> fields;
  std::function<Made()> make;  // components only
  // A fresh value of the type, to check fields against (command-line overrides).
  std::function<std::shared_ptr<void>()> scratch;
};

// Writes a field value as JSON in the form read() accepts; false (nothing written)
// for kinds that have no file form outside a scene: references, and FieldKind
// specialisations without a write().
template <typename T>
bool writeValue(const T& value, nlohmann::ordered_json& out, const ComponentRegistry& registry);

// The description a RecordFields<T> specialisation gives, built once.
template <DescribedRecord T>
const TypeDescription& describedRecord();

// Reads values into fields, keeping the path of the current field for error lines.
class FieldReader {
 public:
  // `context` opens every error line, e.g. `scene "GamePlay": object "Hearts" component "Manager"`.
  // Without a reference table, reference fields are errors.
  FieldReader(const ComponentRegistry& registry, std::string context, ReferenceTable* references = nullptr);

  template <typename T>
  void read(const nlohmann::json& value, T& out) {
    FieldKind<T>::read(value, out, *this);
  }

  // Reads the described fields of a registered type from a JSON object.
  void readFields(const TypeDescription& type, void* out, const nlohmann::json& object);
  // The description of a record type: its RecordFields<T>, else its registration.
  template <typename T>
  const TypeDescription* describe() const {
    if constexpr (DescribedRecord<T>)
      return &describedRecord<T>();
    else
      return describe(std::type_index(typeid(T)));
  }

  // Logs `<context> field "<path>": <problem>` (or `<context>: <problem>` at the top).
  void fail(std::string_view problem);
  int errors() const { return errors_; }
  const std::string& path() const { return path_; }
  const ComponentRegistry& registry() const { return registry_; }
  // Problems are logged at this level (error by default; backend replies use warnings).
  void setLevel(LogLevel level) { level_ = level; }

  // While one lives, every reader reports keys that name no field (the validate
  // commands turn it on); otherwise they are skipped in silence.
  class UnknownKeys {
   public:
    UnknownKeys() : before_(reportUnknown_) { reportUnknown_ = true; }
    ~UnknownKeys() { reportUnknown_ = before_; }
    UnknownKeys(const UnknownKeys&) = delete;
    UnknownKeys& operator=(const UnknownKeys&) = delete;

   private:
    bool before_;
  };

  // Extends the field path for its lifetime: ".name" or "[index]".
  class Segment {
   public:
    Segment(FieldReader& reader, std::string_view name);
    Segment(FieldReader& reader, std::size_t index);
    ~Segment() { reader_.path_.resize(size_); }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

   private:
    FieldReader& reader_;
    std::size_t size_;
  };

  static bool reportsUnknownKeys() { return reportUnknown_; }
  // Reports (while UnknownKeys lives) each key of `object` that is not in `known`.
  void checkKeys(const nlohmann::json& object, std::initializer_list<std::string_view> known,
                 std::string_view owner);

  // For the reference kind.
  ReferenceTable* references() const { return references_; }
  std::string label() const;
  std::string typeLabel(std::type_index type) const;

 private:
  const TypeDescription* describe(std::type_index type) const;

  static inline bool reportUnknown_ = false;
  const ComponentRegistry& registry_;
  std::string context_;
  ReferenceTable* references_;
  std::string path_;
  int errors_ = 0;
  LogLevel level_ = LogLevel::Error;
};

// Lists the fields of a type, in file order.
template <typename T>
class FieldsBuilder {
 public:
  explicit FieldsBuilder(TypeDescription& d) : d_(d) {}

  // `member` may belong to a base class of T.
  template <typename C, typename M>
  requires std::is_base_of_v<C, T> FieldsBuilder& field(std::string name, M C::*member) {
    d_.fields.push_back(
        {std::move(name),
         [member](void* obj, const nlohmann::json& v, FieldReader& r) {
           r.read(v, static_cast<T*>(obj)->*member);
         },
         [member](const void* obj, nlohmann::ordered_json& out, const ComponentRegistry& reg) {
           return writeValue(static_cast<const T*>(obj)->*member, out, reg);
         }});
    return *this;
  }
  // Takes over the fields already described for the registered base type B.
  template <typename B>
  requires std::is_base_of_v<B, T> FieldsBuilder& fieldsOf(const ComponentRegistry& registry);

 private:
  TypeDescription& d_;
};

class ComponentRegistry {
 public:
  template <typename T>
  using Builder = FieldsBuilder<T>;

  // A component type, created by name from files. Registering a name again replaces it.
  template <typename T>
  requires std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> Builder<T> add(
      std::string name) {
    TypeDescription& d = describe(std::move(name), std::type_index(typeid(T)));
    d.scratch = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    d.make = [] {
      auto c = std::make_unique<T>();
      void* typed = c.get();
      return TypeDescription::Made{std::move(c), typed};
    };
    return Builder<T>(d);
  }
  // A plain record type described here rather than by a RecordFields<T>.
  template <typename T>
  requires std::is_default_constructible_v<T> Builder<T> record(std::string name) {
    TypeDescription& d = describe(std::move(name), std::type_index(typeid(T)));
    d.scratch = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    return Builder<T>(d);
  }
  // Makes a record that describes itself (RecordFields) findable by its name too,
  // e.g. a settings asset that `--set Asset.Field=VALUE` may name.
  template <DescribedRecord T>
  void adopt() {
    const TypeDescription& own = describedRecord<T>();
    TypeDescription& d = describe(own.name, own.type);
    d.fields = own.fields;
    d.scratch = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
  }

  const TypeDescription* find(std::string_view name) const;
  const TypeDescription* find(std::type_index type) const;

  // A new component of the registered type `name`, with its type name set; an empty
  // Made when the name is unknown or is a record type.
  TypeDescription::Made create(std::string_view name) const;

  // Reads a record from JSON; false when anything was malformed (each problem
  // logged after `context`, e.g. `asset "Quorlin/Ovalon/OVLSettings"`).
  template <typename T>
  bool readRecord(const nlohmann::json& value, T& out, std::string context) const {
    FieldReader reader(*this, std::move(context));
    reader.read(value, out);
    return reader.errors() == 0;
  }

  // The JSON form of a record (what readRecord reads back), members in field
  // order; fields without a file form are left out.
  template <typename T>
  nlohmann::ordered_json writeRecord(const T& value) const {
    nlohmann::ordered_json out;
    writeValue(value, out, *this);
    return out;
  }
  // Writes the described fields of a type as a JSON object.
  nlohmann::ordered_json writeFields(const TypeDescription& type, const void* object) const;

  // The registry the game's modules register into.
  static ComponentRegistry& global();

 private:
  TypeDescription& describe(std::string name, std::type_index type);

  std::map<std::string, std::unique_ptr<TypeDescription>, std::less<>> byName_;
  std::map<std::type_index, TypeDescription*> byType_;
};

template <typename T>
template <typename B>
requires std::is_base_of_v<B, T> FieldsBuilder<T>
&FieldsBuilder<T>::fieldsOf(const ComponentRegistry& registry) {
  const TypeDescription* base = nullptr;
  if constexpr (DescribedRecord<B>)
    base = &describedRecord<B>();
  else
    base = registry.find(std::type_index(typeid(B)));
  assert(base && "register the base type first");
  if (!base) return *this;
  for (const auto& f : base->fields)
    d_.fields.push_back(
        {f.name,
         [read = f.read](void* obj, const nlohmann::json& v, FieldReader& r) {
           read(static_cast<B*>(static_cast<T*>(obj)), v, r);
         },
         [write = f.write](const void* obj, nlohmann::ordered_json& out, const ComponentRegistry& reg) {
           return write(static_cast<const B*>(static_cast<const T*>(obj)), out, reg);
         }});
  return *this;
}

template <DescribedRecord T>
const TypeDescription& describedRecord() {
  static const TypeDescription description = [] {
    TypeDescription d{std::string(RecordFields<T>::name), std::type_index(typeid(T)), {}, {}, {}};
    FieldsBuilder<T> fields(d);
    RecordFields<T>::describe(fields);
    return d;
  }();
  return description;
}

// Reads a whole record through its description with the global registry; false when
// anything was malformed (each problem logged after `context` at `level`: files and
// replies from outside use warnings, files a person authors errors).
template <typename T>
bool readDescribed(const nlohmann::json& value, T& out, std::string context,
                   LogLevel level = LogLevel::Error) {
  FieldReader reader(ComponentRegistry::global(), std::move(context));
  reader.setLevel(level);
  reader.read(value, out);
  return reader.errors() == 0;
}

// ---- built-in field kinds -------------------------------------------------------
namespace field_detail {
std::string enumChoices(const std::vector<std::string_view>& names);
}  // namespace field_detail

namespace field_detail {
template <typename T>
struct IsSmartPointer : std::false_type {};
template <typename T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <typename T, typename D>
struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
}  // namespace field_detail

// Records: the primary template.
template <typename T>
void FieldKind<T>::read(const nlohmann::json& v, T& out, FieldReader& reader) {
  static_assert(std::is_class_v<T>, "no field kind for this type: specialise eng::FieldKind");
  // A resource handle is never a record: its FieldKind lives in its room's
  // *_components.hpp, which the registering file has to include.
  static_assert(!field_detail::IsSmartPointer<T>::value,
                "no FieldKind for this handle here: include the header that specialises it");
  const TypeDescription* d = reader.describe<T>();
  if (!d) {
    reader.fail(std::string("its type (") + typeid(T).name() +
                ") is neither described by eng::RecordFields nor registered with the component registry");
    return;
  }
  reader.readFields(*d, &out, v);
}

template <typename T>
bool FieldKind<T>::write(const T& v, nlohmann::ordered_json& out, const ComponentRegistry& registry) {
  const TypeDescription* d = nullptr;
  if constexpr (DescribedRecord<T>)
    d = &describedRecord<T>();
  else
    d = registry.find(std::type_index(typeid(T)));
  if (!d) return false;
  out = registry.writeFields(*d, &v);
  return true;
}

template <>
struct FieldKind<bool> {
  static void read(const nlohmann::json& v, bool& out, FieldReader& reader) {
    if (v.is_boolean())
      out = v.get<bool>();
    else if (v.is_number_integer() && (v.get<std::int64_t>() == 0 || v.get<std::int64_t>() == 1))
      out = v.get<std::int64_t>() == 1;
    else
      reader.fail("expected true or false");
  }
  static void write(bool v, nlohmann::ordered_json& out) { out = v; }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct FieldKind<T> {
  static void read(const nlohmann::json& v, T& out, FieldReader& reader) {
    using L = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
      const auto n = v.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(L::max()))
        out = static_cast<T>(n);
      else
        reader.fail("integer out of range");
    } else if (v.is_number_integer()) {
      const auto n = v.get<std::int64_t>();
      if (n >= static_cast<std::int64_t>(L::min()) &&
          (n < 0 || static_cast<std::uint64_t>(n) <= static_cast<std::uint64_t>(L::max())))
        out = static_cast<T>(n);
      else
        reader.fail("integer out of range");
    } else if (v.is_number_float() && std::trunc(v.get<double>()) == v.get<double>() &&
               v.get<double>() >= static_cast<double>(L::min()) &&
               // L::max() + 1 is a power of two, exact as a double; the max itself of a
               // 64-bit type rounds up to it, and converting that would be undefined.
               v.get<double>() < static_cast<double>(L::max() / 2 + 1) * 2.0) {
      out = static_cast<T>(v.get<double>());
    } else {
      reader.fail("expected an integer");
    }
  }
  static void write(T v, nlohmann::ordered_json& out) { out = v; }
};

template <std::floating_point T>
struct FieldKind<T> {
  static void read(const nlohmann::json& v, T& out, FieldReader& reader) {
    if (!v.is_number()) {
      reader.fail("expected a number");
      return;
    }
    // A number past the type's range would be undefined to convert.
    const double d = v.get<double>();
    if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<T>::max())))
      reader.fail("number out of range");
    else
      out = static_cast<T>(d);
  }
  static void write(T v, nlohmann::ordered_json& out) { out = v; }
};

template <>
struct FieldKind<std::string> {
  static void read(const nlohmann::json& v, std::string& out, FieldReader& reader) {
    if (v.is_string())
      out = v.get<std::string>();
    else
      reader.fail("expected a string");
  }
  static void write(const std::string& v, nlohmann::ordered_json& out) { out = v; }
};

template <typename K>
struct FieldKind<std::optional<K>> {
  static void read(const nlohmann::json& v, std::optional<K>& out, FieldReader& reader) {
    if (v.is_null()) {
      out.reset();
      return;
    }
    K value = out.value_or(K{});
    const int before = reader.errors();
    reader.read(v, value);
    if (reader.errors() == before) out = std::move(value);
  }
  static bool write(const std::optional<K>& v, nlohmann::ordered_json& out,
                    const ComponentRegistry& registry) {
    if (!v) {
      out = nullptr;
      return true;
    }
    return writeValue(*v, out, registry);
  }
};

template <typename T>
requires std::is_enum_v<T>
struct FieldKind<T> {
  using U = std::underlying_type_t<T>;
  static void read(const nlohmann::json& v, T& out, FieldReader& reader) {
    if constexpr (NamedEnum<T>) {
      std::vector<std::string_view> names;
      for (const auto& [value, text] : EnumNames<T>::entries) names.push_back(text);
      if (v.is_string()) {
        if (auto e = parseEnum<T>(v.get<std::string>())) {
          out = *e;
        } else {
          std::string why = "\"";  // piecewise: g++ 12 warns falsely on "x" + string + "x"
          why += v.get<std::string>();
          why += "\" is not one of ";
          why += field_detail::enumChoices(names);
          reader.fail(why);
        }
      } else if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        bool known = false;
        for (const auto& [value, text] : EnumNames<T>::entries)
          if (static_cast<std::int64_t>(value) == n) known = true;
        if (known)
          out = static_cast<T>(static_cast<U>(n));
        else
          reader.fail(std::to_string(n) + " is not the value of any of " + field_detail::enumChoices(names));
      } else {
        reader.fail("expected one of " + field_detail::enumChoices(names));
      }
    } else {
      U n{};
      const int before = reader.errors();
      reader.read(v, n);
      if (reader.errors() == before) out = static_cast<T>(n);
    }
  }
  static void write(T v, nlohmann::ordered_json& out) {
    if constexpr (NamedEnum<T>) {
      if (const auto name = enumName(v); !name.empty()) {
        out = std::string(name);
        return;
      }
    }
    out = static_cast<U>(v);
  }
};

template <glm::length_t L, typename E, glm::qualifier Q>
struct FieldKind<glm::vec<L, E, Q>> {
  using T = glm::vec<L, E, Q>;
  static void read(const nlohmann::json& v, T& out, FieldReader& reader) {
    static const char* const kAxes[] = {"x", "y", "z", "w"};
    T parsed = out;
    bool ok = false;
    bool inRange = true;
    // A component past the element type's range would be undefined to convert.
    const auto take = [&](const nlohmann::json& n, int i) {
      if (!n.is_number()) return false;
      const double d = n.template get<double>();
      if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<E>::max()))) {
        inRange = false;
        return true;
      }
      parsed[i] = static_cast<E>(d);
      return true;
    };
    if (v.is_array() && v.size() == static_cast<std::size_t>(L)) {
      ok = true;
      for (int i = 0; i < L; ++i) ok = take(v[i], i) && ok;
    } else if (v.is_object()) {
      ok = true;
      for (int i = 0; i < L; ++i) {
        const auto it = v.find(kAxes[i]);
        if (it == v.end()) continue;  // missing axes keep their value
        ok = take(*it, i) && ok;
      }
    }
    if (!ok)
      reader.fail("expected an array of " + std::to_string(L) + " numbers");
    else if (!inRange)
      reader.fail("number out of range");
    else
      out = parsed;
  }
  static void write(const T& v, nlohmann::ordered_json& out) {
    out = nlohmann::ordered_json::array();
    for (int i = 0; i < L; ++i) out.push_back(v[i]);
  }
};

template <typename E, typename A>
struct FieldKind<std::vector<E, A>> {
  static void read(const nlohmann::json& v, std::vector<E, A>& out, FieldReader& reader) {
    if (!v.is_array()) {
      reader.fail("expected an array");
      return;
    }
    // Sized first and filled in place: references resolved later point into it.
    out.clear();
    out.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      FieldReader::Segment s(reader, i);
      if constexpr (std::is_same_v<E, bool>) {
        bool b = false;
        reader.read(v[i], b);
        out[i] = b;
      } else {
        reader.read(v[i], out[i]);
      }
    }
  }
  static bool write(const std::vector<E, A>& v, nlohmann::ordered_json& out,
                    const ComponentRegistry& registry) {
    out = nlohmann::ordered_json::array();
    for (const auto& e : v) {
      nlohmann::ordered_json item;
      if constexpr (std::is_same_v<E, bool>) {
        item = static_cast<bool>(e);
      } else if (!writeValue(e, item, registry)) {
        return false;
      }
      out.push_back(std::move(item));
    }
    return true;
  }
};

// ---- references: no file form outside a scene, so no write() ---------------------
template <typename T>
struct FieldKind<Ref<T>> {
  static void read(const nlohmann::json& v, Ref<T>& out, FieldReader& reader) {
    if (v.is_null()) {
      out.reset();
      return;
    }
    if (!v.is_string() && !v.is_number_integer()) {
      reader.fail("expected an object id or null");
      return;
    }
    ReferenceTable* references = reader.references();
    if (!references) {
      reader.fail("object references are only possible inside a scene or template file");
      return;
    }
    const std::string id = v.is_string() ? v.get<std::string>() : std::to_string(v.get<std::int64_t>());
    if constexpr (std::is_same_v<T, SceneObject>) {
      references->defer(id, reader.label(), [&out](SceneObject& o) {
        out = Ref<SceneObject>(&o);
        return std::string();
      });
    } else {
      static_assert(std::is_base_of_v<Component, T>, "references name objects or components");
      std::string type = reader.typeLabel(std::type_index(typeid(T)));
      references->defer(id, reader.label(), [&out, id, type](SceneObject& o) {
        if (T* c = o.getComponent<T>()) {
          out = Ref<T>(c);
          return std::string();
        }
        return "object \"" + id + "\" has no " + type + " component";
      });
    }
  }
};

// ---- writing ------------------------------------------------------------------------
template <typename T>
bool writeValue(const T& v, nlohmann::ordered_json& out, const ComponentRegistry& registry) {
  if constexpr (requires { FieldKind<T>::write(v, out, registry); }) {
    return FieldKind<T>::write(v, out, registry);
  } else if constexpr (requires { FieldKind<T>::write(v, out); }) {
    FieldKind<T>::write(v, out);
    return true;
  } else {
    return false;
  }
}

}  // namespace eng
