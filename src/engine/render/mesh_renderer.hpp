// MeshRenderer: draws its object's transform with a mesh and a material.
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace eng {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat)
      : mesh(std::move(m)), material(std::move(mat)) {}

  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;  // none: drawn with a plain white material
  bool castShadows = true;
  bool receiveShadows = true;
};

}  // namespace eng
