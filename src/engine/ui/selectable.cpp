// Selectable: state and tint of buttons and sliders.
#include "engine/ui/selectable.hpp"

#include "engine/core/scene_object.hpp"

namespace eng {

Graphic* Selectable::graphic() const {
  // An explicit target wins over the object's own graphic; the result is null when there is
  // neither.
  if (Graphic* g = targetGraphic.get()) return g;
  return object().getComponent<Graphic>();
}

// The order of the tests matters: disabled beats everything, and a held element whose pointer has
// slid off shows Normal, not Pressed. The state is stored even when there is no graphic to tint.
void Selectable::applyState(bool effectiveInteractable) {
  if (!effectiveInteractable)
    state_ = SelectableState::Disabled;
  else if (held_ && hovered_)
    state_ = SelectableState::Pressed;
  else if (hovered_)
    state_ = SelectableState::Highlighted;
  else
    state_ = SelectableState::Normal;
  Graphic* g = graphic();
  if (!g) return;
  switch (state_) {
    case SelectableState::Normal:
      g->setTint(tints.normal);
      break;
    case SelectableState::Highlighted:
      g->setTint(tints.highlighted);
      break;
    case SelectableState::Pressed:
      g->setTint(tints.pressed);
      break;
    case SelectableState::Disabled:
      g->setTint(tints.disabled);
      break;
  }
}

void Selectable::onDisabled() {
  // A hidden button comes back unpressed.
  hovered_ = held_ = false;
  state_ = SelectableState::Normal;
  // applyState does not run here, so the tint is reset along with the state.
  if (Graphic* g = graphic()) g->setTint(tints.normal);
}

}  // namespace eng
