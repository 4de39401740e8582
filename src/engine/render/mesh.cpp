// Mesh primitives and the GPU upload of meshes.
#include "engine/render/mesh.hpp"

#include <epoxy/gl.h>

#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "engine/render/texture.hpp"

namespace eng {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Builder {
  Mesh& m;
  // uv is given with v up the surface; stored with v down, as images are stored
  // top row first, so a texture shows upright (on a plane seen from above with
  // +Z up, on a sphere with its top row at the north pole).
  std::uint32_t add(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back({p, n, {uv.x, 1.0f - uv.y}, n});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
  }
  // Counter-clockwise (a, b, c) seen from the side the normal points to.
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
  }
  // A grid of (cols+1) x (rows+1) vertices from f(u, v) in [0,1]^2; f returns
  // position and normal. Winding is fixed afterwards by the normal (see orient()).
  template <typename F>
  void grid(int cols, int rows, F f) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c) {
        glm::vec2 uv(float(c) / cols, float(r) / rows);
        auto [p, n] = f(uv.x, uv.y);
        add(p, n, uv);
      }
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        std::uint32_t i0 = base + r * (cols + 1) + c, i1 = i0 + 1, i2 = i0 + cols + 1, i3 = i2 + 1;
        orientedTri(i0, i1, i3);
        orientedTri(i0, i3, i2);
      }
  }
  // Adds the triangle wound so that its face normal agrees with the vertex normals
  // (degenerate triangles at poles are skipped).
  void orientedTri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const auto& A = m.vertices[a];
    const auto& B = m.vertices[b];
    const auto& C = m.vertices[c];
    glm::vec3 fn = glm::cross(B.position - A.position, C.position - A.position);
    if (glm::dot(fn, fn) < 1e-14f) return;
    if (glm::dot(fn, A.normal + B.normal + C.normal) < 0) std::swap(b, c);
    tri(a, b, c);
  }
  // Flat quad with corners in counter-clockwise order seen from the normal side.
  void quad(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 n) {
    auto a = add(p0, n, {0, 0}), b = add(p1, n, {1, 0}), c = add(p2, n, {1, 1}), d = add(p3, n, {0, 1});
    orientedTri(a, b, c);
    orientedTri(a, c, d);
  }
  // A disc (cap) at height y facing `up` (true: +Y).
  void disc(float y, float radius, int segments, bool up) {
    glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
    auto centre = add({0, y, 0}, n, {0.5f, 0.5f});
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * i / segments;
      glm::vec3 p(std::cos(a) * radius, y, std::sin(a) * radius);
      add(p, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) orientedTri(centre, base + i, base + i + 1);
  }
};

void makeBox(Mesh& m) {
  Builder b{m};
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (int s = -1; s <= 1; s += 2) {
      glm::vec3 n(0);
      n[axis] = float(s);
      glm::vec3 u(0), v(0);
      u[(axis + 1) % 3] = h;
      v[(axis + 2) % 3] = h;
      glm::vec3 c = n * h;
      b.quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
    }
}

void makeSphere(Mesh& m, int cols = 32, int rows = 16) {
  Builder{m}.grid(cols, rows, [](float u, float v) {
    float th = u * 2 * kPi, ph = v * kPi;
    glm::vec3 n(std::sin(ph) * std::cos(th), -std::cos(ph), std::sin(ph) * std::sin(th));
    return std::tuple{n * 0.5f, n};
  });
}

void makeCylinder(Mesh& m, float topRadius, int segments = 32) {
  Builder b{m};
  const float r = 0.5f;
  // Side normal tilts for a cone: slope of radius change over height 1.
  const float slope = r - topRadius;
  b.grid(segments, 1, [&](float u, float v) {
    float a = u * 2 * kPi;
    float rad = r + (topRadius - r) * v;
    glm::vec3 n = glm::normalize(glm::vec3(std::cos(a), slope, std::sin(a)));
    return std::tuple{glm::vec3(std::cos(a) * rad, v - 0.5f, std::sin(a) * rad), n};
  });
  b.disc(-0.5f, r, segments, false);
  if (topRadius > 0) b.disc(0.5f, topRadius, segments, true);
}

void makeCapsule(Mesh& m, int cols = 32, int rowsPerCap = 8) {
  // Radius 0.25, total height 1: hemispheres centred at y = +-0.25.
  const float r = 0.25f, half = 0.25f;
  const int rows = rowsPerCap * 2 + 1;
  Builder{m}.grid(cols, rows, [&](float u, float v) {
    float th = u * 2 * kPi;
    int row = static_cast<int>(std::lround(v * rows));
    // Rows 0..rowsPerCap: bottom cap; rowsPerCap+1..rows: top cap.
    bool top = row > rowsPerCap;
    float ph = top ? kPi * 0.5f * float(row - 1) / rowsPerCap : kPi * 0.5f * float(row) / rowsPerCap;
    glm::vec3 n(std::sin(ph) * std::cos(th), -std::cos(ph), std::sin(ph) * std::sin(th));
    glm::vec3 p = n * r + glm::vec3(0, top ? half : -half, 0);
    return std::tuple{p, n};
  });
}

void makeTorus(Mesh& m, int cols = 32, int rows = 16) {
  const float minor = 0.15f, major = 0.35f;
  Builder{m}.grid(cols, rows, [&](float u, float v) {
    float a = u * 2 * kPi, b = v * 2 * kPi;
    glm::vec3 ring(std::cos(a), 0, std::sin(a));
    glm::vec3 n = ring * std::cos(b) + glm::vec3(0, std::sin(b), 0);
    return std::tuple{ring * major + n * minor, n};
  });
}

void makePlane(Mesh& m) {
  Builder{m}.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
}

void makeRoundedBox(Mesh& m, float radius = 0.1f, int steps = 4) {
  // Each face is a grid over the box face whose points are pulled onto the
  // surface at distance `radius` from the inner box. Grid lines are dense in the
  // corner bands (where the surface curves) and one cell spans the flat middle.
  const float inner = 0.5f - radius;
  const int cells = 2 * steps + 1;
  auto coord = [&](float s) {
    int k = static_cast<int>(std::lround(s * cells));
    if (k <= steps) return -0.5f + radius * float(k) / steps;
    return inner + radius * float(k - steps - 1) / steps;
  };
  auto face = [&](glm::vec3 n, glm::vec3 u, glm::vec3 v) {
    Builder{m}.grid(cells, cells, [&](float s, float t) {
      glm::vec3 p = n * 0.5f + u * coord(s) + v * coord(t);
      glm::vec3 q = glm::clamp(p, glm::vec3(-inner), glm::vec3(inner));
      glm::vec3 dir = glm::normalize(p - q);
      return std::tuple{q + dir * radius, dir};
    });
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int sgn = -1; sgn <= 1; sgn += 2) {
      glm::vec3 n(0), u(0), v(0);
      n[axis] = float(sgn);
      u[(axis + 1) % 3] = 1;
      v[(axis + 2) % 3] = 1;
      face(n, u, v);
    }
}

}  // namespace

std::string_view primitiveShapeName(PrimitiveShape s) {
  static constexpr std::array<std::string_view, 8> names{"Box",   "Sphere",  "Cylinder", "Cone",
                                                         "Torus", "Capsule", "Plane",    "RoundedBox"};
  return names[static_cast<std::size_t>(s)];
}

std::shared_ptr<Mesh> Mesh::makePrimitive(PrimitiveShape shape) {
  auto m = std::make_shared<Mesh>();
  m->name = std::string(primitiveShapeName(shape));
  switch (shape) {
    case PrimitiveShape::Box:
      makeBox(*m);
      break;
    case PrimitiveShape::Sphere:
      makeSphere(*m);
      break;
    case PrimitiveShape::Cylinder:
      makeCylinder(*m, 0.5f);
      break;
    case PrimitiveShape::Cone:
      makeCylinder(*m, 0.0f);
      break;
    case PrimitiveShape::Torus:
      makeTorus(*m);
      break;
    case PrimitiveShape::Capsule:
      makeCapsule(*m);
      break;
    case PrimitiveShape::Plane:
      makePlane(*m);
      break;
    case PrimitiveShape::RoundedBox:
      makeRoundedBox(*m);
      break;
  }
  m->finish();
  return m;
}

namespace {

// The coarser copies of a shared primitive, finest first, by the bounding
// radius on screen (in pixels) below which each is drawn. A round shape drawn
// with n segments dips below its true surface by about r(1 - cos(pi / n)) along
// an edge and twice that in the middle of a face; at the top of its band every
// copy stays within about half a pixel of the round shape (the shape's own
// radius is at most 0.58 of the bounding one), which multisampled edges hardly
// show, and the shape keeps the vertices where it reaches its bounds.
struct CoarserLevel {
  float belowPixels;
  int segments;     // around the shape (full mesh: 32)
  int rows;         // sphere and torus rows (full: 16)
  int capRows;      // rows of each capsule cap (full: 8)
  int cornerSteps;  // rounded box corner steps (full: 4); 0: a plain box
  // The torus and the rounded box have a copy at this level too. Six rows would
  // miss the torus's top and bottom (its thin tube also needs more), and corner
  // steps come whole: without one, those two keep their finer copy through the band.
  bool torusAndRoundedBox = true;
};
constexpr std::array<CoarserLevel, 5> kCoarserLevels{{
    {40.0f, 24, 12, 6, 3},
    {20.0f, 16, 8, 4, 2},
    {14.0f, 12, 6, 3, 2, false},
    {6.5f, 8, 4, 2, 1},
    {3.5f, 8, 4, 2, 0},
}};

// Level 1.. of `shape`; null for shapes that are already few triangles.
std::shared_ptr<Mesh> makeCoarser(PrimitiveShape shape, int level) {
  const CoarserLevel& l = kCoarserLevels[static_cast<std::size_t>(level - 1)];
  // Past the quarter level only the rounded box goes on (to a plain box): the
  // round shapes are a few dozen triangles there, and fewer segments would lose
  // the points where they reach their bounds, so they would shrink on screen.
  if (l.cornerSteps == 0 && shape != PrimitiveShape::RoundedBox) return nullptr;
  if (!l.torusAndRoundedBox && (shape == PrimitiveShape::RoundedBox || shape == PrimitiveShape::Torus))
    return nullptr;
  auto m = std::make_shared<Mesh>();
  m->name = std::string(primitiveShapeName(shape)) + " (coarser " + std::to_string(level) + ")";
  switch (shape) {
    case PrimitiveShape::Sphere:
      makeSphere(*m, l.segments, l.rows);
      break;
    case PrimitiveShape::Cylinder:
      makeCylinder(*m, 0.5f, l.segments);
      break;
    case PrimitiveShape::Cone:
      makeCylinder(*m, 0.0f, l.segments);
      break;
    case PrimitiveShape::Torus:
      makeTorus(*m, l.segments, l.rows);
      break;
    case PrimitiveShape::Capsule:
      makeCapsule(*m, l.segments, l.capRows);
      break;
    case PrimitiveShape::RoundedBox:
      // At a few pixels the rounded edges are narrower than a pixel.
      if (l.cornerSteps == 0)
        makeBox(*m);
      else
        makeRoundedBox(*m, 0.1f, l.cornerSteps);
      break;
    case PrimitiveShape::Box:
    case PrimitiveShape::Plane:
      return nullptr;
  }
  m->finish();
  return m;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::primitive(PrimitiveShape shape) {
  static std::map<PrimitiveShape, std::shared_ptr<Mesh>> cache;
  auto& slot = cache[shape];
  if (!slot) {
    slot = makePrimitive(shape);
    Mesh* finer = slot.get();
    for (int level = 1; level <= static_cast<int>(kCoarserLevels.size()); ++level) {
      auto c = makeCoarser(shape, level);
      if (!c) continue;  // none at this level: the finer copy spans its band too
      finer->coarser = c;
      finer->coarserBelowPixels = kCoarserLevels[static_cast<std::size_t>(level - 1)].belowPixels;
      finer = c.get();
    }
  }
  return slot;
}

Mesh::~Mesh() { deleteGpu(); }

std::uint64_t Mesh::nextStamp() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

void Mesh::finish() {
  stamp_ = nextStamp();
  boundsMin_ = glm::vec3(1e30f);
  boundsMax_ = glm::vec3(-1e30f);
  for (auto& v : vertices) {
    boundsMin_ = glm::min(boundsMin_, v.position);
    boundsMax_ = glm::max(boundsMax_, v.position);
  }
  if (vertices.empty()) boundsMin_ = boundsMax_ = glm::vec3(0);
  // Smooth normals: sum the normals of vertices sharing a (quantised) position.
  std::map<std::tuple<long, long, long>, glm::vec3> sums;
  auto key = [](glm::vec3 p) {
    return std::tuple{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
  };
  for (auto& v : vertices) sums[key(v.position)] += v.normal;
  for (auto& v : vertices) {
    glm::vec3 s = sums[key(v.position)];
    v.smoothNormal = glm::dot(s, s) > 1e-12f ? glm::normalize(s) : v.normal;
  }
  dirty_ = true;
}

void Mesh::deleteGpu() {
  if (vao_ != 0 && generation_ == gpu::generation() && gpu::available()) {
    GLuint a = vao_, b[2] = {vbo_, ibo_};
    glDeleteVertexArrays(1, &a);
    glDeleteBuffers(2, b);
  }
  vao_ = vbo_ = ibo_ = 0;
}

bool Mesh::bind() {
  if (!gpu::available() || indices.empty()) return false;
  if (vao_ != 0 && generation_ != gpu::generation()) {
    vao_ = vbo_ = ibo_ = 0;
    dirty_ = true;
  }
  if (vao_ == 0) {
    GLuint a = 0, b[2] = {0, 0};
    glGenVertexArrays(1, &a);
    glGenBuffers(2, b);
    vao_ = a;
    vbo_ = b[0];
    ibo_ = b[1];
    generation_ = gpu::generation();
    dirty_ = true;
  }
  glBindVertexArray(vao_);
  if (dirty_) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, smoothNormal)));
    dirty_ = false;
    ++uploadCount_;
  }
  return true;
}

}  // namespace eng
