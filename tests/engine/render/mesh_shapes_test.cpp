// Generated meshes: lathes and extrusions are closed and wound outwards (their
// enclosed volume comes out right and positive), the ground keeps its promises
// (flat middle, shore drop, same seed same mesh), and bad values are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "engine/render/mesh_shapes.hpp"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Signed volume by the divergence theorem: positive only when every triangle is
// counter-clockwise seen from outside, and right only when the surface is closed.
float enclosedVolume(const eng::Mesh& m) {
  double v = 0;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const glm::dvec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                     c = m.vertices[m.indices[i + 2]].position;
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return static_cast<float>(v);
}

// Each triangle's face normal agrees with its vertices' normals (lighting faces out).
int facesAgainstTheirNormals(const eng::Mesh& m) {
  int wrong = 0;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const auto& a = m.vertices[m.indices[i]];
    const auto& b = m.vertices[m.indices[i + 1]];
    const auto& c = m.vertices[m.indices[i + 2]];
    const glm::vec3 fn = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(fn, a.normal + b.normal + c.normal) <= 0) ++wrong;
  }
  return wrong;
}

TEST(MeshShapes, LathesAndExtrusionsAreClosedAndFaceOutwards) {
  const int n = 48;
  // A regular n-gon of radius r has area n r^2 sin(2 pi / n) / 2.
  const float ring = n * std::sin(2 * kPi / n) / (2 * kPi);
  struct Case {
    const char* name;
    std::shared_ptr<eng::Mesh> mesh;
    float volume;
  };
  eng::ExtrusionShape square{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0.5f};
  eng::ExtrusionShape squareClockwise{{{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 0.5f};
  // An L of three unit squares: concave, so a fan from one corner would spill out.
  eng::ExtrusionShape ell{{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0f};
  const Case cases[] = {
      {"cylinder", eng::makeLathe({{{0.5f, 0}, {0.5f, 1}}, n}), kPi * 0.25f * ring},
      {"cone", eng::makeLathe({{{0.5f, 0}, {0, 1}}, n}), kPi * 0.25f / 3 * ring},
      // A pot: a creased rim (the point given twice) and a closed bottom.
      {"cup", eng::makeLathe({{{0, 0}, {0.4f, 0}, {0.4f, 0}, {0.5f, 1}, {0.5f, 1}, {0, 1}}, n}),
       kPi / 3 * (0.16f + 0.2f + 0.25f) * ring},
      {"square", eng::makeExtrusion(square), 2.0f},
      {"square, clockwise", eng::makeExtrusion(squareClockwise), 2.0f},
      {"L", eng::makeExtrusion(ell), 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.mesh, nullptr);
    EXPECT_NEAR(enclosedVolume(*c.mesh), c.volume, c.volume * 0.01f);
    EXPECT_EQ(facesAgainstTheirNormals(*c.mesh), 0);
  }
}

TEST(MeshShapes, GroundIsFlatInTheMiddleDropsAtTheShoreAndRepeatsWithItsSeed) {
  eng::GroundShape g;
  g.size = 60;
  g.cells = 60;
  g.amplitude = 2.0f;
  g.flatRadius = 8;
  g.shoreRadius = 20;
  g.drop = 3;
  const auto a = eng::makeGround(g);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->vertices.size(), 61u * 61u);
  EXPECT_EQ(facesAgainstTheirNormals(*a), 0);
  bool rises = false;
  for (const auto& v : a->vertices) {
    const float r = std::hypot(v.position.x, v.position.z);
    EXPECT_FLOAT_EQ(v.position.y, eng::groundHeight(g, v.position.x, v.position.z));
    if (r <= g.flatRadius) EXPECT_EQ(v.position.y, 0.0f) << r;
    // The coast wavers within 15 % of the shore radius, and falls over 1.5 units past it.
    if (r >= g.shoreRadius * 1.15f + 1.5f) EXPECT_LT(v.position.y, g.amplitude - g.drop + 1e-3f) << r;
    if (r > g.flatRadius + 6 && r < g.shoreRadius * 0.85f - 1.5f && v.position.y > 0.2f) rises = true;
  }
  EXPECT_TRUE(rises) << "hills between the flat middle and the shore";

  const auto again = eng::makeGround(g);
  g.seed = 2;
  const auto other = eng::makeGround(g);
  int same = 0, differs = 0;
  for (std::size_t i = 0; i < a->vertices.size(); ++i) {
    same += a->vertices[i].position == again->vertices[i].position;
    differs += a->vertices[i].position != other->vertices[i].position;
  }
  EXPECT_EQ(same, static_cast<int>(a->vertices.size()));
  EXPECT_GT(differs, static_cast<int>(a->vertices.size()) / 4);
}

TEST(MeshShapes, AGroundsHoleLeavesOutOnlyTheCellsWhollyInsideIt) {
  // 10 x 10 cells of one unit around the origin: grid points lie on whole numbers.
  eng::GroundShape g;
  g.size = 10;
  g.cells = 10;
  const auto whole = eng::makeGround(g);
  ASSERT_NE(whole, nullptr);
  ASSERT_EQ(whole->indices.size(), 10u * 10u * 6u);
  struct Case {
    float radius;
    glm::vec2 centre;
    std::size_t cellsLeftOut;
  };
  // 1.5 holds the 3 x 3 points around its centre (the four cells between them);
  // 1.0 no whole cell (a corner of each lies at sqrt 2); 2.3 the 5 x 5 block less
  // the corner cells that reach (2, 2), with 12 cells wholly inside it; at the
  // grid's edge only the part on the grid counts.
  for (const Case c : {Case{1.5f, {0, 0}, 4}, Case{1.0f, {0, 0}, 0}, Case{2.3f, {0, 0}, 12},
                       Case{1.5f, {3, -2}, 4}, Case{1.5f, {5, 5}, 1}, Case{100.0f, {0, 0}, 100}}) {
    g.holeRadius = c.radius;
    g.holeCentre = c.centre;
    const auto holed = eng::makeGround(g);
    ASSERT_NE(holed, nullptr) << c.radius;
    EXPECT_EQ(holed->vertices.size(), whole->vertices.size()) << "the grid stays: " << c.radius;
    EXPECT_EQ(holed->indices.size(), (100u - c.cellsLeftOut) * 6u) << c.radius;
  }
}

TEST(MeshShapes, ValuesThatMakeNoMeshAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<eng::Mesh>(std::string*)> make;
    const char* mentions;
  };
  const Case cases[] = {
      {"lathe of one point",
       [](std::string* e) {
         return eng::makeLathe({{{1, 0}}, 8}, e);
       },
       "two points"},
      {"negative radius",
       [](std::string* e) {
         return eng::makeLathe({{{-1, 0}, {1, 1}}, 8}, e);
       },
       "radii"},
      {"two segments",
       [](std::string* e) {
         return eng::makeLathe({{{1, 0}, {1, 1}}, 2}, e);
       },
       "segments"},
      {"outline of two points",
       [](std::string* e) {
         return eng::makeExtrusion({{{0, 0}, {1, 0}}, 1}, e);
       },
       "three points"},
      {"points in a row",
       [](std::string* e) {
         return eng::makeExtrusion({{{0, 0}, {1, 0}, {2, 0}}, 1}, e);
       },
       "no area"},
      {"bow tie",
       [](std::string* e) {
         return eng::makeExtrusion({{{0, 0}, {2, 2}, {2, 0}, {1, -0.2f}, {0, 2}}, 1}, e);
       },
       "crosses itself"},
      {"no height",
       [](std::string* e) {
         return eng::makeExtrusion({{{0, 0}, {1, 0}, {0, 1}}, 0}, e);
       },
       "height"},
      {"no cells",
       [](std::string* e) {
         eng::GroundShape g;
         g.cells = 0;
         return eng::makeGround(g, e);
       },
       "cells"},
      {"infinite size",
       [](std::string* e) {
         eng::GroundShape g;
         g.size = INFINITY;
         return eng::makeGround(g, e);
       },
       "size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_EQ(c.make(&why), nullptr);
    EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
  }
}

}  // namespace
