// PrivacyLinks: loading the per-brand links and finding a brand's row.
#include "game/ads/mediation/privacy_links.hpp"

#include "engine/core/enum_names.hpp"
#include "engine/io/component_registry.hpp"
#include "game/shared/json_helper.hpp"
#include "game/shared/settings_asset.hpp"

namespace Quorlin::Brisola {

// Starts from an object with no links and lets the reader fill it through the fields described at
// the end of this file.
PrivacyLinks PrivacyLinks::FromJson(const nlohmann::json& j) {
  PrivacyLinks links;
  JsonHelper::Read(j, links, std::string("asset \"") + kResourcePath + "\"");
  return links;
}

PrivacyLinks& PrivacyLinks::Instance() {
  // A missing asset also produces an instance, just an empty one, so the load is not tried again
  // until ResetInstance().
  if (!instance) {
    auto asset = Shared::LoadSettingsAsset(kResourcePath, kAssetType);
    instance = std::make_unique<PrivacyLinks>(asset ? FromJson(*asset) : PrivacyLinks());
  }
  return *instance;
}

// Destroys the object, so a reference obtained from Instance() must not be kept across this call.
void PrivacyLinks::ResetInstance() { instance.reset(); }

std::optional<BrandLinks> PrivacyLinks::ForBrand(Shared::Brands brand) {
  // A value that names no brand (a stray number in an asset) has no pages.
  if (eng::enumName(brand).empty()) return std::nullopt;
  // The first matching row wins if a brand is listed twice. The row is returned as a copy, so it
  // stays valid after ResetInstance().
  for (const BrandLinks& row : Instance().Links)
    if (row.Brand == brand) return row;
  return std::nullopt;
}

}  // namespace Quorlin::Brisola

using Quorlin::Brisola::BrandLinks;
using Quorlin::Brisola::PrivacyLinks;

void eng::RecordFields<BrandLinks>::describe(eng::FieldsBuilder<BrandLinks>& fields) {
  fields.field("Brand", &BrandLinks::Brand)
      .field("PrivacyPolicy", &BrandLinks::PrivacyPolicy)
      .field("TermsOfService", &BrandLinks::TermsOfService);
}

void eng::RecordFields<PrivacyLinks>::describe(eng::FieldsBuilder<PrivacyLinks>& fields) {
  fields.field("Links", &PrivacyLinks::Links);
}
