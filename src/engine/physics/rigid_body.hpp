// RigidBody: flags the game sets on objects that carry colliders. The engine runs
// no dynamics; the flags are kept for the code and files that set and read them.
#pragma once

#include "engine/core/component.hpp"

namespace eng {

class RigidBody : public Component {
 public:
  bool isStatic = false;        // never moved by physics
  bool freezeRotation = false;  // physics never turns it
};

}  // namespace eng
