// The "HouseAds" QA scene: one button per house-ad format opens its view with the
// creatives the service has cached (no screen of the game opens the banner or the
// loading screen's panel, so their screenshots are made here).
#pragma once

namespace eng {
class Engine;
}

inline constexpr const char* kHouseAdsScene = "HouseAds";

void registerHouseAdsScene(eng::Engine& engine);
