// Meshes generated from a few numbers, for scenery that is more than the unit
// primitives: a lathe (a profile turned about Y), an extrusion (an outline pulled
// up along Y) and a displaced ground grid. Scene files name them with a recipe
// object (render_components.hpp); the recipe is kept on the mesh for writing back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh.hpp"

namespace eng {

// A profile of (radius, height) points from bottom to top, turned about the Y axis.
// A point of radius 0 closes the surface there (a pointed or rounded end); an end
// with a radius gets a flat cap. Needs two points or more, radii >= 0.
struct LatheShape {
  std::vector<glm::vec2> profile;
  int segments = 24;  // around the axis, 3 to 256
};

// A simple polygon in the XZ plane (counter-clockwise or clockwise, not crossing
// itself) pulled up from y = 0 to y = height, capped at both ends.
struct ExtrusionShape {
  std::vector<glm::vec2> outline;  // (x, z), three points or more
  float height = 1.0f;
};

// A square grid of size x size units centred on the origin, raised by smooth
// value noise: flat (y = 0) within `flatRadius` of the centre, rising to
// `amplitude` beyond it; past `shoreRadius` the ground falls by `drop` (an
// island's edge into the sea, when drop > 0). The same values give the same mesh.
struct GroundShape {
  float size = 40.0f;
  int cells = 64;  // a side, 1 to 512
  float amplitude = 0.0f;
  float frequency = 0.15f;  // noise cells per unit
  float flatRadius = 0.0f;
  float shoreRadius = 0.0f;  // 0: no shore
  float drop = 0.0f;
  std::uint32_t seed = 1;
  // Cells whose corners all lie within holeRadius of holeCentre (x, z) are left
  // out: a sea has no triangles under an island that always covers them (with
  // multisampling, a CPU rasterizer shades every covered pixel, hidden or not).
  float holeRadius = 0.0f;
  glm::vec2 holeCentre{0.0f};
};

// The meshes; null, with the reason in `error`, when the values cannot make one.
std::shared_ptr<Mesh> makeLathe(const LatheShape& shape, std::string* error = nullptr);
std::shared_ptr<Mesh> makeExtrusion(const ExtrusionShape& shape, std::string* error = nullptr);
std::shared_ptr<Mesh> makeGround(const GroundShape& shape, std::string* error = nullptr);

// The height of a GroundShape's surface at (x, z), as its mesh has it at grid points.
float groundHeight(const GroundShape& shape, float x, float z);

}  // namespace eng
