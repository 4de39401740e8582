// placingObjects: on each target position, lights the position's outline while a
// loose object touches its trigger volume and hides it when the pointer leaves.
#pragma once

#include "engine/core/component.hpp"
#include "engine/physics/listeners.hpp"

class placingObjects : public eng::Component, public eng::TriggerListener, public eng::PointerExitListener {
 public:
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider&) override {}
  void onPointerExit() override;
};
