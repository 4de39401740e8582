// BSLSettings: configuration of the mediation layer, loaded from the settings asset
// "Quorlin/Brisola/BSLSettings" (fresh defaults without one), then overwritten in
// memory by the kit settings and by the backend's ad-identifier reply.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/record_fields.hpp"
#include "game/ads/mediation/bsl_records.hpp"
#include "game/shared/enums.hpp"
#include "game/shared/records.hpp"

namespace Quorlin::Brisola {
class BSLSettings;
}
ENG_DESCRIBED_RECORD(Quorlin::Brisola::BSLSettings, "BSLSettings");

namespace Quorlin::Brisola {

class BSLSettings {
  friend struct eng::RecordFields<BSLSettings>;

 public:
  static constexpr const char* kResourcePath = "Quorlin/Brisola/BSLSettings";
  static constexpr const char* kAssetType = "BSLSettings";
  static constexpr const char* kPluginSymbol = "BRISOLA";
  static constexpr const char* kEngineAnalyticsSymbol = "ENGINE_ANALYTICS";

  // Fields in declaration order; the values are the fresh ones.
  bool EnablePlugin = false;
  static inline std::unique_ptr<BSLSettings> instance;  // the loaded instance
  std::optional<std::string> UserSignature;
  std::string BundleIdentifier;
  Shared::Brands Brand = Shared::Brands::Halvern;
  Shared::Platforms Platform = Shared::Platforms::Google;
  bool EnableTimer = true;
  float TimerValue = 20.0f;
  std::string MEDKEY_Google;
  std::string MEDKEY_Amazon;
  std::string MEDKEY_Apple;
  std::optional<AdMobIDs> AdmobIDs_Google;
  std::optional<AdMobIDs> AdmobIDs_Amazon;
  std::optional<AdMobIDs> AdmobIDs_Apple;
  std::optional<std::string> Facebook_AppID;
  std::string FramePlay_GameID;
  std::string FramePlay_APIKey;
  std::optional<GameAnalyticsIDs> GameAnalyticsIDs_Google;
  std::optional<GameAnalyticsIDs> GameAnalyticsIDs_Amazon;
  std::optional<GameAnalyticsIDs> GameAnalyticsIDs_Apple;
  bool EnableEngineAnalytics = false;
  std::optional<AdIds> Google_IDs;
  std::optional<AdIds> Amazon_IDs;
  std::optional<AdIds> Apple_IDs;
  BannerData banner_Google;
  BannerData banner_Apple;
  BannerData banner_Amazon;
  std::string error;
  std::vector<std::string> SKAdNetworkIDs;
  BannerSizes BannerSize = BannerSizes::SMART;
  std::int32_t BannerPosition = 2;  // 1 top, 2 bottom; copied from the reply as sent
  bool enableIconAd = false;
  bool enableBannerAd = false;
  bool enableInterstitialAd = true;
  bool enableIntersitialVideoAd = true;
  bool enableVideoAd = true;
  bool enableNativeAd = true;
  bool enableNativeVideoAd = true;
  bool Logs = false;
  bool Validation = false;
  // Define symbols the authoring actions switch (kept in memory only).
  std::set<std::string> DefineSymbols;

  // ---- loading -------------------------------------------------------------
  // The loaded settings: the asset if it exists and is a BSLSettings, else fresh.
  static BSLSettings& Instance();
  // Fresh values overwritten by the fields present in `asset`.
  static BSLSettings FromJson(const nlohmann::json& asset);
  // Forget the loaded instance; the next Instance() loads again (tests, tools).
  static void ResetInstance();

  // ---- getters -------------------------------------------------------------
  static Shared::Platforms GetPlatform();
  static bool IsAdTimerEnabled();
  static float GetAdTimer();
  static std::string GetMediationKey_Google();
  static std::string GetMediationKey_Apple();
  static bool GetValidation();
  static BannerSizes GetBannerSize();  // an unknown stored value reads as SMART
  static std::int32_t GetBannerPosition();
  static bool EnableIconAd();
  static bool EnableBannerAd();
  static bool EnableInterstitialAd();
  static bool EnableIntersitialVideoAd();
  static bool EnableVideoAd();
  static bool EnableNativeAd();
  static bool EnableNativeVideoAd();
  static std::optional<std::string> GetSignature();
  static Shared::Brands GetBrand();
  static bool GetLogs();
  static std::string GetAdmobAppID();
  static std::optional<std::string> GetFacebookKey();

  // ---- setters -------------------------------------------------------------
  static void SetBrand(Shared::Brands brand);
  static void SetLogs(bool logs);
  static void SetPlatform(Shared::Platforms platform);
  // Switches the timer on; sets its length only for this build's own store.
  void SetAdTimer(float timer, Shared::Platforms platform);
  // Stores the backend reply per store from fresh records, then derives the keys.
  void SetMediationDataFromServer(const std::vector<BannerData>& bannerData,
                                  const std::vector<AdIdData>& adIdData);
  // Derives mediation keys and network ids (trimmed), configures the analytics and
  // social SDK settings, then sets the banner values.
  void SetMediationIDs();
  void SetBannerValues();
  void OverrideMediationKeys(const std::vector<Shared::MediationData>& data);
  void SetBuildTimeParameters(const std::string& signature, Shared::Brands brand, Shared::Platforms platform,
                              const std::string& buildStage);

  // ---- authoring checks ----------------------------------------------------
  // Both look at this object's own fields; the argument is not consulted.
  bool ValidateSignature(const std::optional<std::string>& signature, std::string& errorMessage) const;
  bool ValidateBrand(Shared::Brands brand, std::string& errorMessage) const;
  bool CanGetIDs();
  bool CanSyncMediationKey() const;
  static void DisablePlugin();
  void TogglePluginState();
  void SetScriptDefineSymbols(const std::string& Symbol, bool isActive);
  void ToggleEngineAnalytics();
};

}  // namespace Quorlin::Brisola
