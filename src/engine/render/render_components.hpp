// Scene-file support of the render room: enumerator names, the field kinds of a
// mesh (a primitive's name) and a material (an object of its values), and the
// registration of Camera, MeshRenderer, Light, Outline and ParticleBurst.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "engine/core/enum_names.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/particle_burst.hpp"

namespace eng {

template <>
struct EnumNames<PrimitiveShape> {
  static constexpr std::pair<PrimitiveShape, std::string_view> entries[] = {
      {PrimitiveShape::Box, "Box"},           {PrimitiveShape::Sphere, "Sphere"},
      {PrimitiveShape::Cylinder, "Cylinder"}, {PrimitiveShape::Cone, "Cone"},
      {PrimitiveShape::Torus, "Torus"},       {PrimitiveShape::Capsule, "Capsule"},
      {PrimitiveShape::Plane, "Plane"},       {PrimitiveShape::RoundedBox, "RoundedBox"}};
};
template <>
struct EnumNames<CameraClear> {
  static constexpr std::pair<CameraClear, std::string_view> entries[] = {
      {CameraClear::Colour, "Colour"},
      {CameraClear::DepthOnly, "DepthOnly"},
      {CameraClear::Nothing, "Nothing"},
      {CameraClear::Sky, "Sky"}};
};
template <>
struct EnumNames<ParticleSprite> {
  static constexpr std::pair<ParticleSprite, std::string_view> entries[] = {
      {ParticleSprite::Star, "Star"},         {ParticleSprite::Heart, "Heart"},
      {ParticleSprite::Confetti, "Confetti"}, {ParticleSprite::Smile, "Smile"},
      {ParticleSprite::Sad, "Sad"},           {ParticleSprite::Circle, "Circle"},
      {ParticleSprite::Sparkle, "Sparkle"},   {ParticleSprite::Laugh, "Laugh"}};
};

// "Box", "Sphere" ... (the shared primitive), or null.
template <>
struct FieldKind<std::shared_ptr<Mesh>> {
  static void read(const nlohmann::json& value, std::shared_ptr<Mesh>& out, FieldReader& reader);
  static void write(const std::shared_ptr<Mesh>& value, nlohmann::ordered_json& out);
};

// {"colour": [r, g, b, a], "gloss": 0.3, "specular": 0.25, "unlit": false}; missing
// keys keep the defaults. Materials with the same values in files are one shared
// material (so they batch), as a material asset would be; code that wants its own
// copy makes one with Material::make.
template <>
struct FieldKind<std::shared_ptr<Material>> {
  static void read(const nlohmann::json& value, std::shared_ptr<Material>& out, FieldReader& reader);
  static void write(const std::shared_ptr<Material>& value, nlohmann::ordered_json& out);
};

// Registers Camera (with the record ViewportRect), MeshRenderer, Light, Outline
// and ParticleBurst. Field names are the members' names.
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace eng
