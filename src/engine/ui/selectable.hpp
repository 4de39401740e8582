// Selectable: the shared part of buttons and sliders: the interactable flag, the
// pointer state the UI system feeds it, and the tint it gives its target graphic.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/ui/graphic.hpp"

namespace eng {

// Tints multiplied onto the target graphic's colour, by state.
struct SelectableTints {
  glm::vec4 normal{1.0f};
  glm::vec4 highlighted{0.96f, 0.96f, 0.96f, 1.0f};  // pointer over it
  glm::vec4 pressed{0.78f, 0.78f, 0.78f, 1.0f};      // held with the pointer over it
  glm::vec4 disabled{0.78f, 0.78f, 0.78f, 0.5f};     // not interactable (itself or a group)
};

enum class SelectableState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component {
 public:
  bool interactable = true;
  // The graphic that shows the state; none set: the graphic on the same object.
  Ref<Graphic> targetGraphic;
  SelectableTints tints;

  SelectableState state() const { return state_; }
  bool isHovered() const { return hovered_; }
  bool isHeld() const { return held_; }

  Graphic* graphic() const;

 protected:
  // Pointer callbacks from the UI system, only while interactable. `rect` is this
  // element's screen rectangle in the current layout.
  virtual void onPointerPress(glm::vec2 /*pointer*/, const UiRect& /*rect*/) {}
  virtual void onPointerDrag(glm::vec2 /*pointer*/) {}
  // `over`: released over this same element.
  virtual void onPointerRelease(glm::vec2 /*pointer*/, bool /*over*/) {}
  void onDisabled() override;

 private:
  friend class UiSystem;
  void applyState(bool effectiveInteractable);

  bool hovered_ = false;
  bool held_ = false;
  SelectableState state_ = SelectableState::Normal;
};

}  // namespace eng
