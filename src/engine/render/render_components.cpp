// Field kinds and registration of the render components for scene files.
#include "engine/render/render_components.hpp"

#include <map>

#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/outline.hpp"

namespace eng {

void FieldKind<std::shared_ptr<Mesh>>::read(const nlohmann::json& value, std::shared_ptr<Mesh>& out,
                                            FieldReader& reader) {
  if (value.is_null()) {
    out.reset();
    return;
  }
  if (!value.is_string()) {
    reader.fail("expected the name of a primitive mesh (a string) or null");
    return;
  }
  const auto shape = parseEnum<PrimitiveShape>(value.get<std::string>());
  if (!shape) {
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
  // Shared by value: equal file materials batch together. Held weakly, so a
  // material goes away with the last object using it.
  static std::map<std::string, std::weak_ptr<Material>> shared;
  nlohmann::json key = {{"c", {m.colour.r, m.colour.g, m.colour.b, m.colour.a}},
                        {"g", m.gloss},
                        {"s", m.specular},
                        {"u", m.unlit}};
  auto& slot = shared[key.dump()];
  if (auto existing = slot.lock()) {
    out = existing;
    return;
  }
  auto made = std::make_shared<Material>(m.colour);
  made->gloss = m.gloss;
  made->specular = m.specular;
  made->unlit = m.unlit;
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
  out = {{"colour", {c.r, c.g, c.b, c.a}},
         {"gloss", value->gloss},
         {"specular", value->specular},
         {"unlit", value->unlit}};
}

void registerRenderComponents(ComponentRegistry& registry) {
  registry.record<ViewportRect>("ViewportRect")
      .field("x", &ViewportRect::x)
      .field("y", &ViewportRect::y)
      .field("width", &ViewportRect::width)
      .field("height", &ViewportRect::height);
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
      .field("ambientColour", &Light::ambientColour);
  registry.add<Outline>("Outline")
      .field("colour", &Outline::colour)
      .field("width", &Outline::width)
      .field("hidden", &Outline::hidden);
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
