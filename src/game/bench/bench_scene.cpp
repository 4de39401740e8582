// Builder of the "Bench" scene.
#include "game/bench/bench_scene.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/app/window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider_kinds.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "game/bench/bench_meter.hpp"

namespace bench {

namespace {

constexpr glm::vec4 kSkyBlue{0.53f, 0.81f, 0.92f, 1.0f};
constexpr int kHues = 8;

struct ShapeKind {
  eng::PrimitiveShape shape;
  const char* name;
};
// The name becomes the start of the object's name, which the ray label shows on a hit, as in
// "Centre ray: Cube 0".
constexpr std::array<ShapeKind, 4> kShapes{{{eng::PrimitiveShape::Box, "Cube"},
                                            {eng::PrimitiveShape::Sphere, "Sphere"},
                                            {eng::PrimitiveShape::Cylinder, "Cylinder"},
                                            {eng::PrimitiveShape::Capsule, "Capsule"}}};

// Evenly spaced hues around the colour wheel, bright and fairly saturated.
glm::vec4 hue(int index) {
  // Eight hues over six sectors make a step of 0.75: index 3 gives h = 2.25, which is sector 2, a
  // quarter of the way in. The largest value is 5.25, so the default case below is sector 5.
  const float h = static_cast<float>(index % kHues) * (6.0f / kHues);  // 0..6 sectors
  const float s = 0.7f, v = 0.9f;
  const float c = v * s;
  // The second-strongest channel, rising and falling between 0 and c across each pair of sectors.
  // With c = 0.63 and h = 2.25 it is 0.63 * 0.25 = 0.1575.
  const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
  glm::vec3 rgb;
  switch (static_cast<int>(h)) {
    case 0:
      rgb = {c, x, 0};
      break;
    case 1:
      rgb = {x, c, 0};
      break;
    case 2:
      rgb = {0, c, x};
      break;
    case 3:
      rgb = {0, x, c};
      break;
    case 4:
      rgb = {x, 0, c};
      break;
    default:
      rgb = {c, 0, x};
      break;
  }
  // Lifts the channels by v - c = 0.27, so the strongest one reaches v. Index 3 ends as about
  // (0.27, 0.90, 0.43).
  return {rgb + glm::vec3(v - c), 1.0f};
}

}  // namespace

GridPlace gridPlace(int index, int count) {
  // Aims at a grid about four thirds as wide as it is deep, but never below the canonical width.
  // 48 gives sqrt(64) = 8 columns; 1000 gives sqrt(1333.3), rounded up to 37, and so 28 rows.
  const int columns =
      std::max(kColumns, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count) * 4.0 / 3.0))));
  const int rows = (count + columns - 1) / columns;
  const int column = index % columns, row = index / columns;
  // The x start is half of (columns - 1) * kSpacing, which equals columns - 1 only while kSpacing
  // is 2. The halving of rows is an integer division: for 48 objects x runs from -7 to 7 and z
  // from -6 to 4.
  return {-static_cast<float>(columns - 1) + kSpacing * static_cast<float>(column),
          -kSpacing * static_cast<float>(rows / 2) + kSpacing * static_cast<float>(row)};
}

bool buildBenchScene(eng::Engine& e, eng::Scene& s) {
  // Always the landscape 1280x720 window the figures are compared at.
  eng::setPortraitPreferred(false);
  // Headless runs have no renderer; the null one still lays out and draws the UI
  // into its list, so those runs do the same per-frame work apart from GL.
  if (!e.service<eng::Renderer>()) eng::Renderer::install(e, std::make_unique<eng::NullRenderer>());

  // No position is set here: BenchMeter places the camera on its orbit each frame.
  auto* camObj = e.createObject("Main Camera", &s);
  camObj->tag = "MainCamera";
  auto* camera = camObj->addComponent<eng::Camera>();
  camera->fieldOfView = 60.0f;
  camera->backgroundColour = kSkyBlue;

  auto* lightObj = e.createObject("Directional Light", &s);
  lightObj->transform().setEulerAngles({50.0f, 30.0f, 0.0f});  // 50 degrees down, yaw 30
  auto* light = lightObj->addComponent<eng::Light>();
  light->shadows = true;
  light->ambientColour = {0.35f, 0.38f, 0.45f};

  auto* floor = e.createObject("Floor", &s);
  floor->transform().localScale = {kFloorSize, 1.0f, kFloorSize};
  auto floorMaterial = eng::Material::make({0.82f, 0.82f, 0.78f, 1.0f});
  floorMaterial->gloss = 0.1f;
  auto* floorRenderer =
      floor->addComponent<eng::MeshRenderer>(eng::Mesh::primitive(eng::PrimitiveShape::Plane), floorMaterial);
  // Nothing lies below the floor, so it only receives shadows (as the levels' floors do).
  floorRenderer->castShadows = false;

  // One material per hue, shared, so the renderer can batch by material.
  std::array<std::shared_ptr<eng::Material>, kHues> hues;
  // The materials are made once, before the object loop, so the number of materials stays at kHues
  // however many objects a scaled run asks for.
  for (int h = 0; h < kHues; ++h) {
    hues[static_cast<std::size_t>(h)] = eng::Material::make(hue(h));
    hues[static_cast<std::size_t>(h)]->gloss = 0.4f;
    hues[static_cast<std::size_t>(h)]->specular = 0.35f;
  }
  const int count = benchCountOverride.value_or(kCanonicalCount);
  for (int i = 0; i < count; ++i) {
    // Shapes repeat every 4 objects and hues every 8, so a hue always meets the same shape: hues 0
    // and 4 are on cubes, 1 and 5 on spheres. The canonical 48 objects hold each of the eight
    // pairs six times.
    const ShapeKind& kind = kShapes[static_cast<std::size_t>(i) % kShapes.size()];
    auto* o = e.createObject(std::string(kind.name) + " " + std::to_string(i), &s);
    const GridPlace place = gridPlace(i, count);
    o->transform().localPosition = {place.x, kItemHeight, place.z};
    o->transform().localScale = glm::vec3(kItemScale);
    auto mesh = eng::Mesh::primitive(kind.shape);
    o->addComponent<eng::MeshRenderer>(mesh, hues[static_cast<std::size_t>(i % kHues)]);
    // The box around the mesh (a capsule is thinner than the unit cube).
    auto* box = o->addComponent<eng::BoxCollider>();
    // Size is the extent between the mesh's corners and center their midpoint, so the box also
    // fits a mesh that is not centred on its own origin.
    box->size = mesh->boundsMax() - mesh->boundsMin();
    box->center = (mesh->boundsMax() + mesh->boundsMin()) * 0.5f;
  }

  auto* canvasObj = e.createObject("Canvas", &s);
  auto* canvas = canvasObj->addComponent<eng::Canvas>();
  canvas->referenceResolution = {1280.0f, 720.0f};
  auto* labelObj = e.createObject("Ray Label", &s);
  labelObj->setParent(canvasObj, false);
  auto* layout = labelObj->addComponent<eng::UiLayout>();
  layout->anchorMin = layout->anchorMax = {0.5f, 0.0f};
  layout->pivot = {0.5f, 0.0f};
  layout->position = {0.0f, 24.0f};
  layout->size = {800.0f, 56.0f};
  auto* label = labelObj->addComponent<eng::Text>();
  label->fontSize = 36.0f;
  label->color = {0.1f, 0.1f, 0.15f, 1.0f};
  // Shows the no-hit text until the meter's first cast. The meter's labelled_ flag starts false,
  // so that first cast writes the label even if it hits nothing.
  label->text = BenchMeter::labelFor(nullptr);

  auto* meter = e.createObject("Bench Meter", &s)->addComponent<BenchMeter>();
  meter->camera = camera;
  meter->label = label;
  // Depends on the override being set, not on its value: asking for 48 explicitly still adds "
  // count=48" to the result line, while the canonical run keeps objectCount at 0.
  if (benchCountOverride) meter->objectCount = count;
  return true;
}

void registerBenchScene(eng::Engine& engine) { engine.registerScene(kBenchScene, buildBenchScene); }

}  // namespace bench
