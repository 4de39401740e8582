// Switches of the desktop ad SDK stand-in: how long a load takes and whether loads
// find no ad or fail. Read from the optional settings asset "Platform/AdSdkSettings",
// each field also settable with `--set AdSdkSettings.Field=VALUE`.
#pragma once

#include "engine/io/record_fields.hpp"

namespace platform {

struct AdSdkSettings {
  static constexpr const char* kResourcePath = "Platform/AdSdkSettings";
  static constexpr const char* kAssetType = "AdSdkSettings";

  float LoadDelaySeconds = 0.5f;  // real seconds from a load request to its answer
  bool NoFill = false;            // every load answers "no fill": nothing becomes ready
  bool LoadErrors = false;        // every load fails with an error

  // The asset's values with the command line's overrides (fresh values without one).
  static AdSdkSettings load();
};

}  // namespace platform

ENG_DESCRIBED_RECORD(platform::AdSdkSettings, "AdSdkSettings");
