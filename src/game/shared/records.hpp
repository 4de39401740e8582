// Plain shared records: a mediation key for one platform, and the (empty) project
// metadata record of the authoring folder.
#pragma once

#include <string>
#include <string_view>

#include "engine/io/record_fields.hpp"

namespace Quorlin::Shared {

struct MediationData {
  std::string MediationKey;
  std::string Platform;
};

// Has no fields; its file only has to exist and be JSON.
struct ProjectMeta {};

}  // namespace Quorlin::Shared

ENG_DESCRIBED_RECORD(Quorlin::Shared::MediationData, "MediationData");
template <>
struct eng::RecordFields<Quorlin::Shared::ProjectMeta> {
  static constexpr std::string_view name = "ProjectMeta";
  static void describe(eng::FieldsBuilder<Quorlin::Shared::ProjectMeta>&) {}
};
