// BSL_GameAnalytics: the mediation controller's adapter to the game analytics
// service. It starts the service next to the service's configuration object and
// turns level, scene and house-ad events into the service's progression and ad events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/io/scene_files.hpp"
#include "game/shared/enums.hpp"
#include "platform/analytics_service.hpp"

namespace Quorlin::Brisola {

class BSL_GameAnalytics : public eng::Component {
 public:
  static constexpr const char* kTemplatePath = "GameAnalytics/GameAnalytics";

  // The service's configuration object as loaded from the resource folder; absent
  // until InitializeAnalytics, and when the resource is not that object.
  std::optional<eng::ObjectTemplate> GATemplate;

  void InitializeAnalytics();

  void SceneLoadEvent(const std::string& LevelName);
  void SceneLoadEvent(const std::string& LevelName, std::int32_t LevelIndex);
  void LevelStartEvent(const std::string& LevelIndex);
  void LevelFailedEvent(const std::string& LevelIndex);
  void LevelWinEvent(const std::string& LevelIndex);

  // A house ad of this format for the promoted game `ApplicationName` was shown or clicked.
  void CrossPromoAdDisplayed(Shared::AdTypes adType, const std::string& ApplicationName);
  void CrossPromoAdClicked(Shared::AdTypes adType, const std::string& ApplicationName);

  // The service's ad type for a house-ad format; none for REWARDED and unknown values.
  static std::optional<platform::AdKind> AdKindOf(Shared::AdTypes adType);
  // "voskad" and the format's name in lower case: "voskadinterstitialvideo".
  static std::string AdSdkName(Shared::AdTypes adType);

 private:
  platform::AnalyticsService& service();
  void CrossPromoAdEvent(platform::AdAction action, Shared::AdTypes adType,
                         const std::string& ApplicationName);
};

}  // namespace Quorlin::Brisola
