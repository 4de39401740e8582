// OVLSettings: loading, getters, backend overrides, the shared-data copy and the
// authoring checks.
#include "game/kit/progress/ovl_settings.hpp"

#include "engine/core/log.hpp"
#include "engine/io/resources.hpp"
#include "game/ads/mediation/bsl_settings.hpp"
#include "game/shared/json_helper.hpp"
#include "game/shared/settings_asset.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::Ovalon {

using Shared::Brands;
using Shared::Platforms;
using Shared::SharedUtils;

// ---- loading ----------------------------------------------------------------

OVLSettings OVLSettings::FromJson(const nlohmann::json& j) {
  OVLSettings s;
  JsonHelper::Read(j, "UserSignature", s.UserSignature);
  JsonHelper::Read(j, "ProjectID", s.ProjectID);
  JsonHelper::Read(j, "Platform", s.Platform);
  JsonHelper::Read(j, "ProjectOrientation", s.ProjectOrientation);
  JsonHelper::Read(j, "ProjectData_Google", s.ProjectData_Google);
  JsonHelper::Read(j, "ProjectData_Apple", s.ProjectData_Apple);
  JsonHelper::Read(j, "ProjectData_Amazon", s.ProjectData_Amazon);
  JsonHelper::Read(j, "ProjectData_UDP", s.ProjectData_UDP);
  JsonHelper::Read(j, "AppleID", s.AppleID);
  JsonHelper::Read(j, "Icon", s.Icon);
  JsonHelper::Read(j, "EnableAdvertisements", s.EnableAdvertisements);
  JsonHelper::Read(j, "EnableTestAds", s.EnableTestAds);
  JsonHelper::Read(j, "EnableCrossPromo", s.EnableCrossPromo);
  JsonHelper::Read(j, "CampaignType", s.CampaignType);
  JsonHelper::Read(j, "ReceiveUniversalAds", s.ReceiveUniversalAds);
  JsonHelper::Read(j, "EnableLogs", s.EnableLogs);
  JsonHelper::Read(j, "RateUs_Google", s.RateUs_Google);
  JsonHelper::Read(j, "RateUs_Amazon", s.RateUs_Amazon);
  JsonHelper::Read(j, "RateUs_Apple", s.RateUs_Apple);
  JsonHelper::Read(j, "MoreGames_Google", s.MoreGames_Google);
  JsonHelper::Read(j, "MoreGames_Amazon", s.MoreGames_Amazon);
  JsonHelper::Read(j, "MoreGames_Apple", s.MoreGames_Apple);
  JsonHelper::Read(j, "SocialMedia_Facebook", s.SocialMedia_Facebook);
  JsonHelper::Read(j, "SocialMedia_Instagram", s.SocialMedia_Instagram);
  JsonHelper::Read(j, "SocialMedia_Youtube", s.SocialMedia_Youtube);
  JsonHelper::Read(j, "PromoText_1", s.PromoText_1);
  JsonHelper::Read(j, "PromoText_2", s.PromoText_2);
  JsonHelper::Read(j, "PromoText_3", s.PromoText_3);
  JsonHelper::Read(j, "InterstitialAds", s.InterstitialAds);
  JsonHelper::Read(j, "InterstitialVideoAds", s.InterstitialVideoAds);
  JsonHelper::Read(j, "VideoAds", s.VideoAds);
  JsonHelper::Read(j, "FadeTransition", s.FadeTransition);
  JsonHelper::Read(j, "FadeSpeed", s.FadeSpeed);
  JsonHelper::Read(j, "DefaultTimeScale", s.DefaultTimeScale);
  JsonHelper::Read(j, "PauseTimeScale", s.PauseTimeScale);
  JsonHelper::Read(j, "LockLevels", s.LockLevels);
  JsonHelper::Read(j, "PlayableLevels", s.PlayableLevels);
  JsonHelper::Read(j, "LockPlayers", s.LockPlayers);
  JsonHelper::Read(j, "TotalPlayers", s.TotalPlayers);
  JsonHelper::Read(j, "AdPlacement", s.AdPlacement);
  JsonHelper::Read(j, "ProjectName", s.ProjectName);
  JsonHelper::Read(j, "SVNPath", s.SVNPath);
  JsonHelper::Read(j, "BuildPath", s.BuildPath);
  JsonHelper::Read(j, "ProjectStage", s.ProjectStage);
  JsonHelper::Read(j, "BuildType", s.BuildType);
  return s;
}

OVLSettings& OVLSettings::Instance() {
  if (!instance) {
    auto asset = Shared::LoadSettingsAsset(kResourcePath, kAssetType);
    instance = std::make_unique<OVLSettings>(asset ? FromJson(*asset) : OVLSettings());
  }
  return *instance;
}

void OVLSettings::ResetInstance() { instance.reset(); }

// ---- getters ----------------------------------------------------------------

std::int32_t OVLSettings::GetProjectID() { return Instance().ProjectID; }
std::optional<std::string> OVLSettings::GetSignature() { return Instance().UserSignature; }
Platforms OVLSettings::GetPlatform() { return Instance().Platform; }
Stage OVLSettings::GetProjectStage() { return Instance().ProjectStage; }

std::optional<ProjectInfo> OVLSettings::GetProjectInfoExplicit(Platforms platform) {
  const OVLSettings& s = Instance();
  switch (platform) {
    case Platforms::Google:
      return s.ProjectData_Google;
    case Platforms::Apple:
      return s.ProjectData_Apple;
    case Platforms::Amazon:
      return s.ProjectData_Amazon;
    case Platforms::UDP:
      return s.ProjectData_UDP;
  }
  return ProjectInfo();
}

std::optional<ProjectInfo> OVLSettings::GetProjectInfo() {
  return GetProjectInfoExplicit(Instance().Platform);
}

Brands OVLSettings::GetBrand() {
  if (eng::enumName(Instance().Platform).empty()) return Brands::Quistral;
  // An absent record reads like an empty one rather than failing.
  return GetProjectInfo().value_or(ProjectInfo()).Brand;
}

std::optional<BrandLogo> OVLSettings::GetBrandLogo() {
  const std::string_view brand = eng::enumName(GetBrand());
  if (brand.empty()) return std::nullopt;
  BrandLogo logo;
  logo.resourcePath = std::string(kBrandLogoFolder) + std::string(brand);
  auto bytes = eng::Resources::image(logo.resourcePath);
  if (!bytes) return std::nullopt;
  logo.texture = eng::Texture::fromImageBytes(*bytes, logo.resourcePath);
  if (!logo.texture) return std::nullopt;
  logo.width = logo.texture->width();
  logo.height = logo.texture->height();
  logo.bytes = std::move(*bytes);
  return logo;
}

bool OVLSettings::IsAdvertisementsEnabled() { return Instance().EnableAdvertisements; }
bool OVLSettings::IsCrossPromoEnabled() { return Instance().EnableCrossPromo; }
bool OVLSettings::EnableFadeTransition() { return Instance().FadeTransition; }
float OVLSettings::GetFadeSpeed() { return Instance().FadeSpeed; }
float OVLSettings::GetDefaultTimeScale() { return Instance().DefaultTimeScale; }
float OVLSettings::GetPauseTimeScale() { return Instance().PauseTimeScale; }
std::int32_t OVLSettings::GetPlayableLevels() { return Instance().PlayableLevels; }
bool OVLSettings::GetLockLevels() { return Instance().LockLevels; }
std::int32_t OVLSettings::GetTotalPlayers() { return Instance().TotalPlayers; }
void OVLSettings::SetTotalPlayers(std::int32_t PlayersCount) { Instance().TotalPlayers = PlayersCount; }
bool OVLSettings::GetLockPlayers() { return Instance().LockPlayers; }

std::optional<std::string> OVLSettings::GetRateUsURL() {
  const OVLSettings& s = Instance();
  switch (s.Platform) {
    case Platforms::Google:
      return s.RateUs_Google;
    case Platforms::Apple:
      return s.RateUs_Apple;
    case Platforms::Amazon:
      return s.RateUs_Amazon;
    case Platforms::UDP:
      return std::string("UPD RateUs");  // a placeholder; the menu hides rate-us on UDP
  }
  return std::nullopt;
}

std::optional<std::string> OVLSettings::GetMoreGamesURL() {
  const OVLSettings& s = Instance();
  switch (s.Platform) {
    case Platforms::Google:
      return s.MoreGames_Google;
    case Platforms::Apple:
      return s.MoreGames_Apple;
    case Platforms::Amazon:
      return s.MoreGames_Amazon;
    default:
      return std::nullopt;
  }
}

std::string OVLSettings::GetFacebookURL() { return Instance().SocialMedia_Facebook; }
std::string OVLSettings::GetInstagramURL() { return Instance().SocialMedia_Instagram; }
std::string OVLSettings::GetYoutubeURL() { return Instance().SocialMedia_Youtube; }

std::optional<AdPlacements> OVLSettings::GetPlacementByName(Shared::PlacementNames placementName) {
  for (const auto& p : Instance().AdPlacement)
    if (p.PlacementName == placementName) return p;
  return std::nullopt;
}

// ---- overrides --------------------------------------------------------------

void OVLSettings::OverrideProjectSettings(bool enableTestAds, bool enableAdvertismenets,
                                          bool enableCrosspromo, bool enableLogs,
                                          Ovalon::CampaignType campaignType,
                                          Ovalon::CampaignType campaignOverride) {
  OVLSettings& s = Instance();
  s.EnableTestAds = enableTestAds;
  s.EnableAdvertisements = enableAdvertismenets;
  s.EnableCrossPromo = enableCrosspromo;
  s.EnableLogs = enableLogs;
  s.CampaignType = campaignType;
  s.ReceiveUniversalAds = campaignOverride;
}

void OVLSettings::OverridePlacements(std::vector<AdPlacements> placements) {
  Instance().AdPlacement = std::move(placements);
}

void OVLSettings::OverrideSharedData() {
  const OVLSettings& s = Instance();
  // A missing record would otherwise stop the start-up: an empty one (Halvern,
  // Action) stands in for it.
  const ProjectInfo record = GetProjectInfo().value_or(ProjectInfo());
  SharedUtils::ProjectID = s.ProjectID;
  SharedUtils::Signature = s.UserSignature.value_or("");
  SharedUtils::EnableLogs = s.EnableLogs;
  SharedUtils::TestAds = s.EnableTestAds;
  SharedUtils::Brand = record.Brand;
  SharedUtils::GameOrientation = s.ProjectOrientation;
  SharedUtils::Platform = s.Platform == Platforms::UDP ? Platforms::Google : s.Platform;
  SharedUtils::Category = record.Category;

  Brisola::BSLSettings::SetPlatform(s.Platform);
  Brisola::BSLSettings::SetLogs(s.EnableLogs);
  Brisola::BSLSettings::SetBrand(record.Brand);
}

// ---- authoring --------------------------------------------------------------

void OVLSettings::ResetAdvertisementsData() {
  OVLSettings& s = Instance();
  s.Icon.clear();
  s.InterstitialAds.clear();
  s.InterstitialAds.shrink_to_fit();
  s.VideoAds.clear();
  s.VideoAds.shrink_to_fit();
  s.InterstitialVideoAds.clear();
  s.InterstitialVideoAds.shrink_to_fit();
}

std::pair<bool, std::string> OVLSettings::BuildPrechecks() {
  const OVLSettings& s = Instance();
  const std::string platform(eng::enumName(s.Platform));
  const ProjectInfo record = GetProjectInfo().value_or(ProjectInfo());
  const bool production = s.ProjectStage == Stage::PRODUCTION;
  if (!production && s.ProjectStage != Stage::TESTING) return {true, ""};

  if (production && s.ProjectID == -1)
    return {
        false,
        "There is no Id associated with this project. You must create this project first from OVL Settings."};
  if (record.ProjectName.empty())
    return {false,
            "Project name is empty. You must enter project name for " + platform + " in OVL Settings."};
  if (record.Version.value_or("").empty())
    return {false,
            "Project version is empty. You must enter project version for " + platform + " in OVL Settings."};
  if (record.BuildCode == 0)
    return {false, "Project build code is 0. You must enter a valid build code for " + platform +
                       " in OVL Settings."};
  if (production) {
    if (s.AppleID.value_or("").empty())
      return {false, "Project apple id is empty. You must enter a valid apple id in OVL Settings."};
    if (s.AdPlacement.empty())
      return {false,
              "There are no Ad Placements defined. Please create ad placements first in OVL Settings."};
  }
  return {true, ""};
}

bool OVLSettings::ValidateSignature(const std::optional<std::string>& signature,
                                    std::string& errorMessage) const {
  if (!signature || signature->empty()) {
    errorMessage = "Please provide your user signature !";
    return false;
  }
  if (signature->size() >= 35 && signature->size() <= 55) return true;
  errorMessage = "Please provide a valid user signature !";
  return false;
}

void OVLSettings::CopyGoogleSettingstoOthers() {
  if (!ProjectData_Google) return;
  const ProjectInfo& g = *ProjectData_Google;
  ProjectInfo copy(g.ProjectName, g.Brand, g.Category, g.BundleIdentifier);
  switch (Platform) {
    case Platforms::Apple:
      ProjectData_Apple = copy;
      break;
    case Platforms::Amazon:
      ProjectData_Amazon = copy;
      break;
    case Platforms::UDP:
      ProjectData_UDP = copy;
      break;
    default:
      break;
  }
}

void OVLSettings::ResetAllSettings() {
  const ProjectInfo empty("", Brands::Halvern, Shared::ProjectCategory::Action, "");
  ProjectData_Google = empty;
  ProjectData_Apple = empty;
  ProjectData_Amazon = empty;
  ProjectData_UDP = empty;
  AppleID.reset();
}

}  // namespace Quorlin::Ovalon
