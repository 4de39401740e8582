// Shared fixture of the UI tests: a headless engine with one scene, the UI service
// on a chosen screen size, helpers to build anchored objects and to tap through Input.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/ui/ui_system.hpp"

namespace ui_test {

struct UiFixture : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    engine.registerScene("Ui", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow("Ui"));
    ui = &eng::UiSystem::install(engine);
    input = engine.service<eng::Input>();
    ui->setScreenSize({1920, 1080});
  }

  eng::Canvas* makeCanvas(glm::vec2 reference = {1920, 1080}, float match = 0.0f, int sortOrder = 0) {
    auto* o = engine.createObject("Canvas");
    auto* c = o->addComponent<eng::Canvas>();
    c->referenceResolution = reference;
    c->matchWidthOrHeight = match;
    c->sortOrder = sortOrder;
    return c;
  }

  // A child with a layout: anchors at one point (min == max) unless given.
  eng::SceneObject* box(eng::SceneObject* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                        glm::vec2 size, std::string name = "box") {
    auto* o = engine.createObject(std::move(name));
    o->setParent(parent, false);
    auto* l = o->addComponent<eng::UiLayout>();
    l->anchorMin = l->anchorMax = anchor;
    l->pivot = pivot;
    l->position = position;
    l->size = size;
    return o;
  }
  eng::SceneObject* fill(eng::SceneObject* parent, std::string name = "fill") {
    auto* o = box(parent, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, std::move(name));
    o->getComponent<eng::UiLayout>()->stretchToParent();
    return o;
  }

  void step() { engine.frame(1.0 / 60.0); }
  void press(glm::vec2 p) {
    input->feed(eng::InputEvent::pointerDown(p));
    step();
  }
  void moveTo(glm::vec2 p) {
    input->feed(eng::InputEvent::pointerMove(p));
    step();
  }
  void release(glm::vec2 p) {
    input->feed(eng::InputEvent::pointerUp(p));
    step();
  }
  void tap(glm::vec2 p) {
    press(p);
    release(p);
  }

  const eng::UiDrawList& drawn() {
    list.clear();
    ui->buildDrawList(list);
    return list;
  }

  eng::Engine engine;
  eng::UiSystem* ui = nullptr;
  eng::Input* input = nullptr;
  eng::UiDrawList list;
};

}  // namespace ui_test
