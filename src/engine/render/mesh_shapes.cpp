// Lathe, extrusion and displaced ground meshes (see mesh_shapes.hpp).
#include "engine/render/mesh_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {

// Builds indexed triangle meshes from a handful of numbers. Each maker checks its input first and
// returns null with a reason before it creates a mesh; after that it appends vertices through
// addVertex and triangles through orientedTri, and calls finish() once the geometry is complete.
// orientedTri takes the winding from the vertex normals, so a maker must give its vertices correct
// normals before it adds their faces. Nothing is kept between calls: the ground's noise is a pure
// function of position and seed, so equal shapes give equal meshes.
constexpr float kPi = std::numbers::pi_v<float>;

void fail(std::string* error, const char* why) {
  if (error) *error = why;
}

// Returns the new vertex's index, which callers use to build triangles. The normal also fills the
// vertex's fourth member.
std::uint32_t addVertex(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
  m.vertices.push_back({p, n, uv, n});
  return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Wound so that the face agrees with its vertex normals; slivers are dropped.
void orientedTri(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const glm::vec3 fn = glm::cross(m.vertices[b].position - m.vertices[a].position,
                                  m.vertices[c].position - m.vertices[a].position);
  // The cross product's length is twice the triangle's area, so this drops faces under about 5e-8
  // square units. The lathe relies on it where a quad collapses at a pole or a crease.
  if (glm::dot(fn, fn) < 1e-14f) return;
  // Swapping two corners reverses the winding. Callers may therefore pass corners in either order,
  // as long as the normals point to the visible side.
  if (glm::dot(fn, m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Shoelace sum: positive when the points run counter-clockwise with x to the right and the second
// coordinate up. The square (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1; reversed it gives
// -1.
float signedArea(const std::vector<glm::vec2>& poly) {
  float a = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a * 0.5f;
}

float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// True when two edges that are not neighbours cross.
bool crossesItself(const std::vector<glm::vec2>& poly) {
  const std::size_t n = poly.size();
  auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 p) { return cross2(b - a, p - a); };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      // Neighbouring edges share a corner, and so do the first and the last edge.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      const glm::vec2 a = poly[i], b = poly[(i + 1) % n], c = poly[j], d = poly[(j + 1) % n];
      const float s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
      // The edges cross when each one's ends lie strictly on opposite sides of the other. Edges
      // that only touch give a product of 0 and do not count.
      if (s1 * s2 < 0 && s3 * s4 < 0) return true;
    }
  return false;
}

// Ear clipping of a simple polygon: index triples into `poly`. Empty when the
// polygon is degenerate or crosses itself so that no ear is left.
std::vector<std::uint32_t> triangulate(const std::vector<glm::vec2>& poly) {
  std::vector<std::uint32_t> left(poly.size()), out;
  for (std::size_t i = 0; i < poly.size(); ++i) left[i] = static_cast<std::uint32_t>(i);
  // Multiplying the cross products by this sign lets the tests below treat both windings as
  // counter-clockwise.
  const float orient = signedArea(poly) > 0 ? 1.0f : -1.0f;
  std::size_t guard = 0;
  // Each pass clips one ear, so n points need n - 3 passes; the guard is an upper bound well above
  // that.
  while (left.size() > 3 && guard++ < poly.size() * poly.size()) {
    bool clipped = false;
    for (std::size_t i = 0; i < left.size(); ++i) {
      const std::uint32_t ia = left[(i + left.size() - 1) % left.size()], ib = left[i],
                          ic = left[(i + 1) % left.size()];
      const glm::vec2 a = poly[ia], b = poly[ib], c = poly[ic];
      if (cross2(b - a, c - b) * orient <= 0) continue;  // a reflex corner is no ear
      bool empty = true;
      for (std::uint32_t k : left) {
        if (k == ia || k == ib || k == ic) continue;
        const glm::vec2 p = poly[k];
        // A point on the triangle's border counts as inside and blocks the ear, hence >= rather
        // than >. For the unit square the first ear is (3, 0, 1), as point 2 lies beyond its long
        // side; the rest is (1, 2, 3).
        if (cross2(b - a, p - a) * orient >= 0 && cross2(c - b, p - b) * orient >= 0 &&
            cross2(a - c, p - c) * orient >= 0) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out.insert(out.end(), {ia, ib, ic});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    // A full round without an ear would repeat forever, so give up; the caller reports the empty
    // list as an error.
    if (!clipped) return {};
  }
  if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
  return out;
}

// Value noise: a hash per lattice point, blended smoothly; 0..1.
float lattice(int x, int z, std::uint32_t seed) {
  // Negative coordinates wrap to large unsigned values, which is well defined, so the hash works
  // on both sides of the origin.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u ^
                    seed * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // 24 bits fit a float exactly, so the result covers 0 to 1 with both ends included.
  return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu);
}

float valueNoise(float x, float z, std::uint32_t seed) {
  // floor, not a plain cast, keeps the fraction in 0..1 for negative coordinates: -0.25 lies in
  // cell -1 at fraction 0.75.
  const float fx = std::floor(x), fz = std::floor(z);
  const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  float tx = x - fx, tz = z - fz;
  // This easing has zero slope at 0 and 1, so the surface shows no creases along the lattice
  // lines.
  tx = tx * tx * (3 - 2 * tx);
  tz = tz * tz * (3 - 2 * tz);
  const float a = lattice(ix, iz, seed), b = lattice(ix + 1, iz, seed);
  const float c = lattice(ix, iz + 1, seed), d = lattice(ix + 1, iz + 1, seed);
  return glm::mix(glm::mix(a, b, tx), glm::mix(c, d, tx), tz);
}

// Three octaves, 0..1.
float fractalNoise(float x, float z, std::uint32_t seed) {
  // The weights add up to 1, which keeps the sum within 0..1. Each octave has its own seed and so
  // its own lattice values.
  return (valueNoise(x, z, seed) * 0.57f + valueNoise(x * 2.03f, z * 2.03f, seed + 1) * 0.29f +
          valueNoise(x * 4.11f, z * 4.11f, seed + 2) * 0.14f);
}

float smooth(float e0, float e1, float x) {
  // The lower bound on the width avoids a division by zero when both edges are equal; the ramp
  // then becomes a step.
  const float t = std::clamp((x - e0) / std::max(e1 - e0, 1e-6f), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

std::shared_ptr<Mesh> makeLathe(const LatheShape& s, std::string* error) {
  if (s.profile.size() < 2) return fail(error, "a lathe profile needs two points or more"), nullptr;
  if (s.segments < 3 || s.segments > 256) return fail(error, "lathe segments must be 3 to 256"), nullptr;
  // Written as !(x >= 0) so that NaN is refused too.
  for (glm::vec2 p : s.profile)
    if (!(p.x >= 0) || !std::isfinite(p.x) || !std::isfinite(p.y))
      return fail(error, "lathe radii must be finite and 0 or more"), nullptr;
  auto m = std::make_shared<Mesh>();
  const auto& pr = s.profile;
  const std::size_t n = pr.size();
  // The outward normal of the profile at each point, from its neighbours; a point
  // given twice is a crease: each copy takes the side it belongs to.
  auto normalAt = [&](std::size_t i) {
    std::size_t a = i == 0 ? 0 : i - 1, b = i + 1 < n ? i + 1 : i;
    // For (1,0), (1,1), (1,1), (0,1) the first copy of (1,1) looks back along (0,1) and gets the
    // normal (1,0), outwards; the second looks ahead along (-1,0) and gets (0,1), upwards.
    if (i + 1 < n && pr[i] == pr[i + 1]) b = i, a = i == 0 ? 0 : i - 1;
    if (i > 0 && pr[i] == pr[i - 1]) a = i, b = i + 1 < n ? i + 1 : i;
    glm::vec2 t = pr[b] - pr[a];
    if (glm::dot(t, t) < 1e-12f) t = glm::vec2(0, 1);
    // The tangent turned a quarter clockwise points away from the axis only for a profile that
    // runs from bottom to top.
    return glm::normalize(glm::vec2(t.y, -t.x));
  };
  float length = 0;
  std::vector<float> along(n, 0.0f);
  for (std::size_t i = 1; i < n; ++i) along[i] = length += glm::length(pr[i] - pr[i - 1]);
  const int seg = s.segments;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 nn = normalAt(i);
    // One vertex more than there are segments: the last repeats the first position with u = 1, so
    // the texture does not run backwards across the seam.
    for (int k = 0; k <= seg; ++k) {
      const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(seg);
      const glm::vec3 dir(std::cos(a), 0, std::sin(a));
      addVertex(*m, dir * pr[i].x + glm::vec3(0, pr[i].y, 0),
                glm::normalize(dir * nn.x + glm::vec3(0, nn.y, 0)),
                {static_cast<float>(k) / static_cast<float>(seg), length > 0 ? along[i] / length : 0});
    }
  }
  const auto row = static_cast<std::uint32_t>(seg + 1);
  for (std::uint32_t i = 0; i + 1 < n; ++i)
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(seg); ++k) {
      const std::uint32_t a = i * row + k, b = a + 1, c = a + row, d = c + 1;
      orientedTri(*m, a, b, d);
      orientedTri(*m, a, d, c);
    }
  for (int end = 0; end < 2; ++end) {
    const glm::vec2 p = end == 0 ? pr.front() : pr.back();
    // An end on the axis is already closed by the side surface.
    if (p.x <= 1e-6f) continue;
    const glm::vec3 up(0, end == 0 ? -1.0f : 1.0f, 0);
    const std::uint32_t centre = addVertex(*m, {0, p.y, 0}, up, {0.5f, 0.5f});
    // The rim gets its own vertices with a vertical normal, since sharing those of the side would
    // shade the edge as if it were round.
    for (int k = 0; k <= seg; ++k) {
      const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(seg);
      addVertex(*m, {std::cos(a) * p.x, p.y, std::sin(a) * p.x}, up,
                {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(seg); ++k)
      orientedTri(*m, centre, centre + 1 + k, centre + 2 + k);
  }
  m->name = "Lathe";
  m->finish();
  return m;
}

std::shared_ptr<Mesh> makeExtrusion(const ExtrusionShape& s, std::string* error) {
  if (s.outline.size() < 3) return fail(error, "an extrusion outline needs three points or more"), nullptr;
  if (!(s.height > 0) || !std::isfinite(s.height))
    return fail(error, "an extrusion height must be above 0"), nullptr;
  for (glm::vec2 p : s.outline)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return fail(error, "outline points must be finite"), nullptr;
  const float area = signedArea(s.outline);
  if (std::abs(area) < 1e-8f) return fail(error, "the outline encloses no area"), nullptr;
  if (crossesItself(s.outline)) return fail(error, "the outline crosses itself"), nullptr;
  const auto tris = triangulate(s.outline);
  if (tris.empty()) return fail(error, "the outline could not be cut into triangles"), nullptr;
  auto m = std::make_shared<Mesh>();
  const std::size_t n = s.outline.size();
  float perimeter = 0;
  for (std::size_t i = 0; i < n; ++i) perimeter += glm::length(s.outline[(i + 1) % n] - s.outline[i]);
  float run = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 a = s.outline[i], b = s.outline[(i + 1) % n], d = b - a;
    if (glm::dot(d, d) < 1e-12f) continue;
    // Points outwards for a counter-clockwise outline: the edge (1,0) along the bottom of a square
    // gives (0,-1). A clockwise outline needs it reversed.
    glm::vec2 out2 = glm::normalize(glm::vec2(d.y, -d.x));
    if (area < 0) out2 = -out2;
    const glm::vec3 nrm(out2.x, 0, out2.y);
    // u0 must be read before run grows. Over a unit square's second wall u goes from 0.25 to 0.5.
    const float u0 = run / perimeter, u1 = (run += glm::length(d)) / perimeter;
    const auto v0 = addVertex(*m, {a.x, 0, a.y}, nrm, {u0, 0}),
               v1 = addVertex(*m, {b.x, 0, b.y}, nrm, {u1, 0});
    const auto v2 = addVertex(*m, {b.x, s.height, b.y}, nrm, {u1, 1});
    const auto v3 = addVertex(*m, {a.x, s.height, a.y}, nrm, {u0, 1});
    orientedTri(*m, v0, v1, v2);
    orientedTri(*m, v0, v2, v3);
  }
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? 0.0f : s.height;
    const glm::vec3 nrm(0, cap == 0 ? -1.0f : 1.0f, 0);
    const auto base = static_cast<std::uint32_t>(m->vertices.size());
    for (glm::vec2 p : s.outline) addVertex(*m, {p.x, y, p.y}, nrm, p);
    // Both caps use the same index triples; orientedTri turns them to face down or up according to
    // the normal.
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3)
      orientedTri(*m, base + tris[t], base + tris[t + 1], base + tris[t + 2]);
  }
  m->name = "Extrusion";
  m->finish();
  return m;
}

float groundHeight(const GroundShape& s, float x, float z) {
  const float r = std::sqrt(x * x + z * z);
  float h = 0;
  if (s.amplitude != 0) {
    // The hills fade in over the 6 units beyond flatRadius.
    const float rise = smooth(s.flatRadius, s.flatRadius + 6.0f, r);
    h += s.amplitude * rise * fractalNoise(x * s.frequency, z * s.frequency, s.seed);
  }
  if (s.shoreRadius > 0 && s.drop != 0) {
    // A wavering coast: the shore's distance varies by a quarter around the island.
    const float coast = s.shoreRadius * (0.85f + 0.3f * valueNoise(x * 0.08f + 17.0f, z * 0.08f, s.seed + 7));
    h -= s.drop * smooth(coast - 1.5f, coast + 1.5f, r);
  }
  return h;
}

std::shared_ptr<Mesh> makeGround(const GroundShape& s, std::string* error) {
  if (!(s.size > 0) || !std::isfinite(s.size)) return fail(error, "a ground size must be above 0"), nullptr;
  if (s.cells < 1 || s.cells > 512) return fail(error, "ground cells must be 1 to 512"), nullptr;
  for (float v : {s.amplitude, s.frequency, s.flatRadius, s.shoreRadius, s.drop, s.holeRadius, s.holeCentre.x,
                  s.holeCentre.y})
    if (!std::isfinite(v)) return fail(error, "ground values must be finite"), nullptr;
  auto m = std::make_shared<Mesh>();
  const int n = s.cells;
  const float step = s.size / static_cast<float>(n), half = s.size * 0.5f;
  m->vertices.reserve(static_cast<std::size_t>((n + 1) * (n + 1)));
  for (int r = 0; r <= n; ++r)
    for (int c = 0; c <= n; ++c) {
      const float x = -half + step * static_cast<float>(c), z = -half + step * static_cast<float>(r);
      const float e = step * 0.5f;
      // The slope comes from the height function half a step to each side, not from neighbouring
      // vertices, so the grid's border needs no special case.
      const float dx = groundHeight(s, x + e, z) - groundHeight(s, x - e, z);
      const float dz = groundHeight(s, x, z + e) - groundHeight(s, x, z - e);
      addVertex(
          *m, {x, groundHeight(s, x, z), z}, glm::normalize(glm::vec3(-dx, 2 * e, -dz)),
          {static_cast<float>(c) / static_cast<float>(n), static_cast<float>(r) / static_cast<float>(n)});
    }
  const auto row = static_cast<std::uint32_t>(n + 1);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(n); ++r)
    for (std::uint32_t c = 0; c < static_cast<std::uint32_t>(n); ++c) {
      const std::uint32_t a = r * row + c, b = a + 1, d = a + row, e = d + 1;
      if (s.holeRadius > 0) {
        const auto inHole = [&](std::uint32_t i) {
          const glm::vec2 p(m->vertices[i].position.x, m->vertices[i].position.z);
          return glm::length(p - s.holeCentre) <= s.holeRadius;
        };
        // A cell with even one corner outside stays, so the hole never reaches past its radius.
        // The vertices of dropped cells remain in the buffer, which keeps the index arithmetic
        // above valid.
        if (inHole(a) && inHole(b) && inHole(d) && inHole(e)) continue;
      }
      orientedTri(*m, a, b, e);
      orientedTri(*m, a, e, d);
    }
  m->name = "Ground";
  m->finish();
  return m;
}

}  // namespace eng
