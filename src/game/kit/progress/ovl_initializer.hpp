// OVL_Initializer: the project sync at start-up. It makes sure the device is online
// (a probe, retried every 60 s of real time), fetches the project record into the
// kit settings, then the ad placement table, and starts the mediation layer. Until
// the replies arrive the game runs on the settings asset; offline it plays as is.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/io/record_fields.hpp"
#include "game/kit/progress/ovl_records.hpp"

namespace Quorlin::Ovalon {

class OVL_Initializer : public eng::Component {
 public:
  static constexpr double kRetrySeconds = 60.0;  // real time between failed probes

  // The project record reply; keys it lacks keep these defaults.
  struct OVLVariables {
    bool TestAds = false;
    bool ShowAds = true;
    bool ShowCrossPromo = false;
    bool EnableLog = false;
    Ovalon::CampaignType CampaignType = Ovalon::CampaignType::LocalCampaign;
    Ovalon::CampaignType CampaignOverride = Ovalon::CampaignType::LocalCampaign;
  };

  eng::Routine CheckInternetConnection(float waitTime);
  eng::Routine FetchProjectData();
  eng::Routine FetchProjectPlacements();

 protected:
  void onStarted() override;
};

}  // namespace Quorlin::Ovalon

ENG_DESCRIBED_RECORD(Quorlin::Ovalon::OVL_Initializer::OVLVariables, "OVLVariables");
