// BSL_EngineAnalytics: the adapter for the engine's own analytics service. The
// engine has none, so every operation is empty; the controller calls it like the
// game analytics adapter, so one can report here without changing the callers.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::Brisola {

class BSL_EngineAnalytics : public eng::Component {
 public:
  void InitializeAnalytics() {}
  void SceneLoadEvent(const std::string&) {}
  void SceneLoadEvent(const std::string&, std::int32_t) {}
  void LevelStartEvent(const std::string&) {}
  void LevelFailedEvent(const std::string&) {}
  void LevelWinEvent(const std::string&) {}
  void CrossPromoAdDisplayed(Shared::AdTypes, const std::string&) {}
  void CrossPromoAdClicked(Shared::AdTypes, const std::string&) {}
};

}  // namespace Quorlin::Brisola
