// Component registry: the component and record types that scene files, object
// templates and settings assets name, each with a description of its fields.
//
//   registry.add<Spinner>("Spinner").field("speed", &Spinner::speed).field("target", &Spinner::target);
//   registry.record<Level>("Level").field("objectType", &Level::objectType);
//
//   field kind                      JSON
//   bool                            true / false (also 0 / 1)
//   integers                        whole numbers (3.0 accepted), range-checked
//   float, double                   numbers
//   std::string                     strings
//   enumerations                    the enumerator's name (EnumNames<E>) or its integer value
//   glm::vec2 / vec3 / vec4         [x, y, ...] or {"x": .., "y": ..}
//   std::vector<K>                  arrays of any supported kind
//   registered records              objects (fields described with record<R>())
//   Ref<SceneObject>, Ref<C>        an object id of the same file (or null); for a
//                                   component type C, the first C on that object
//   FieldKind<K> specialisations    whatever their read() accepts (extension point)
//
// Missing keys keep the value the type's constructor gave; unknown keys are ignored.
// writeRecord() gives the same JSON forms back (references are left out).
//
// Sections: FieldKind (extension point) | ReferenceTable | TypeDescription |
// FieldReader | ComponentRegistry | field kinds: reading | references | writing
// A malformed value logs one error line naming the context and the field path
// (`... field "levels[2].objectType": expected a string`), keeps the default, and
// reading goes on with the next field.
#pragma once

#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/component.hpp"
#include "engine/core/enum_names.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"

namespace eng {

class ComponentRegistry;
class FieldReader;

// Extension point for further field kinds (textures by path, colours ...):
//   template <> struct eng::FieldKind<Color> {
//     static void read(const nlohmann::json& value, Color& out, eng::FieldReader& reader);
//     static void write(const Color& value, nlohmann::json& out);  // optional
//   };
// read() reports problems with reader.fail("expected ..."). Without write() the
// field is left out when a record is written.
template <typename T>
struct FieldKind {};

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
      std::function<bool(const void* object, nlohmann::json& out, const ComponentRegistry& registry)>;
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
};

// Writes a field value as JSON in the form read() accepts; false (nothing written)
// for kinds that have no file form outside a scene: references, and FieldKind
// specialisations without a write().
template <typename T>
bool writeValue(const T& value, nlohmann::json& out, const ComponentRegistry& registry);

// Reads values into fields, keeping the path of the current field for error lines.
class FieldReader {
 public:
  // `context` opens every error line, e.g. `scene "GamePlay": object "Hearts" component "Manager"`.
  // Without a reference table, reference fields are errors.
  FieldReader(const ComponentRegistry& registry, std::string context, ReferenceTable* references = nullptr);

  template <typename T>
  void read(const nlohmann::json& value, T& out);

  // Reads the described fields of a registered type from a JSON object.
  void readFields(const TypeDescription& type, void* out, const nlohmann::json& object);

  // Logs `<context> field "<path>": <problem>` (or `<context>: <problem>` at the top).
  void fail(std::string_view problem);
  int errors() const { return errors_; }
  const std::string& path() const { return path_; }
  const ComponentRegistry& registry() const { return registry_; }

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

 private:
  std::string label() const;
  template <typename T>
  void readReference(const nlohmann::json& value, Ref<T>& out);
  std::string typeLabel(std::type_index type) const;
  const TypeDescription* describe(std::type_index type) const;

  const ComponentRegistry& registry_;
  std::string context_;
  ReferenceTable* references_;
  std::string path_;
  int errors_ = 0;
};

class ComponentRegistry {
 public:
  template <typename T>
  class Builder {
   public:
    explicit Builder(TypeDescription& d) : d_(d) {}

    // `member` may belong to a base class of T.
    template <typename C, typename M>
    requires std::is_base_of_v<C, T> Builder& field(std::string name, M C::*member) {
      d_.fields.push_back({std::move(name),
                           [member](void* obj, const nlohmann::json& v, FieldReader& r) {
                             r.read(v, static_cast<T*>(obj)->*member);
                           },
                           [member](const void* obj, nlohmann::json& out, const ComponentRegistry& reg) {
                             return writeValue(static_cast<const T*>(obj)->*member, out, reg);
                           }});
      return *this;
    }
    // Takes over the fields already described for the registered base type B.
    template <typename B>
    requires std::is_base_of_v<B, T> Builder& fieldsOf(const ComponentRegistry& registry) {
      const TypeDescription* base = registry.find(std::type_index(typeid(B)));
      assert(base && "register the base type first");
      if (!base) return *this;
      for (const auto& f : base->fields)
        d_.fields.push_back(
            {f.name,
             [read = f.read](void* obj, const nlohmann::json& v, FieldReader& r) {
               read(static_cast<B*>(static_cast<T*>(obj)), v, r);
             },
             [write = f.write](const void* obj, nlohmann::json& out, const ComponentRegistry& reg) {
               return write(static_cast<const B*>(static_cast<const T*>(obj)), out, reg);
             }});
      return *this;
    }

   private:
    TypeDescription& d_;
  };

  // A component type, created by name from files. Registering a name again replaces it.
  template <typename T>
  requires std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> Builder<T> add(
      std::string name) {
    TypeDescription& d = describe(std::move(name), std::type_index(typeid(T)));
    d.make = [] {
      auto c = std::make_unique<T>();
      void* typed = c.get();
      return TypeDescription::Made{std::move(c), typed};
    };
    return Builder<T>(d);
  }
  // A plain record type, read as a field value or as a whole settings asset.
  template <typename T>
  requires std::is_default_constructible_v<T> Builder<T> record(std::string name) {
    return Builder<T>(describe(std::move(name), std::type_index(typeid(T))));
  }

  const TypeDescription* find(std::string_view name) const;
  const TypeDescription* find(std::type_index type) const;

  // A new component of the registered type `name`, with its type name set; an empty
  // Made when the name is unknown or is a record type.
  TypeDescription::Made create(std::string_view name) const;

  // Reads a registered record from JSON; false when anything was malformed (each
  // problem logged after `context`, e.g. `asset "Quorlin/Ovalon/OVLSettings"`).
  template <typename T>
  bool readRecord(const nlohmann::json& value, T& out, std::string context) const {
    FieldReader reader(*this, std::move(context));
    reader.read(value, out);
    return reader.errors() == 0;
  }

  // The JSON form of a registered record (what readRecord reads back); fields
  // without a file form are left out.
  template <typename T>
  nlohmann::json writeRecord(const T& value) const {
    nlohmann::json out;
    writeValue(value, out, *this);
    return out;
  }
  // Writes the described fields of a registered type as a JSON object.
  nlohmann::json writeFields(const TypeDescription& type, const void* object) const;

  // The registry the game's modules register into.
  static ComponentRegistry& global();

 private:
  TypeDescription& describe(std::string name, std::type_index type);

  std::map<std::string, std::unique_ptr<TypeDescription>, std::less<>> byName_;
  std::map<std::type_index, TypeDescription*> byType_;
};

// ---- field kinds: reading ----------------------------------------------------------
namespace field_detail {
template <typename T>
struct IsVector : std::false_type {};
template <typename E, typename A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <typename T>
struct IsGlmVec : std::false_type {};
template <glm::length_t L, typename E, glm::qualifier Q>
struct IsGlmVec<glm::vec<L, E, Q>> : std::true_type {};

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};

std::string enumChoices(const std::vector<std::string_view>& names);
}  // namespace field_detail

template <typename T>
void FieldReader::read(const nlohmann::json& v, T& out) {
  if constexpr (requires(const nlohmann::json& j, T& o, FieldReader& r) { FieldKind<T>::read(j, o, r); }) {
    FieldKind<T>::read(v, out, *this);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (v.is_boolean())
      out = v.get<bool>();
    else if (v.is_number_integer() && (v.get<std::int64_t>() == 0 || v.get<std::int64_t>() == 1))
      out = v.get<std::int64_t>() == 1;
    else
      fail("expected true or false");
  } else if constexpr (std::is_integral_v<T>) {
    using L = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
      const auto n = v.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(L::max()))
        out = static_cast<T>(n);
      else
        fail("integer out of range");
    } else if (v.is_number_integer()) {
      const auto n = v.get<std::int64_t>();
      if (n >= static_cast<std::int64_t>(L::min()) &&
          (n < 0 || static_cast<std::uint64_t>(n) <= static_cast<std::uint64_t>(L::max())))
        out = static_cast<T>(n);
      else
        fail("integer out of range");
    } else if (v.is_number_float() && std::trunc(v.get<double>()) == v.get<double>() &&
               v.get<double>() >= static_cast<double>(L::min()) &&
               v.get<double>() <= static_cast<double>(L::max())) {
      out = static_cast<T>(v.get<double>());
    } else {
      fail("expected an integer");
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (v.is_number())
      out = static_cast<T>(v.get<double>());
    else
      fail("expected a number");
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (v.is_string())
      out = v.get<std::string>();
    else
      fail("expected a string");
  } else if constexpr (std::is_enum_v<T>) {
    using U = std::underlying_type_t<T>;
    if constexpr (NamedEnum<T>) {
      std::vector<std::string_view> names;
      for (const auto& [value, text] : EnumNames<T>::entries) names.push_back(text);
      if (v.is_string()) {
        if (auto e = parseEnum<T>(v.get<std::string>()))
          out = *e;
        else {
          std::string why = "\"";  // piecewise: g++ 12 warns falsely on "x" + string + "x"
          why += v.get<std::string>();
          why += "\" is not one of ";
          why += field_detail::enumChoices(names);
          fail(why);
        }
      } else if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        bool known = false;
        for (const auto& [value, text] : EnumNames<T>::entries)
          if (static_cast<std::int64_t>(value) == n) known = true;
        if (known)
          out = static_cast<T>(static_cast<U>(n));
        else
          fail(std::to_string(n) + " is not the value of any of " + field_detail::enumChoices(names));
      } else {
        fail("expected one of " + field_detail::enumChoices(names));
      }
    } else {
      U n{};
      const int before = errors_;
      read(v, n);
      if (errors_ == before) out = static_cast<T>(n);
    }
  } else if constexpr (field_detail::IsGlmVec<T>::value) {
    constexpr int kLength = T::length();
    static const char* const kAxes[] = {"x", "y", "z", "w"};
    T parsed = out;
    bool ok = false;
    if (v.is_array() && v.size() == static_cast<std::size_t>(kLength)) {
      ok = true;
      for (int i = 0; i < kLength; ++i) {
        if (!v[i].is_number())
          ok = false;
        else
          parsed[i] = static_cast<typename T::value_type>(v[i].template get<double>());
      }
    } else if (v.is_object()) {
      ok = true;
      for (int i = 0; i < kLength; ++i) {
        const auto it = v.find(kAxes[i]);
        if (it == v.end()) continue;  // missing axes keep their value
        if (!it->is_number())
          ok = false;
        else
          parsed[i] = static_cast<typename T::value_type>(it->template get<double>());
      }
    }
    if (ok)
      out = parsed;
    else
      fail("expected an array of " + std::to_string(kLength) + " numbers");
  } else if constexpr (field_detail::IsVector<T>::value) {
    using E = typename T::value_type;
    if (!v.is_array()) {
      fail("expected an array");
      return;
    }
    // Sized first and filled in place: references resolved later point into it.
    out.clear();
    out.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      Segment s(*this, i);
      if constexpr (std::is_same_v<E, bool>) {
        bool b = false;
        read(v[i], b);
        out[i] = b;
      } else {
        read(v[i], out[i]);
      }
    }
  } else if constexpr (field_detail::IsRef<T>::value) {
    readReference(v, out);
  } else if constexpr (std::is_class_v<T>) {
    const TypeDescription* d = describe(std::type_index(typeid(T)));
    if (!d) {
      fail(std::string("its type (") + typeid(T).name() + ") is not registered with the component registry");
      return;
    }
    readFields(*d, &out, v);
  } else {
    static_assert(sizeof(T) == 0, "no field kind for this type: specialise eng::FieldKind");
  }
}

// ---- field kinds: references --------------------------------------------------------
template <typename T>
void FieldReader::readReference(const nlohmann::json& v, Ref<T>& out) {
  if (v.is_null()) {
    out.reset();
    return;
  }
  if (!v.is_string() && !v.is_number_integer()) {
    fail("expected an object id or null");
    return;
  }
  if (!references_) {
    fail("object references are only possible inside a scene or template file");
    return;
  }
  const std::string id = v.is_string() ? v.get<std::string>() : std::to_string(v.get<std::int64_t>());
  if constexpr (std::is_same_v<T, SceneObject>) {
    references_->defer(id, label(), [&out](SceneObject& o) {
      out = Ref<SceneObject>(&o);
      return std::string();
    });
  } else {
    static_assert(std::is_base_of_v<Component, T>, "references name objects or components");
    std::string type = typeLabel(std::type_index(typeid(T)));
    references_->defer(id, label(), [&out, id, type](SceneObject& o) {
      if (T* c = o.getComponent<T>()) {
        out = Ref<T>(c);
        return std::string();
      }
      return "object \"" + id + "\" has no " + type + " component";
    });
  }
}

// ---- field kinds: writing -----------------------------------------------------------
template <typename T>
bool writeValue(const T& v, nlohmann::json& out, const ComponentRegistry& registry) {
  if constexpr (requires(T & o, const nlohmann::json& j, FieldReader& r) { FieldKind<T>::read(j, o, r); }) {
    if constexpr (requires(const T& t, nlohmann::json& j) { FieldKind<T>::write(t, j); }) {
      FieldKind<T>::write(v, out);
      return true;
    } else {
      return false;
    }
  } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    out = v;
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    if constexpr (NamedEnum<T>) {
      if (const auto name = enumName(v); !name.empty()) {
        out = std::string(name);
        return true;
      }
    }
    out = static_cast<std::underlying_type_t<T>>(v);
    return true;
  } else if constexpr (field_detail::IsGlmVec<T>::value) {
    out = nlohmann::json::array();
    for (int i = 0; i < T::length(); ++i) out.push_back(v[i]);
    return true;
  } else if constexpr (field_detail::IsVector<T>::value) {
    out = nlohmann::json::array();
    for (const auto& e : v) {
      nlohmann::json item;
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        item = static_cast<bool>(e);
      } else if (!writeValue(e, item, registry)) {
        return false;
      }
      out.push_back(std::move(item));
    }
    return true;
  } else if constexpr (field_detail::IsRef<T>::value) {
    return false;
  } else if constexpr (std::is_class_v<T>) {
    const TypeDescription* d = registry.find(std::type_index(typeid(T)));
    if (!d) return false;
    out = registry.writeFields(*d, &v);
    return true;
  } else {
    static_assert(sizeof(T) == 0, "no field kind for this type: specialise eng::FieldKind");
  }
}

}  // namespace eng
