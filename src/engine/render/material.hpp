// Material: how a mesh's surface looks. Lit materials use Blinn-Phong shading
// from the scene's directional light, its point lights and its ambient light.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/texture.hpp"

namespace eng {

class Material {
 public:
  Material() : id_(nextId()) {}
  explicit Material(glm::vec4 c) : colour(c), id_(nextId()) {}
  static std::shared_ptr<Material> make(glm::vec4 colour) { return std::make_shared<Material>(colour); }

  std::string name;
  glm::vec4 colour{1.0f};            // multiplies the texture; alpha < 1 blends
  std::shared_ptr<Texture> texture;  // optional
  float gloss = 0.3f;                // 0 dull .. 1 mirror-like highlight
  float specular = 0.25f;            // highlight strength
  bool unlit = false;                // colour (x texture) only, no light or shadow
  float waves = 0.0f;                // height of a moving swell (water), world units; 0: still

  // Stable identity for sorting draws (materials are shared by pointer).
  std::uint32_t id() const { return id_; }
  bool transparent() const { return colour.a < 0.999f; }

 private:
  static std::uint32_t nextId() {
    static std::atomic<std::uint32_t> n{1};
    return n++;
  }
  std::uint32_t id_;
};

}  // namespace eng
