// Field lists of the mediation settings' records, and the identifier a backend
// "Network" name fills.
#include "game/ads/mediation/bsl_records.hpp"

#include "engine/io/component_registry.hpp"

namespace Quorlin::Brisola {

// The caller writes the identifier through the returned pointer, which points into this record and
// is valid only while the record lives. Matching is case-sensitive: "ISKey" yields &ISKey, while
// "iskey" falls through to nullptr. A new identifier needs a branch here as well as an entry in
// the field list below.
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

}  // namespace Quorlin::Brisola

using namespace Quorlin::Brisola;

// These are the same seven names FieldNamed accepts, so a stored record and a backend row spell an
// identifier alike.
void eng::RecordFields<AdIds>::describe(eng::FieldsBuilder<AdIds>& fields) {
  fields.field("ISKey", &AdIds::ISKey)
      .field("AdmobAppId", &AdIds::AdmobAppId)
      .field("FBAppId", &AdIds::FBAppId)
      .field("GAGameKey", &AdIds::GAGameKey)
      .field("GASecretKey", &AdIds::GASecretKey)
      .field("FPGameId", &AdIds::FPGameId)
      .field("FPAPIKey", &AdIds::FPAPIKey);
}

// Platform picks the store's AdIds, Network picks the field in it through FieldNamed, and AdKey is
// the text stored there.
void eng::RecordFields<AdIdData>::describe(eng::FieldsBuilder<AdIdData>& fields) {
  fields.field("Platform", &AdIdData::Platform)
      .field("Network", &AdIdData::Network)
      .field("AdKey", &AdIdData::AdKey);
}

// BannerSize is described as a plain integer, not as BannerSizes, so a number outside the enum is
// kept as sent.
void eng::RecordFields<BannerData>::describe(eng::FieldsBuilder<BannerData>& fields) {
  fields.field("Platform", &BannerData::Platform)
      .field("BannerSize", &BannerData::BannerSize)
      .field("BannerPosition", &BannerData::BannerPosition)
      .field("AdTimer", &BannerData::AdTimer);
}

void eng::RecordFields<AdMobIDs>::describe(eng::FieldsBuilder<AdMobIDs>& fields) {
  fields.field("AppID", &AdMobIDs::AppID);
}

void eng::RecordFields<GameAnalyticsIDs>::describe(eng::FieldsBuilder<GameAnalyticsIDs>& fields) {
  fields.field("GameKey", &GameAnalyticsIDs::GameKey).field("SecretKey", &GameAnalyticsIDs::SecretKey);
}
