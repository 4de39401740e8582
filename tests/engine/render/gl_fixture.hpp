// Fixture of the GL tests: an engine with one scene, drawn by a GlRenderer into a
// hidden window of the "offscreen" video driver (EGL, no display needed), and
// helpers to build lit scenes and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/app/window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace render_test {

inline constexpr int kWidth = 160;
inline constexpr int kHeight = 120;

struct Rgb {
  int r = 0, g = 0, b = 0;
  int brightness() const { return r + g + b; }
};

class GlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::log::setEcho(false);
    window = eng::Window::open(eng::WindowOptions::offscreen(kWidth, kHeight));
    ASSERT_NE(window, nullptr) << "the offscreen video driver did not give a GL ES context";
    ASSERT_TRUE(installFreshRenderer());
    engine.registerScene("Test", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("Test"));
  }

  void TearDown() override {
    // GL objects go before the context: drop the renderer, then the window.
    if (renderer) eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>());
    renderer = nullptr;
  }

  // A new renderer on the same window in place of the current one, whose GL
  // objects go first; false if none could be made.
  bool installFreshRenderer() {
    eng::Renderer::install(engine, std::make_unique<eng::NullRenderer>());
    auto r = eng::GlRenderer::create(window->drawableSize());
    renderer = r.get();
    if (!r) return false;
    eng::Renderer::install(engine, std::move(r));
    return true;
  }

  eng::Camera* addCamera(glm::vec3 position, glm::vec3 lookAt, glm::vec4 background = {0, 0, 0, 1}) {
    auto* o = engine.createObject("Camera");
    o->transform().setPosition(position);
    o->transform().lookAt(lookAt);
    auto* c = o->addComponent<eng::Camera>();
    c->backgroundColour = background;
    c->fieldOfView = 50.0f;
    return c;
  }

  eng::Light* addLight(glm::vec3 eulerDegrees, bool shadows = true) {
    auto* o = engine.createObject("Light");
    o->transform().setEulerAngles(eulerDegrees);
    auto* l = o->addComponent<eng::Light>();
    l->colour = glm::vec3(1.0f);
    l->ambientColour = glm::vec3(0.2f);
    l->shadows = shadows;
    l->shadowStrength = 0.8f;
    return l;
  }

  eng::SceneObject* addShape(eng::PrimitiveShape shape, glm::vec3 position, glm::vec3 scale,
                             glm::vec4 colour) {
    auto* o = engine.createObject(std::string(eng::primitiveShapeName(shape)));
    o->transform().setPosition(position);
    o->transform().localScale = scale;
    auto mat = eng::Material::make(colour);
    mat->specular = 0.0f;
    o->addComponent<eng::MeshRenderer>(eng::Mesh::primitive(shape), mat);
    return o;
  }

  // The shadow tests' stage: a light straight down with soft edges, the main camera
  // looking down from in front at a 20x20 floor that receives shadows and casts none.
  struct ShadowStage {
    eng::Light* light;
    eng::Camera* camera;
  };
  ShadowStage addShadowStage() {
    eng::Light* light = addLight({90, 0, 0});
    light->shadowSoftness = 0.1f;
    eng::Camera* camera = addCamera({0, 5, -6}, {0, 0, 0});
    camera->isMain = true;  // the light's box is fitted to its view
    addShape(eng::PrimitiveShape::Plane, {0, 0, 0}, {20, 1, 20}, {0.9f, 0.9f, 0.9f, 1})
        ->getComponent<eng::MeshRenderer>()
        ->castShadows = false;
    return {light, camera};
  }

  void frame() {
    engine.frame(1.0 / 60.0);
    pixels = renderer->readScreen();
  }

  // Pixel at (x, y), top-left origin.
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  Rgb atScreen(glm::vec3 screenPoint) const {
    return at(static_cast<int>(screenPoint.x), static_cast<int>(screenPoint.y));
  }

  std::unique_ptr<eng::Window> window;  // declared before the engine: destroyed after it
  eng::Engine engine;
  eng::GlRenderer* renderer = nullptr;
  std::vector<std::uint8_t> pixels;
};

}  // namespace render_test
