// Button: click on release over the pressed button.
#include "engine/ui/button.hpp"

namespace eng {

void Button::click() {
  if (interactable && isLive()) onClick.raise();
}

void Button::onPointerRelease(glm::vec2, bool over) {
  if (over) click();
}

}  // namespace eng
