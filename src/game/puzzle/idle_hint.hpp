// IdleHint: a play hint that gets out of the way. It shows when its object is
// enabled (a level starts), fades out once the player has placed something, and
// fades back in only after the player has been idle for a while.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/image.hpp"

class IdleHint : public eng::Component {
 public:
  // The level's progress fill: its growth is how a placement shows.
  eng::Ref<eng::Image> progress;
  // Seconds of game time without a tap or a placement before the hint returns.
  float idleSeconds = 10.0f;
  float fadeSeconds = 0.35f;

  // The hint's opacity now (its object's UiGroup alpha), and where it is heading.
  float alpha() const { return alpha_; }
  bool shown() const { return target_ > 0.5f; }

 protected:
  void onEnabled() override;
  void onFrame() override;

 private:
  float fill() const;
  void apply();

  float alpha_ = 1.0f;
  float target_ = 1.0f;
  float lastFill_ = 0.0f;
  double idle_ = 0.0;
};
