// Records of the mediation settings: identifiers per store, the backend's
// identifier and banner rows, and the banner sizes the SDK knows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/enum_names.hpp"
#include "engine/io/record_fields.hpp"

namespace Quorlin::Brisola {

enum class BannerSizes : std::int32_t { LARGE = 1, RECTANGLE = 2, BANNER = 3, SMART = 4 };

// Identifiers of one store as last received from the backend.
struct AdIds {
  AdIds() = default;
  AdIds(std::string isKey, std::string admobAppId, std::string fbAppId, std::string gaGameKey,
        std::string gaSecretKey, std::string fpGameId, std::string fpApiKey)
      : ISKey(std::move(isKey)),
        AdmobAppId(std::move(admobAppId)),
        FBAppId(std::move(fbAppId)),
        GAGameKey(std::move(gaGameKey)),
        GASecretKey(std::move(gaSecretKey)),
        FPGameId(std::move(fpGameId)),
        FPAPIKey(std::move(fpApiKey)) {}
  std::string ISKey;
  std::string AdmobAppId;
  std::string FBAppId;
  std::string GAGameKey;
  std::string GASecretKey;
  std::string FPGameId;
  std::string FPAPIKey;

  // The field a backend "Network" name fills (exact names only), or nullptr.
  std::string* FieldNamed(std::string_view network);
  bool operator==(const AdIds&) const = default;
};

// One identifier as the backend sends it.
struct AdIdData {
  std::string Platform;
  std::string Network;
  std::string AdKey;
};

// Banner and timer values of one store as the backend sends them.
struct BannerData {
  std::optional<std::string> Platform;
  std::int32_t BannerSize = 0;
  std::int32_t BannerPosition = 0;  // 1 top, 2 bottom
  float AdTimer = 0.0f;
};

struct AdMobIDs {
  AdMobIDs() = default;
  explicit AdMobIDs(std::string appID) : AppID(std::move(appID)) {}
  std::string AppID;
};

struct GameAnalyticsIDs {
  GameAnalyticsIDs() = default;
  GameAnalyticsIDs(std::string gameKey, std::string secretKey)
      : GameKey(std::move(gameKey)), SecretKey(std::move(secretKey)) {}
  std::string GameKey;
  std::string SecretKey;
};

}  // namespace Quorlin::Brisola

ENG_DESCRIBED_RECORD(Quorlin::Brisola::AdIds, "AdIds");
ENG_DESCRIBED_RECORD(Quorlin::Brisola::AdIdData, "AdIdData");
ENG_DESCRIBED_RECORD(Quorlin::Brisola::BannerData, "BannerData");
ENG_DESCRIBED_RECORD(Quorlin::Brisola::AdMobIDs, "AdMobIDs");
ENG_DESCRIBED_RECORD(Quorlin::Brisola::GameAnalyticsIDs, "GameAnalyticsIDs");

template <>
struct eng::EnumNames<Quorlin::Brisola::BannerSizes> {
  using E = Quorlin::Brisola::BannerSizes;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::LARGE, "LARGE"}, {E::RECTANGLE, "RECTANGLE"}, {E::BANNER, "BANNER"}, {E::SMART, "SMART"}};
};
