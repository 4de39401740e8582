// OVLSettings: the kit's configuration (identity, ad switches, placements, links,
// fades and time scales), loaded once from the settings asset
// "Quorlin/Ovalon/OVLSettings" (fresh defaults without one) and overridden in
// memory by the backend; nothing is written back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/record_fields.hpp"
#include "engine/render/texture.hpp"
#include "game/kit/progress/ovl_records.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::Ovalon {
class OVLSettings;
}
ENG_DESCRIBED_RECORD(Quorlin::Ovalon::OVLSettings, "OVLSettings");

namespace Quorlin::Ovalon {

// A decoded brand logo for the splash screen.
struct BrandLogo {
  std::string resourcePath;         // "Quorlin/BrandLogo/<Brand>"
  std::vector<std::uint8_t> bytes;  // the image file as stored
  int width = 0;
  int height = 0;
  std::shared_ptr<eng::Texture> texture;  // ready for a raw image or material
};

class OVLSettings {
  friend struct eng::RecordFields<OVLSettings>;

 public:
  static constexpr const char* kResourcePath = "Quorlin/Ovalon/OVLSettings";
  static constexpr const char* kAssetType = "OVLSettings";
  static constexpr const char* kBrandLogoFolder = "Quorlin/BrandLogo/";
  static constexpr const char* kNotFetched = "Not Fetched";

  enum class BuildTypes : std::int32_t { AppBundle = 0, APK = 1 };

  // Fields in declaration order; the values are the fresh ones.
  std::optional<std::string> UserSignature;
  std::int32_t ProjectID = 0;  // -1: no project created on the backend yet
  Shared::Platforms Platform = Shared::Platforms::Google;
  Shared::Orientation ProjectOrientation = Shared::Orientation::Landscape;
  std::optional<ProjectInfo> ProjectData_Google;
  std::optional<ProjectInfo> ProjectData_Apple;
  std::optional<ProjectInfo> ProjectData_Amazon;
  std::optional<ProjectInfo> ProjectData_UDP;
  std::optional<std::string> AppleID;
  std::string Icon;  // image resource path; empty: none
  bool EnableAdvertisements = false;
  bool EnableTestAds = false;
  bool EnableCrossPromo = false;
  Ovalon::CampaignType CampaignType = Ovalon::CampaignType::LocalCampaign;
  Ovalon::CampaignType ReceiveUniversalAds = Ovalon::CampaignType::UniversalCampaign;
  bool EnableLogs = false;
  std::string RateUs_Google = kNotFetched;
  std::string RateUs_Amazon = kNotFetched;
  std::string RateUs_Apple = kNotFetched;
  std::string MoreGames_Google = kNotFetched;
  std::string MoreGames_Amazon = kNotFetched;
  std::string MoreGames_Apple = kNotFetched;
  std::string SocialMedia_Facebook = kNotFetched;
  std::string SocialMedia_Instagram = kNotFetched;
  std::string SocialMedia_Youtube = kNotFetched;
  std::optional<std::string> PromoText_1;
  std::optional<std::string> PromoText_2;
  std::optional<std::string> PromoText_3;
  std::vector<std::string> InterstitialAds;       // image resource paths
  std::vector<std::string> InterstitialVideoAds;  // video resource paths
  std::vector<std::string> VideoAds;
  bool FadeTransition = true;
  float FadeSpeed = 1.5f;
  float DefaultTimeScale = 1.0f;
  float PauseTimeScale = 0.01f;  // not 0: routines on scaled time still creep on
  bool LockLevels = true;
  std::int32_t PlayableLevels = 10;
  bool LockPlayers = true;
  std::int32_t TotalPlayers = 3;
  std::vector<AdPlacements> AdPlacement;

 private:
  std::string ProjectName;
  std::string SVNPath;
  std::string BuildPath;

 public:
  Stage ProjectStage = Stage::TESTING;

 private:
  BuildTypes BuildType = BuildTypes::AppBundle;

 public:
  static inline std::unique_ptr<OVLSettings> instance;  // the loaded instance

  // ---- loading -------------------------------------------------------------
  static OVLSettings& Instance();
  // Fresh values overwritten by the fields present in `asset`.
  static OVLSettings FromJson(const nlohmann::json& asset);
  // Forget the loaded instance; the next Instance() loads again (tests, tools).
  static void ResetInstance();

  // ---- getters -------------------------------------------------------------
  static std::int32_t GetProjectID();
  static std::optional<std::string> GetSignature();
  static Shared::Platforms GetPlatform();
  static Stage GetProjectStage();
  // The current store's record (absent when not authored; empty for an unknown store).
  static std::optional<ProjectInfo> GetProjectInfo();
  static std::optional<ProjectInfo> GetProjectInfoExplicit(Shared::Platforms platform);
  static Shared::Brands GetBrand();
  static std::optional<BrandLogo> GetBrandLogo();
  static bool IsAdvertisementsEnabled();
  static bool IsCrossPromoEnabled();
  static bool EnableFadeTransition();
  static float GetFadeSpeed();
  static float GetDefaultTimeScale();
  static float GetPauseTimeScale();
  static std::int32_t GetPlayableLevels();
  static bool GetLockLevels();
  static std::int32_t GetTotalPlayers();
  static void SetTotalPlayers(std::int32_t PlayersCount);
  static bool GetLockPlayers();
  static std::optional<std::string> GetRateUsURL();
  static std::optional<std::string> GetMoreGamesURL();
  static std::string GetFacebookURL();
  static std::string GetInstagramURL();
  static std::string GetYoutubeURL();
  static std::optional<AdPlacements> GetPlacementByName(Shared::PlacementNames placementName);

  // ---- overrides from the backend ------------------------------------------
  static void OverrideProjectSettings(bool enableTestAds, bool enableAdvertismenets, bool enableCrosspromo,
                                      bool enableLogs, Ovalon::CampaignType campaignType,
                                      Ovalon::CampaignType campaignOverride);
  static void OverridePlacements(std::vector<AdPlacements> placements);
  // Identity into SharedUtils (UDP written as Google) and into BSLSettings.
  static void OverrideSharedData();
  // The mediation settings' copy of the identity (platform as set, UDP included),
  // installed by the mediation room when it registers: it stacks above this room.
  static inline std::function<void(Shared::Platforms, bool enableLogs, Shared::Brands)>
      ShareIdentityWithMediation;

  // ---- authoring and build tooling -----------------------------------------
  static void ResetAdvertisementsData();
  // (true, "") or the first failing check's message.
  static std::pair<bool, std::string> BuildPrechecks();
  bool ValidateSignature(const std::optional<std::string>& signature, std::string& errorMessage) const;
  void CopyGoogleSettingstoOthers();
  void ResetAllSettings();

  BuildTypes GetBuildType() const { return BuildType; }
  const std::string& GetProjectName() const { return ProjectName; }
  const std::string& GetSVNPath() const { return SVNPath; }
  const std::string& GetBuildPath() const { return BuildPath; }
};

}  // namespace Quorlin::Ovalon
