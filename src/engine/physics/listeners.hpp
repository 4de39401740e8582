// Interfaces that components implement to hear from the physics world. The world
// calls every live component of the object concerned that implements one.
#pragma once

namespace eng {

class Collider;

// On the object of a trigger collider: another collider came into or left its
// volume. Also called on the other collider's object when that one is no trigger,
// with the trigger as argument. A collider that is disabled or destroyed inside a
// trigger counts as leaving it.
class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  virtual void onTriggerEnter(Collider& other) = 0;
  virtual void onTriggerExit(Collider& other) = 0;
};

// On an object whose collider was under the pointer: the pointer ray no longer
// hits that collider (it moved away, something came in front, or the collider left).
class PointerExitListener {
 public:
  virtual ~PointerExitListener() = default;
  virtual void onPointerExit() = 0;
};

}  // namespace eng
