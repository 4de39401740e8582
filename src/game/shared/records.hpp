// Plain shared records: a mediation key for one platform, and the (empty) project
// metadata record of the authoring folder.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Quorlin::Shared {

struct MediationData {
  std::string MediationKey;
  std::string Platform;
};

// Has no fields; its file only has to exist and be JSON.
struct ProjectMeta {};

void from_json(const nlohmann::json& j, MediationData& r);
void to_json(nlohmann::json& j, const MediationData& r);
void from_json(const nlohmann::json& j, ProjectMeta& r);
void to_json(nlohmann::json& j, const ProjectMeta& r);

}  // namespace Quorlin::Shared
