// Button: raises onClick when the pointer is pressed and released over it while it
// is interactable. Handlers are plain event subscriptions: add and remove them any
// time (`onClick.add(this, &Menu::PlayGame)`, `onClick.remove(this, &Menu::PlayGame)`).
// A handler may hide, destroy or switch away from the button's scene (all take effect
// later in the frame), but must not free it at once: no Engine::loadSceneNow inside a
// click, since the event being raised lives in the button.
#pragma once

#include "engine/core/event.hpp"
#include "engine/ui/selectable.hpp"

namespace eng {

class Button : public Selectable {
 public:
  Event<> onClick;

  // Raises onClick as a tap would (only while interactable and live).
  void click();

 protected:
  void onPointerRelease(glm::vec2 pointer, bool over) override;
};

}  // namespace eng
