// BSL_Facebook: starts the social service when it is created and reports the app's
// activation; while the service's own screen covers the game it all but stops the
// game's clock, and gives back the time scale that was in force when it is gone.
#pragma once

#include <optional>

#include "engine/core/component.hpp"

namespace Quorlin::Brisola {

class BSL_Facebook : public eng::Component {
 public:
  // The time scale while the social service's screen covers the game.
  static constexpr double kHiddenTimeScale = 0.0001;

  // The social service's callbacks (public for the service's stand-ins and tests).
  void InitCallback();
  void OnGameShown(bool isGameShown);

 protected:
  void onCreated() override;

 private:
  // The scale in force when the game was covered; none while it is shown.
  std::optional<double> scaleBeforeHide_;
};

}  // namespace Quorlin::Brisola
