// OVL_Initializer: probe, project record, placement table, mediation start.
#include "game/kit/progress/ovl_initializer.hpp"

#include <optional>
#include <string>
#include <vector>

#include "engine/app/launch_options.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/component_registry.hpp"
#include "engine/net/http_client.hpp"
#include "game/kit/progress/kit_session.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/shared/backend.hpp"
#include "game/shared/json_helper.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::Ovalon {

using Shared::SharedUtils;

namespace {

constexpr const char* kNotAssigned = "Project Id hasn't been assigned. Please sync this project !";

// " for Project ID: <id> - Platform: <name>", read from the settings as the line is built.
std::string projectLabel() {
  const OVLSettings& s = OVLSettings::Instance();
  return " for Project ID: " + std::to_string(s.ProjectID) +
         " - Platform: " + std::string(eng::enumName(s.Platform));
}

Shared::Backend::RequestValues requestValues() {
  const OVLSettings& s = OVLSettings::Instance();
  Shared::Backend::RequestValues v;
  v.projectId = s.ProjectID;
  v.signature = s.UserSignature.value_or("");
  v.version = PS_VERSION;
  v.platform = s.Platform;
  return v;
}

eng::HttpRequestPtr post(eng::Engine& engine, const Shared::Backend::Endpoint& endpoint) {
  return eng::HttpClient::of(engine).post(Shared::Backend::Url(endpoint.path),
                                          Shared::Backend::FormFor(endpoint, requestValues()));
}

// A row of the placement reply as a settings record; nullopt when a name matches
// no enumerator exactly.
std::optional<AdPlacements> toPlacement(const AdPlacementsServer& row) {
  const auto name = eng::parseEnum<Shared::PlacementNames>(row.Placement);
  const auto type = eng::parseEnum<Shared::PlacementTypes>(row.PlacementType);
  if (!name || !type) return std::nullopt;
  return AdPlacements(row.Use != 0, *name, *type);
}

}  // namespace

void OVL_Initializer::onStarted() {
  engine().keepAcrossLoads(&object());
  OVLSettings::OverrideSharedData();
  startRoutine(CheckInternetConnection(0.0f));
}

eng::Routine OVL_Initializer::CheckInternetConnection(float waitTime) {
  co_await eng::WaitReal{waitTime};
  bool online = false;
  // Offline runs (tests, benchmarks) send nothing: the probe counts as failed.
  if (!eng::LaunchOptions::current().offline) {
    auto probe = eng::HttpClient::of(engine()).get(eng::LaunchOptions::current().probe);
    co_await *probe;
    online = probe->succeeded();
  }
  if (!online) {
    SharedUtils::ShowMessage_OVL(
        "Could not connect to server. Please check your internet connection. Trying again after 1 minute.");
    startRoutine(CheckInternetConnection(static_cast<float>(kRetrySeconds)));
    co_return;
  }
  SharedUtils::ShowMessage_OVL("Internet connection is available. Initializing the framework !");
  startRoutine(FetchProjectData());
}

eng::Routine OVL_Initializer::FetchProjectData() {
  if (OVLSettings::Instance().ProjectID == -1) {
    SharedUtils::ShowError_OVL(kNotAssigned);
    co_return;
  }
  auto request = post(engine(), Shared::Backend::kFetchProject);
  co_await *request;
  if (!request->succeeded()) {
    SharedUtils::ShowError_OVL(request->error());
    co_return;
  }
  const std::string& reply = request->text();
  if (SharedUtils::HasError_OVL(reply, false)) {
    SharedUtils::ShowError_OVL("Project record not synced to server" + projectLabel());
    co_return;
  }
  const auto doc = nlohmann::json::parse(reply, nullptr, false);
  OVLVariables vars;
  // Not an object, or a value of the wrong kind: the reply cannot be processed and
  // the settings keep their asset values.
  if (!doc.is_object() || !JsonHelper::Read(doc, vars, "project record reply", eng::LogLevel::Warning)) {
    SharedUtils::ShowError_OVL("The project record reply from " + request->url() + " could not be read");
    co_return;
  }
  OVLSettings::OverrideProjectSettings(vars.TestAds, vars.ShowAds, vars.ShowCrossPromo, vars.EnableLog,
                                       vars.CampaignType, vars.CampaignOverride);
  SharedUtils::ShowMessage_OVL("Project record fetched from server" + projectLabel());
  OVLSettings::OverrideSharedData();
  startRoutine(FetchProjectPlacements());
  KitSession::Instance().StartMediation();
}

eng::Routine OVL_Initializer::FetchProjectPlacements() {
  if (OVLSettings::Instance().ProjectID == -1) {
    SharedUtils::ShowError_OVL(kNotAssigned);
    co_return;
  }
  auto request = post(engine(), Shared::Backend::kFetchAdPlacements);
  co_await *request;
  if (!request->succeeded()) {
    SharedUtils::ShowError_OVL(request->error());
    co_return;
  }
  const std::string& reply = request->text();
  // "failed" is left out: a table naming the placement "LevelFailed" is no refusal.
  if (SharedUtils::HasError_OVL(reply, true)) {
    SharedUtils::ShowError_OVL("Project ad placements were not synced to server" + projectLabel());
    co_return;
  }
  // A reply without "Data", or a row that is not a valid record, keeps the previous
  // list: read as it stands it would switch every placement off, or half of them.
  const auto rows = JsonHelper::ReadRows<AdPlacementsServer>(reply, "placement reply");
  if (!rows) {
    SharedUtils::ShowError_OVL("The ad placement reply from " + request->url() + " could not be read");
    co_return;
  }
  std::vector<AdPlacements> placements;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const auto placement = toPlacement((*rows)[i]);
    if (!placement) {
      SharedUtils::ShowError_OVL("The ad placement reply row " + std::to_string(i) +
                                 " names no placement (\"" + (*rows)[i].Placement + "\", \"" +
                                 (*rows)[i].PlacementType + "\"); the placements stay as they were");
      co_return;
    }
    placements.push_back(*placement);
  }
  OVLSettings::OverridePlacements(std::move(placements));
  SharedUtils::ShowMessage_OVL("Project ad placements fetched from server" + projectLabel());
}

}  // namespace Quorlin::Ovalon

using Quorlin::Ovalon::OVL_Initializer;

void eng::RecordFields<OVL_Initializer::OVLVariables>::describe(
    eng::FieldsBuilder<OVL_Initializer::OVLVariables>& fields) {
  using V = OVL_Initializer::OVLVariables;
  fields.field("TestAds", &V::TestAds)
      .field("ShowAds", &V::ShowAds)
      .field("ShowCrossPromo", &V::ShowCrossPromo)
      .field("EnableLog", &V::EnableLog)
      .field("CampaignType", &V::CampaignType)
      .field("CampaignOverride", &V::CampaignOverride);
}
