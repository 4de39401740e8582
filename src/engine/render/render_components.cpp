// Field kinds and registration of the render components for scene files.
#include "engine/render/render_components.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/mesh_shapes.hpp"
#include "engine/render/outline.hpp"
#include "engine/render/point_light.hpp"
#include "engine/render/sky_gradient.hpp"

namespace eng {

namespace {

// Reads `key` of `object` into `out` when it is there (the default stays otherwise).
template <typename T>
void readKey(const nlohmann::json& object, std::string_view key, T& out, FieldReader& reader) {
  // A missing key is no error. A key that is present with null still goes to the reader, which
  // decides what null means for the type.
  if (auto it = object.find(key); it != object.end()) {
    FieldReader::Segment s(reader, key);
    reader.read(*it, out);
  }
}

// A generated mesh from its recipe object: {"lathe": {...}}, {"extrusion": {...}}
// or {"ground": {...}}. Equal recipes share one mesh (held weakly, like materials).
std::shared_ptr<Mesh> readMeshRecipe(const nlohmann::json& value, FieldReader& reader) {
  // The size is tested first because an empty object has no first entry to look at. {} fails here,
  // as do an object with two recipes and {"lathe": 3}.
  if (value.size() != 1 || !value.begin().value().is_object()) {
    reader.fail(
        "expected a primitive's name or one recipe object: {\"lathe\": {...}}, {\"extrusion\": {...}} or "
        "{\"ground\": {...}}");
    return nullptr;
  }
  // Looked up by the recipe's hash and equality rather than its text, which was
  // written out for every recipe each time a scene was built; the text is made
  // only for a new mesh. (Equal values share: 1 and 1.0 are one recipe.)
  struct Shared {
    // The whole recipe is kept, since two different recipes can have the same hash and only
    // comparing them tells them apart.
    nlohmann::json recipe;
    // Weak, so this table does not keep a mesh alive; the entry outlives its mesh and is refilled
    // when the recipe is read again.
    std::weak_ptr<Mesh> mesh;
  };
  static std::unordered_multimap<std::size_t, Shared> shared;
  const std::size_t hash = std::hash<nlohmann::json>{}(value);
  Shared* slot = nullptr;
  // Three outcomes: a live mesh is returned at once, an entry whose mesh has gone is remembered in
  // `slot` for reuse, and with no equal recipe `slot` stays null.
  for (auto [it, end] = shared.equal_range(hash); it != end; ++it)
    if (it->second.recipe == value) {
      // lock() gives an owning pointer, so the mesh cannot go away between the test and the
      // return.
      if (auto existing = it->second.mesh.lock()) return existing;
      slot = &it->second;
      break;
    }
  const std::string kind = value.begin().key();
  const nlohmann::json& v = value.begin().value();
  FieldReader::Segment s(reader, kind);
  // The reader may already hold errors from earlier fields, so success is judged by whether the
  // count grew, not by whether it is zero. With 2 errors before and 2 after, the mesh is made;
  // with 3 after, it is not.
  const int before = reader.errors();
  std::string why;
  std::shared_ptr<Mesh> made;
  if (kind == "lathe") {
    // The keys listed here and the readKey calls below go together: a new recipe key must be added
    // to both.
    reader.checkKeys(v, {"profile", "segments"}, "lathe");
    LatheShape shape;
    readKey(v, "profile", shape.profile, reader);
    readKey(v, "segments", shape.segments, reader);
    // After a field error the maker is not called, so `made` stays null and `why` stays empty, and
    // no second message follows below.
    if (reader.errors() == before) made = makeLathe(shape, &why);
  } else if (kind == "extrusion") {
    reader.checkKeys(v, {"outline", "height"}, "extrusion");
    ExtrusionShape shape;
    readKey(v, "outline", shape.outline, reader);
    readKey(v, "height", shape.height, reader);
    if (reader.errors() == before) made = makeExtrusion(shape, &why);
  } else if (kind == "ground") {
    // All ten keys are optional: one that is left out keeps GroundShape's default. The order of
    // the reads below does not matter.
    reader.checkKeys(v,
                     {"size", "cells", "amplitude", "frequency", "flatRadius", "shoreRadius", "drop", "seed",
                      "holeRadius", "holeCentre"},
                     "ground");
    GroundShape shape;
    readKey(v, "size", shape.size, reader);
    readKey(v, "cells", shape.cells, reader);
    readKey(v, "amplitude", shape.amplitude, reader);
    readKey(v, "frequency", shape.frequency, reader);
    readKey(v, "flatRadius", shape.flatRadius, reader);
    readKey(v, "shoreRadius", shape.shoreRadius, reader);
    readKey(v, "holeRadius", shape.holeRadius, reader);
    readKey(v, "holeCentre", shape.holeCentre, reader);
    readKey(v, "drop", shape.drop, reader);
    readKey(v, "seed", shape.seed, reader);
    if (reader.errors() == before) made = makeGround(shape, &why);
  } else {
    reader.fail("unknown mesh recipe \"" + kind + "\"; expected lathe, extrusion or ground");
    return nullptr;
  }
  if (!made) {
    // An empty `why` here means that field errors were already reported; otherwise the maker
    // itself turned the shape down and this is its reason.
    if (!why.empty()) reader.fail(why);
    return nullptr;
  }
  // The text lets write() put the recipe back into a scene file. It is that of the first reader:
  // if 1 made the mesh, a later 1.0 shares it and is written as 1.
  made->recipe = value.dump();
  // Refilling the old entry keeps one entry per recipe, however often scenes that use it are
  // loaded and dropped.
  if (slot)
    slot->mesh = made;
  else
    shared.emplace(hash, Shared{value, made});
  return made;
}

}  // namespace

void FieldKind<std::shared_ptr<Mesh>>::read(const nlohmann::json& value, std::shared_ptr<Mesh>& out,
                                            FieldReader& reader) {
  // Null clears the mesh. A value of the wrong type or an unknown name leaves `out` as it was,
  // while a recipe that fails sets it to null.
  if (value.is_null()) {
    out.reset();
    return;
  }
  if (value.is_object()) {
    out = readMeshRecipe(value, reader);
    return;
  }
  if (!value.is_string()) {
    reader.fail("expected the name of a primitive mesh (a string), a mesh recipe object or null");
    return;
  }
  const auto shape = parseEnum<PrimitiveShape>(value.get<std::string>());
  if (!shape) {
    // The list of names is built only for the message, from the same table that names the shapes,
    // so a new shape shows up in it by itself.
    std::vector<std::string_view> names;
    for (const auto& e : EnumNames<PrimitiveShape>::entries) names.push_back(e.second);
    reader.fail("unknown mesh \"" + value.get<std::string>() + "\"; expected one of " +
                field_detail::enumChoices(names));
    return;
  }
  out = Mesh::primitive(*shape);
}

void FieldKind<std::shared_ptr<Mesh>>::write(const std::shared_ptr<Mesh>& value,
                                             nlohmann::ordered_json& out) {
  // The recipe comes first, because a generated mesh has to be written as the object that can make
  // it again. A mesh without one is written by name, and no mesh as null.
  if (value && !value->recipe.empty())
    out = nlohmann::ordered_json::parse(value->recipe);
  else
    out = value ? nlohmann::json(value->name) : nlohmann::json(nullptr);
}

void FieldKind<std::shared_ptr<Material>>::read(const nlohmann::json& value, std::shared_ptr<Material>& out,
                                                FieldReader& reader) {
  if (value.is_null()) {
    out.reset();
    return;
  }
  if (!value.is_object()) {
    reader.fail("expected a material object such as {\"colour\": [1, 0, 0, 1]} or null");
    return;
  }
  // Starts from Material's defaults, so a missing key keeps its default. A field that fails does
  // not stop the others, and a material is still made at the end.
  Material m;
  if (auto it = value.find("colour"); it != value.end()) {
    FieldReader::Segment s(reader, "colour");
    reader.read(*it, m.colour);
  }
  if (auto it = value.find("gloss"); it != value.end()) {
    FieldReader::Segment s(reader, "gloss");
    reader.read(*it, m.gloss);
  }
  if (auto it = value.find("specular"); it != value.end()) {
    FieldReader::Segment s(reader, "specular");
    reader.read(*it, m.specular);
  }
  if (auto it = value.find("unlit"); it != value.end()) {
    FieldReader::Segment s(reader, "unlit");
    reader.read(*it, m.unlit);
  }
  if (auto it = value.find("waves"); it != value.end()) {
    FieldReader::Segment s(reader, "waves");
    reader.read(*it, m.waves);
  }
  // Shared by value: equal file materials batch together. Held weakly, so a
  // material goes away with the last object using it.
  // Keyed by the values' bits: equal values share, and -0 stays apart from 0.
  static std::map<std::array<std::uint32_t, 8>, std::weak_ptr<Material>> shared;
  const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  // Four colour channels and four further values fill the eight places. Each value read above must
  // be part of the key: without `waves`, two materials that differ only in it would become one. A
  // new material field needs a wider key here and in the map's type.
  const std::array<std::uint32_t, 8> key{bits(m.colour.r),  bits(m.colour.g), bits(m.colour.b),
                                         bits(m.colour.a),  bits(m.gloss),    bits(m.specular),
                                         m.unlit ? 1u : 0u, bits(m.waves)};
  // For a new key this inserts an empty weak pointer, which then takes the same path as a material
  // that has gone: lock() gives null and a new one is made.
  auto& slot = shared[key];
  if (auto existing = slot.lock()) {
    out = existing;
    return;
  }
  auto made = std::make_shared<Material>(m.colour);
  // The constructor takes the colour alone, so the other values are copied one by one; one left
  // out here would silently fall back to its default for every user of the shared material.
  made->gloss = m.gloss;
  made->specular = m.specular;
  made->unlit = m.unlit;
  made->waves = m.waves;
  slot = made;
  out = std::move(made);
}

void FieldKind<std::shared_ptr<Material>>::write(const std::shared_ptr<Material>& value,
                                                 nlohmann::ordered_json& out) {
  if (!value) {
    out = nullptr;
    return;
  }
  const glm::vec4 c = value->colour;
  // The outer braces hold pairs that start with a string, so they become an object; the inner
  // braces of plain numbers become an array. Every value is written, defaults too, and the names
  // must match those read() looks for.
  out = {{"colour", {c.r, c.g, c.b, c.a}},
         {"gloss", value->gloss},
         {"specular", value->specular},
         {"unlit", value->unlit},
         {"waves", value->waves}};
}

void registerRenderComponents(ComponentRegistry& registry) {
  // A record is a plain value inside another type, here the type behind Camera's viewport, and not
  // a component of its own.
  registry.record<ViewportRect>("ViewportRect")
      .field("x", &ViewportRect::x)
      .field("y", &ViewportRect::y)
      .field("width", &ViewportRect::width)
      .field("height", &ViewportRect::height);
  // The strings are the keys used in scene files, so renaming one breaks the files that already
  // use it, even if the member keeps its name.
  registry.add<Camera>("Camera")
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("viewport", &Camera::viewport)
      .field("depth", &Camera::depth)
      .field("cullingMask", &Camera::cullingMask)
      .field("clear", &Camera::clear)
      .field("backgroundColour", &Camera::backgroundColour)
      .field("isMain", &Camera::isMain);
  // mesh and material are read and written by the two FieldKind specialisations above, so a scene
  // file can give a primitive's name, a recipe or a material's values here.
  registry.add<MeshRenderer>("MeshRenderer")
      .field("mesh", &MeshRenderer::mesh)
      .field("material", &MeshRenderer::material)
      .field("castShadows", &MeshRenderer::castShadows)
      .field("receiveShadows", &MeshRenderer::receiveShadows);
  registry.add<Light>("Light")
      .field("colour", &Light::colour)
      .field("intensity", &Light::intensity)
      .field("shadows", &Light::shadows)
      .field("shadowStrength", &Light::shadowStrength)
      .field("shadowDistance", &Light::shadowDistance)
      .field("shadowSoftness", &Light::shadowSoftness)
      .field("ambientColour", &Light::ambientColour);
  // kMaxPointLights is a constant of the class and not a setting of one lamp, so it has no field.
  registry.add<PointLight>("PointLight")
      .field("colour", &PointLight::colour)
      .field("intensity", &PointLight::intensity)
      .field("range", &PointLight::range);
  registry.add<SkyGradient>("SkyGradient")
      .field("zenithColour", &SkyGradient::zenithColour)
      .field("horizonColour", &SkyGradient::horizonColour)
      .field("groundColour", &SkyGradient::groundColour)
      .field("fogStart", &SkyGradient::fogStart)
      .field("fogEnd", &SkyGradient::fogEnd);
  registry.add<Outline>("Outline")
      .field("colour", &Outline::colour)
      .field("width", &Outline::width)
      .field("hidden", &Outline::hidden);
  // A new member of ParticleBurst needs a line in this list before scene files can set it.
  registry.add<ParticleBurst>("ParticleBurst")
      .field("sprite", &ParticleBurst::sprite)
      .field("count", &ParticleBurst::count)
      .field("lifeSeconds", &ParticleBurst::lifeSeconds)
      .field("lifetimeVariation", &ParticleBurst::lifetimeVariation)
      .field("speed", &ParticleBurst::speed)
      .field("speedVariation", &ParticleBurst::speedVariation)
      .field("coneAngle", &ParticleBurst::coneAngle)
      .field("startSize", &ParticleBurst::startSize)
      .field("endSize", &ParticleBurst::endSize)
      .field("gravity", &ParticleBurst::gravity)
      .field("colourOverLife", &ParticleBurst::colourOverLife)
      .field("tints", &ParticleBurst::tints)
      .field("spinSpeed", &ParticleBurst::spinSpeed)
      .field("playOnStart", &ParticleBurst::playOnStart)
      .field("useRealTime", &ParticleBurst::useRealTime)
      .field("seed", &ParticleBurst::seed);
}

}  // namespace eng
