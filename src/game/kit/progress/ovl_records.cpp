// Field lists of the kit settings' records.
#include "game/kit/progress/ovl_records.hpp"

#include "engine/io/component_registry.hpp"

using namespace Quorlin::Ovalon;

// Lists the fields of four settings records, each as a text name paired with a pointer to its
// member. A member added to one of these records needs its own entry here to become part of the
// described record.
void eng::RecordFields<ProjectInfo>::describe(eng::FieldsBuilder<ProjectInfo>& fields) {
  fields.field("ProjectName", &ProjectInfo::ProjectName)
      .field("Brand", &ProjectInfo::Brand)
      .field("Category", &ProjectInfo::Category)
      .field("BundleIdentifier", &ProjectInfo::BundleIdentifier)
      .field("Version", &ProjectInfo::Version)
      .field("BuildCode", &ProjectInfo::BuildCode);
}

void eng::RecordFields<AdPlacements>::describe(eng::FieldsBuilder<AdPlacements>& fields) {
  fields.field("Use", &AdPlacements::Use)
      .field("PlacementName", &AdPlacements::PlacementName)
      .field("PlacementType", &AdPlacements::PlacementType);
}

// The placement's key is "Placement" here but "PlacementName" in AdPlacements, so the two lists
// are not interchangeable, and PlacementType is plain text rather than an enumeration.
void eng::RecordFields<AdPlacementsServer>::describe(eng::FieldsBuilder<AdPlacementsServer>& fields) {
  fields.field("Placement", &AdPlacementsServer::Placement)
      .field("PlacementType", &AdPlacementsServer::PlacementType)
      .field("Use", &AdPlacementsServer::Use);
}

void eng::RecordFields<RewardData>::describe(eng::FieldsBuilder<RewardData>& fields) {
  fields.field("RewardType", &RewardData::RewardType)
      .field("BaseAmount", &RewardData::BaseAmount)
      .field("EnableRewardMultiplier", &RewardData::EnableRewardMultiplier)
      .field("MultiplierCondition", &RewardData::MultiplierCondition);
}
