// Render components read from scene-file JSON through the component registry:
// meshes by primitive name, shared file materials, enumerations, bad values.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_components.hpp"

namespace {

// Builds components by type name through a registry, fills their fields from JSON and checks the
// values, the sharing and the error reports that come out. Each test has its own registry, which
// SetUp fills before anything is read. The tests go through `read`, which creates a component,
// looks up its type and lets a field reader fill it in. Meshes and materials are compared by
// pointer, so equal content in two objects would not pass as shared.
class RenderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::log::setEcho(false);
    eng::registerRenderComponents(registry);
  }
  // The reader writes through `made.typed` while `made.component` owns the object. `type` must be
  // registered, since the result of `find` is dereferenced.
  std::unique_ptr<eng::Component> read(const char* type, const nlohmann::json& fields,
                                       int* errors = nullptr) {
    auto made = registry.create(type);
    EXPECT_NE(made.component, nullptr);
    // This context leads the reader's messages, and the bad-value test searches the log for its
    // scene part.
    eng::FieldReader reader(registry, std::string("scene \"Test\": component \"") + type + "\"");
    reader.readFields(*registry.find(type), made.typed, fields);
    if (errors) *errors = reader.errors();
    // `made.component` is a member, not a local variable, so returning it would not move it
    // implicitly.
    return std::move(made.component);
  }
  eng::ComponentRegistry registry;
};

TEST_F(RenderFiles, MeshRendererNamesAPrimitiveAndEqualMaterialsAreShared) {
  const auto j =
      nlohmann::json::parse(R"({"mesh": "Capsule", "material": {"colour": [1, 0, 0, 1], "gloss": 0.8},
                                           "castShadows": false})");
  // Each call makes a new reader, so whatever lets the two share a material has to outlive a
  // single read.
  auto a = read("MeshRenderer", j);
  auto b = read("MeshRenderer", j);
  auto* ra = dynamic_cast<eng::MeshRenderer*>(a.get());
  auto* rb = dynamic_cast<eng::MeshRenderer*>(b.get());
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->mesh, eng::Mesh::primitive(eng::PrimitiveShape::Capsule));
  ASSERT_NE(ra->material, nullptr);
  EXPECT_EQ(ra->material->colour, glm::vec4(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(ra->material->gloss, 0.8f);
  EXPECT_FLOAT_EQ(ra->material->specular, eng::Material().specular) << "missing keys keep defaults";
  EXPECT_FALSE(ra->castShadows);
  EXPECT_EQ(ra->material, rb->material) << "one material, so the two batch";
  auto c = read("MeshRenderer", nlohmann::json::parse(R"({"material": {"colour": [0, 1, 0, 1]}})"));
  EXPECT_NE(dynamic_cast<eng::MeshRenderer*>(c.get())->material, ra->material);
}

TEST_F(RenderFiles, AMeshRecipeMakesItsMeshOnceAndWritesBackAsItWasRead) {
  const auto j = nlohmann::json::parse(
      R"({"mesh": {"lathe": {"profile": [[0.5, 0], [0.3, 1], [0, 1.2]], "segments": 12}}})");
  auto a = read("MeshRenderer", j);
  auto b = read("MeshRenderer", j);
  auto* ra = dynamic_cast<eng::MeshRenderer*>(a.get());
  ASSERT_NE(ra->mesh, nullptr);
  EXPECT_EQ(ra->mesh, dynamic_cast<eng::MeshRenderer*>(b.get())->mesh) << "one mesh, so the two batch";
  // Profile points are radius then height: the widest radius, 0.5, bounds x and the last height,
  // 1.2, bounds y.
  EXPECT_NEAR(ra->mesh->boundsMax().y, 1.2f, 1e-5f);
  EXPECT_NEAR(ra->mesh->boundsMax().x, 0.5f, 1e-5f);
  nlohmann::ordered_json written;
  eng::FieldKind<std::shared_ptr<eng::Mesh>>::write(ra->mesh, written);
  // Converted to plain json, whose objects sort their keys, so the order in which keys were
  // written does not matter.
  EXPECT_EQ(nlohmann::json(written), j["mesh"]);
  // Another recipe is another mesh.
  auto c = read("MeshRenderer",
                nlohmann::json::parse(R"({"mesh": {"extrusion": {"outline": [[0, 0], [1, 0], [0, 1]]}}})"));
  EXPECT_NE(dynamic_cast<eng::MeshRenderer*>(c.get())->mesh, ra->mesh);
  // A ground's hole is read: the sea under an island has no cells there.
  auto sea =
      read("MeshRenderer", nlohmann::json::parse(R"({"mesh": {"ground": {"size": 10, "cells": 10}}})"));
  auto holed =
      read("MeshRenderer",
           nlohmann::json::parse(R"({"mesh": {"ground": {"size": 10, "cells": 10, "holeRadius": 1.5}}})"));
  // 10 x 10 cells of two triangles make 100 * 6 = 600 indices.
  EXPECT_EQ(dynamic_cast<eng::MeshRenderer*>(sea.get())->mesh->indices.size(), 600u);
  // The hole takes the four cells around the centre, whose far corners are 1.41 away: 600 - 4 * 6
  // = 576. The next cells reach out to 2.24 and stay.
  EXPECT_EQ(dynamic_cast<eng::MeshRenderer*>(holed.get())->mesh->indices.size(), 576u);
}

TEST_F(RenderFiles, CameraFieldsIncludingEnumsAndTheViewport) {
  auto c = read("Camera", nlohmann::json::parse(R"({"fieldOfView": 83.3, "clear": "DepthOnly",
      "viewport": {"x": 0, "y": 0.7, "width": 1, "height": 0.3}, "cullingMask": 8, "depth": 2})"));
  auto* cam = dynamic_cast<eng::Camera*>(c.get());
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 83.3f);
  EXPECT_EQ(cam->clear, eng::CameraClear::DepthOnly);
  EXPECT_FLOAT_EQ(cam->viewport.y, 0.7f);
  EXPECT_FLOAT_EQ(cam->viewport.height, 0.3f);
  EXPECT_EQ(cam->cullingMask, 8u);
  EXPECT_EQ(cam->depth, 2);
}

TEST_F(RenderFiles, BadValuesAreReportedByFieldAndKeepDefaults) {
  struct Case {
    const char* type;
    const char* json;
    const char* mentions;
  };
  // Each entry holds a single mistake, because the loop expects exactly one error. `mentions` is
  // the offending name, the dotted field path or part of the message.
  const Case cases[] = {
      {"MeshRenderer", R"({"mesh": "Teapot"})", "Teapot"},
      {"MeshRenderer", R"({"mesh": 3})", "mesh"},
      {"MeshRenderer", R"({"material": "red"})", "material"},
      {"MeshRenderer", R"({"material": {"colour": "red"}})", "material.colour"},
      {"Camera", R"({"clear": "Gradient"})", "clear"},
      {"ParticleBurst", R"({"sprite": "Skull"})", "sprite"},
      {"MeshRenderer", R"({"mesh": {"teapot": {}}})", "teapot"},
      {"MeshRenderer", R"({"mesh": {"lathe": {"profile": [[1, 0]]}}})", "two points"},
      {"MeshRenderer", R"({"mesh": {"ground": {"cells": "many"}}})", "mesh.ground.cells"},
      {"MeshRenderer", R"({"mesh": {"lathe": {}, "ground": {}}})", "one recipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Made before the read and anew for each case, so an earlier case's message cannot satisfy
    // this one.
    eng::LogCapture capture;
    int errors = 0;
    auto comp = read(c.type, nlohmann::json::parse(c.json), &errors);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(capture.contains(c.mentions));
    EXPECT_TRUE(capture.contains("scene \"Test\""));
    if (auto* mr = dynamic_cast<eng::MeshRenderer*>(comp.get())) {
      // A recipe with one bad field yields no mesh at all, rather than one built from the
      // remaining defaults.
      EXPECT_EQ(mr->mesh, nullptr);
    }
  }
}

}  // namespace
