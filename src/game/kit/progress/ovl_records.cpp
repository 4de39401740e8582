// JSON forms of the kit settings' records.
#include "game/kit/progress/ovl_records.hpp"

#include "game/shared/json_helper.hpp"

namespace Quorlin::Ovalon {

void from_json(const nlohmann::json& j, ProjectInfo& r) {
  JsonHelper::Read(j, "ProjectName", r.ProjectName);
  JsonHelper::Read(j, "Brand", r.Brand);
  JsonHelper::Read(j, "Category", r.Category);
  JsonHelper::Read(j, "BundleIdentifier", r.BundleIdentifier);
  JsonHelper::Read(j, "Version", r.Version);
  JsonHelper::Read(j, "BuildCode", r.BuildCode);
}

void from_json(const nlohmann::json& j, AdPlacements& r) {
  JsonHelper::Read(j, "Use", r.Use);
  JsonHelper::Read(j, "PlacementName", r.PlacementName);
  JsonHelper::Read(j, "PlacementType", r.PlacementType);
}

void from_json(const nlohmann::json& j, AdPlacementsServer& r) {
  JsonHelper::Read(j, "Placement", r.Placement);
  JsonHelper::Read(j, "PlacementType", r.PlacementType);
  JsonHelper::Read(j, "Use", r.Use);
}

void from_json(const nlohmann::json& j, RewardData& r) {
  JsonHelper::Read(j, "RewardType", r.RewardType);
  JsonHelper::Read(j, "BaseAmount", r.BaseAmount);
  JsonHelper::Read(j, "EnableRewardMultiplier", r.EnableRewardMultiplier);
  JsonHelper::Read(j, "MultiplierCondition", r.MultiplierCondition);
}

}  // namespace Quorlin::Ovalon
