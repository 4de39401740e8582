// IdleHint: fade out after a placement, back in after an idle while.
#include "game/puzzle/idle_hint.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_group.hpp"

float IdleHint::fill() const {
  const eng::Image* p = progress.get();
  return p ? p->fillAmount : 0.0f;
}

void IdleHint::apply() {
  auto* group = object().getComponent<eng::UiGroup>();
  if (!group) group = object().addComponent<eng::UiGroup>();
  group->alpha = alpha_;
  group->blocksInput = false;  // a hint never stands between the player and the scene
}

void IdleHint::onEnabled() {
  // A level (re)starts: the hint is up in full until the first placement.
  alpha_ = target_ = 1.0f;
  lastFill_ = fill();
  idle_ = 0.0;
  apply();
}

void IdleHint::onFrame() {
  const double dt = engine().time().deltaTime;
  const float now = fill();
  const bool placed = now > lastFill_ + 1e-4f;
  lastFill_ = now;  // a restart lowers it again without counting as anything
  const auto* input = engine().service<eng::Input>();
  const bool tapped = input && (input->pointerButtonDown(0) || input->pointerButton(0));
  if (placed) {
    target_ = 0.0f;
    idle_ = 0.0;
  } else if (tapped) {
    idle_ = 0.0;
  } else {
    idle_ += dt;
    if (target_ < 0.5f && idle_ >= idleSeconds) target_ = 1.0f;
  }
  const float step = fadeSeconds > 0.0f ? static_cast<float>(dt) / fadeSeconds : 1.0f;
  alpha_ = target_ > alpha_ ? std::min(target_, alpha_ + step) : std::max(target_, alpha_ - step);
  apply();
}
