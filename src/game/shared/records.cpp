// Field lists of the shared records.
#include "game/shared/records.hpp"

#include "engine/io/component_registry.hpp"

using Quorlin::Shared::MediationData;

// Lists both members as named fields; Platform is a plain string here, not a Platforms enumerator.
void eng::RecordFields<MediationData>::describe(eng::FieldsBuilder<MediationData>& fields) {
  fields.field("MediationKey", &MediationData::MediationKey).field("Platform", &MediationData::Platform);
}
