// OVLSettings: loading, getters, backend overrides, the shared-data copy and the
// authoring checks.
#include "game/kit/progress/ovl_settings.hpp"

#include "engine/app/window.hpp"
#include "engine/core/log.hpp"
#include "engine/io/resources.hpp"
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
  JsonHelper::Read(j, s, std::string("asset \"") + kResourcePath + "\"");
  return s;
}

// The first call loads the asset and later calls hand out the same object, so the static getters
// and the backend overrides all work on one shared state. References from here stay valid only
// until ResetInstance destroys the object.
OVLSettings& OVLSettings::Instance() {
  if (!instance) {
    auto asset = Shared::LoadSettingsAsset(kResourcePath, kAssetType);
    // A missing asset is stored as a default object just like a loaded one, so the lookup is not
    // tried again until ResetInstance clears the pointer.
    instance = std::make_unique<OVLSettings>(asset ? FromJson(*asset) : OVLSettings());
  }
  return *instance;
}

// Also drops every in-memory override, since the next load starts from the asset again. No
// reference taken from Instance() may be used after this.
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
  // Reached when the value matches none of the four cases. The result is then present but empty,
  // while a known store that was never authored gives an absent one; callers that use value_or
  // treat the two alike.
  return ProjectInfo();
}

std::optional<ProjectInfo> OVLSettings::GetProjectInfo() {
  return GetProjectInfoExplicit(Instance().Platform);
}

Brands OVLSettings::GetBrand() {
  // A platform value without a name gets Quistral before any record is looked up. A named platform
  // that lacks a record goes on and gets the brand of a default ProjectInfo.
  if (eng::enumName(Instance().Platform).empty()) return Brands::Quistral;
  // An absent record reads like an empty one rather than failing.
  return GetProjectInfo().value_or(ProjectInfo()).Brand;
}

// Reads the image and builds a new texture on each call, as nothing is cached here. Any step that
// fails ends in an absent result, so a logo that is returned has a texture.
std::optional<BrandLogo> OVLSettings::GetBrandLogo() {
  const std::string_view brand = eng::enumName(GetBrand());
  if (brand.empty()) return std::nullopt;
  BrandLogo logo;
  // For the brand Halvern the path becomes "Quorlin/BrandLogo/Halvern", so an image must be stored
  // under the exact enumerator name.
  logo.resourcePath = std::string(kBrandLogoFolder) + std::string(brand);
  auto bytes = eng::Resources::image(logo.resourcePath);
  if (!bytes) return std::nullopt;
  logo.texture = eng::Texture::fromImageBytes(*bytes, logo.resourcePath);
  if (!logo.texture) return std::nullopt;
  logo.width = logo.texture->width();
  logo.height = logo.texture->height();
  // The bytes are moved last because the texture is built from them above; moving them earlier
  // would leave it an emptied buffer to decode.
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
// Changes the loaded instance alone, so the asset's number returns after ResetInstance and a new
// load.
void OVLSettings::SetTotalPlayers(std::int32_t PlayersCount) { Instance().TotalPlayers = PlayersCount; }
bool OVLSettings::GetLockPlayers() { return Instance().LockPlayers; }

// The stored text is returned as it stands. Until the asset or other code replaces it, that is
// "Not Fetched" and not an absent value, so a present result is not yet proof of a usable link.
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
    // UDP lands here and has no link at all, unlike GetRateUsURL, which answers UDP with a text.
    default:
      return std::nullopt;
  }
}

std::string OVLSettings::GetFacebookURL() { return Instance().SocialMedia_Facebook; }
std::string OVLSettings::GetInstagramURL() { return Instance().SocialMedia_Instagram; }
std::string OVLSettings::GetYoutubeURL() { return Instance().SocialMedia_Youtube; }

// The first entry with the name wins when the list holds duplicates. The caller gets a copy, which
// a later OverridePlacements does not change.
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
  // Writes straight into the live instance, so the getters see the new values at once. SharedUtils
  // keeps its old log and test-ad flags until OverrideSharedData runs, so that call belongs after
  // this one.
  OVLSettings& s = Instance();
  s.EnableTestAds = enableTestAds;
  s.EnableAdvertisements = enableAdvertismenets;
  s.EnableCrossPromo = enableCrosspromo;
  s.EnableLogs = enableLogs;
  s.CampaignType = campaignType;
  // The last argument ends up in ReceiveUniversalAds, not in CampaignType. Both campaign arguments
  // have the same type, as do the four flags, so the compiler will not notice a swapped pair.
  s.ReceiveUniversalAds = campaignOverride;
}

void OVLSettings::OverridePlacements(std::vector<AdPlacements> placements) {
  // Replaces the whole list and merges nothing: an empty vector makes every GetPlacementByName
  // lookup come back absent.
  Instance().AdPlacement = std::move(placements);
}

void OVLSettings::OverrideSharedData() {
  const OVLSettings& s = Instance();
  // A missing record would otherwise stop the start-up: an empty one (Halvern,
  // Action) stands in for it.
  const ProjectInfo record = GetProjectInfo().value_or(ProjectInfo());
  // From here on SharedUtils receives copies, so a later change to the settings reaches it only
  // through another call.
  SharedUtils::ProjectID = s.ProjectID;
  // An absent signature becomes an empty string, and readers of SharedUtils cannot tell the two
  // apart.
  SharedUtils::Signature = s.UserSignature.value_or("");
  SharedUtils::EnableLogs = s.EnableLogs;
  SharedUtils::TestAds = s.EnableTestAds;
  SharedUtils::Brand = record.Brand;
  SharedUtils::GameOrientation = s.ProjectOrientation;
  // A portrait game asks for a portrait window, as a phone would hold it.
  eng::setPortraitPreferred(s.ProjectOrientation == Shared::Orientation::Portrait);
  // The record was chosen with the real platform. Under UDP the brand and category therefore come
  // from ProjectData_UDP although the platform written here is Google.
  SharedUtils::Platform = s.Platform == Platforms::UDP ? Platforms::Google : s.Platform;
  SharedUtils::Category = record.Category;

  // Calling an empty std::function throws, hence the test. A hook installed after this point
  // receives nothing until the next call.
  if (ShareIdentityWithMediation) ShareIdentityWithMediation(s.Platform, s.EnableLogs, record.Brand);
}

// ---- authoring --------------------------------------------------------------

void OVLSettings::ResetAdvertisementsData() {
  // Empties the icon and the three media lists only; the ad switches and the placements stay.
  // clear() keeps a vector's capacity, so shrink_to_fit asks for that memory back.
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
  // Any stage other than production or testing passes without a single check.
  if (!production && s.ProjectStage != Stage::TESTING) return {true, ""};

  if (production && s.ProjectID == -1)
    return {
        false,
        "There is no Id associated with this project. You must create this project first from OVL Settings."};
  if (record.ProjectName.empty())
    return {false,
            "Project name is empty. You must enter project name for " + platform + " in OVL Settings."};
  // An absent version and an empty one fail alike.
  if (record.Version.value_or("").empty())
    return {false,
            "Project version is empty. You must enter project version for " + platform + " in OVL Settings."};
  if (record.BuildCode == 0)
    return {false, "Project build code is 0. You must enter a valid build code for " + platform +
                       " in OVL Settings."};
  // A testing build needs nothing further; the Apple id and at least one placement are required
  // for production only. Placements set through OverridePlacements count, because the live
  // instance is examined.
  if (production) {
    if (s.AppleID.value_or("").empty())
      return {false, "Project apple id is empty. You must enter a valid apple id in OVL Settings."};
    if (s.AdPlacement.empty())
      return {false,
              "There are no Ad Placements defined. Please create ad placements first in OVL Settings."};
  }
  return {true, ""};
}

// Judges the argument, not the stored UserSignature. The message is written only on failure, so
// after a success it still holds whatever the caller had in it.
bool OVLSettings::ValidateSignature(const std::optional<std::string>& signature,
                                    std::string& errorMessage) const {
  if (!signature || signature->empty()) {
    errorMessage = "Please provide your user signature !";
    return false;
  }
  // Both ends are included and the size counts bytes: 35 and 55 pass, 34 and 56 do not.
  if (signature->size() >= 35 && signature->size() <= 55) return true;
  errorMessage = "Please provide a valid user signature !";
  return false;
}

// Works on this object and its own Platform, which names the target. Without a Google record the
// target stays as it was.
void OVLSettings::CopyGoogleSettingstoOthers() {
  if (!ProjectData_Google) return;
  const ProjectInfo& g = *ProjectData_Google;
  // Only these four values are carried over. The target record is replaced whole, so its former
  // version and build code are not kept.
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
    // Google is the source itself, so there is nothing to copy.
    default:
      break;
  }
}

// Resets the four store records and the Apple id; switches, links and time scales keep their
// values. The records end up present but blank, so CopyGoogleSettingstoOthers would then copy
// blanks instead of returning early.
void OVLSettings::ResetAllSettings() {
  const ProjectInfo empty("", Brands::Halvern, Shared::ProjectCategory::Action, "");
  ProjectData_Google = empty;
  ProjectData_Apple = empty;
  ProjectData_Amazon = empty;
  ProjectData_UDP = empty;
  AppleID.reset();
}

}  // namespace Quorlin::Ovalon

// Field order of the asset file.
void eng::RecordFields<Quorlin::Ovalon::OVLSettings>::describe(
    eng::FieldsBuilder<Quorlin::Ovalon::OVLSettings>& fields) {
  using S = Quorlin::Ovalon::OVLSettings;
  // The entries follow the declaration order of the class, and a new setting needs one here as
  // well as its member. ProjectName, SVNPath, BuildPath and BuildType are private and can be named
  // here only through the friend declaration in the class.
  fields.field("UserSignature", &S::UserSignature)
      .field("ProjectID", &S::ProjectID)
      .field("Platform", &S::Platform)
      .field("ProjectOrientation", &S::ProjectOrientation)
      .field("ProjectData_Google", &S::ProjectData_Google)
      .field("ProjectData_Apple", &S::ProjectData_Apple)
      .field("ProjectData_Amazon", &S::ProjectData_Amazon)
      .field("ProjectData_UDP", &S::ProjectData_UDP)
      .field("AppleID", &S::AppleID)
      .field("Icon", &S::Icon)
      .field("EnableAdvertisements", &S::EnableAdvertisements)
      .field("EnableTestAds", &S::EnableTestAds)
      .field("EnableCrossPromo", &S::EnableCrossPromo)
      .field("CampaignType", &S::CampaignType)
      .field("ReceiveUniversalAds", &S::ReceiveUniversalAds)
      .field("EnableLogs", &S::EnableLogs)
      .field("RateUs_Google", &S::RateUs_Google)
      .field("RateUs_Amazon", &S::RateUs_Amazon)
      .field("RateUs_Apple", &S::RateUs_Apple)
      .field("MoreGames_Google", &S::MoreGames_Google)
      .field("MoreGames_Amazon", &S::MoreGames_Amazon)
      .field("MoreGames_Apple", &S::MoreGames_Apple)
      .field("SocialMedia_Facebook", &S::SocialMedia_Facebook)
      .field("SocialMedia_Instagram", &S::SocialMedia_Instagram)
      .field("SocialMedia_Youtube", &S::SocialMedia_Youtube)
      .field("PromoText_1", &S::PromoText_1)
      .field("PromoText_2", &S::PromoText_2)
      .field("PromoText_3", &S::PromoText_3)
      .field("InterstitialAds", &S::InterstitialAds)
      .field("InterstitialVideoAds", &S::InterstitialVideoAds)
      .field("VideoAds", &S::VideoAds)
      .field("FadeTransition", &S::FadeTransition)
      .field("FadeSpeed", &S::FadeSpeed)
      .field("DefaultTimeScale", &S::DefaultTimeScale)
      .field("PauseTimeScale", &S::PauseTimeScale)
      .field("LockLevels", &S::LockLevels)
      .field("PlayableLevels", &S::PlayableLevels)
      .field("LockPlayers", &S::LockPlayers)
      .field("TotalPlayers", &S::TotalPlayers)
      .field("AdPlacement", &S::AdPlacement)
      .field("ProjectName", &S::ProjectName)
      .field("SVNPath", &S::SVNPath)
      .field("BuildPath", &S::BuildPath)
      .field("ProjectStage", &S::ProjectStage)
      .field("BuildType", &S::BuildType);
}
