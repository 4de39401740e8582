// BatchKey: what decides the order of the lit passes' draws and which of them
// share one instanced call (draws with equal keys, once sorted side by side).
#pragma once

#include <compare>

#include "engine/render/material.hpp"

namespace eng {

class Mesh;

struct BatchKey {
  // Keys compare member by member in this order: the look, the mesh, then how the
  // draw is masked. Each flag sorts its false side first: lit before unlit, plain
  // before outlined, drawn before silhouette-only, shadow receivers first.
  const Texture* texture;
  bool unlit;
  float waves;
  const Mesh* mesh;
  bool outlined;        // marks the stencil for its outline hull
  bool silhouetteOnly;  // renderer disabled: only its outline's mask is drawn
  bool unshadowed;      // receives no shadows

  static BatchKey of(const Material& m, const Mesh* mesh, bool outlined, bool visible, bool receiveShadows) {
    return {m.texture.get(), m.unlit, m.waves, mesh, outlined, !visible, !receiveShadows};
  }

  friend bool operator==(const BatchKey&, const BatchKey&) = default;
  friend std::partial_ordering operator<=>(const BatchKey&, const BatchKey&) = default;
};

}  // namespace eng
