// placingObjects: outline on while a loose object touches the position.
#include "game/puzzle/placing_objects.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/physics/collider_base.hpp"
#include "engine/render/outline.hpp"
#include "game/puzzle/puzzle_records.hpp"

// Shows the outline when an object tagged kObjectTag enters the trigger and hides it on pointer
// exit, not on trigger exit; a position without an Outline is left alone.
void placingObjects::onTriggerEnter(eng::Collider& other) {
  if (other.object().tag != kObjectTag) return;
  if (auto* outline = object().getComponent<eng::Outline>()) outline->hidden = false;
}

void placingObjects::onPointerExit() {
  if (auto* outline = object().getComponent<eng::Outline>()) outline->hidden = true;
}
