// JSON forms of the shared records.
#include "game/shared/records.hpp"

#include "game/shared/json_helper.hpp"

namespace Quorlin::Shared {

void from_json(const nlohmann::json& j, MediationData& r) {
  JsonHelper::Read(j, "MediationKey", r.MediationKey);
  JsonHelper::Read(j, "Platform", r.Platform);
}

void to_json(nlohmann::json& j, const MediationData& r) {
  j = nlohmann::json{{"MediationKey", r.MediationKey}, {"Platform", r.Platform}};
}

void from_json(const nlohmann::json&, ProjectMeta&) {}
void to_json(nlohmann::json& j, const ProjectMeta&) { j = nlohmann::json::object(); }

}  // namespace Quorlin::Shared
