// JSON forms of the mediation settings' records.
#include "game/ads/mediation/bsl_records.hpp"

#include "game/shared/json_helper.hpp"

namespace Quorlin::Brisola {

std::string* AdIds::FieldNamed(std::string_view network) {
  if (network == "ISKey") return &ISKey;
  if (network == "AdmobAppId") return &AdmobAppId;
  if (network == "FBAppId") return &FBAppId;
  if (network == "GAGameKey") return &GAGameKey;
  if (network == "GASecretKey") return &GASecretKey;
  if (network == "FPGameId") return &FPGameId;
  if (network == "FPAPIKey") return &FPAPIKey;
  return nullptr;
}

void from_json(const nlohmann::json& j, AdIds& r) {
  for (const char* name :
       {"ISKey", "AdmobAppId", "FBAppId", "GAGameKey", "GASecretKey", "FPGameId", "FPAPIKey"})
    JsonHelper::Read(j, name, *r.FieldNamed(name));
}

void from_json(const nlohmann::json& j, AdIdData& r) {
  JsonHelper::Read(j, "Platform", r.Platform);
  JsonHelper::Read(j, "Network", r.Network);
  JsonHelper::Read(j, "AdKey", r.AdKey);
}

void from_json(const nlohmann::json& j, BannerData& r) {
  JsonHelper::Read(j, "Platform", r.Platform);
  JsonHelper::Read(j, "BannerSize", r.BannerSize);
  JsonHelper::Read(j, "BannerPosition", r.BannerPosition);
  JsonHelper::Read(j, "AdTimer", r.AdTimer);
}

void from_json(const nlohmann::json& j, AdMobIDs& r) { JsonHelper::Read(j, "AppID", r.AppID); }

void from_json(const nlohmann::json& j, GameAnalyticsIDs& r) {
  JsonHelper::Read(j, "GameKey", r.GameKey);
  JsonHelper::Read(j, "SecretKey", r.SecretKey);
}

}  // namespace Quorlin::Brisola
