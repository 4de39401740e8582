// UiGroup: settings for a whole subtree of UI objects: a shared alpha (fades),
// whether its buttons and sliders respond, and whether it takes the pointer at all.
#pragma once

#include "engine/core/component.hpp"

namespace eng {

// Nested groups multiply their alphas and AND their flags.
class UiGroup : public Component {
 public:
  float alpha = 1.0f;        // multiplies the alpha of every graphic below
  bool interactable = true;  // false: buttons and sliders below show disabled and ignore presses
  bool blocksInput = true;   // false: graphics below are not hit, the pointer passes through
};

}  // namespace eng
