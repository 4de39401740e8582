// PrivacyLinks: the privacy policy and terms of service pages of each studio brand,
// read from the settings asset "Quorlin/Brisola/Privacy/PrivacyLinks" (no links
// without one), for the consent dialogue's two link buttons.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/record_fields.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::Brisola {

struct BrandLinks {
  Shared::Brands Brand = Shared::Brands::Halvern;
  std::string PrivacyPolicy;   // https address of the brand's privacy policy
  std::string TermsOfService;  // https address of the brand's terms of service
};

class PrivacyLinks {
 public:
  static constexpr const char* kResourcePath = "Quorlin/Brisola/Privacy/PrivacyLinks";
  static constexpr const char* kAssetType = "PrivacyLinks";

  std::vector<BrandLinks> Links;  // one row per brand

  static inline std::unique_ptr<PrivacyLinks> instance;  // the loaded instance
  static PrivacyLinks& Instance();
  static PrivacyLinks FromJson(const nlohmann::json& asset);
  // Forget the loaded instance; the next Instance() loads again (tests, tools).
  static void ResetInstance();

  // The row of `brand`; nullopt for a brand without one (or outside the enumeration).
  static std::optional<BrandLinks> ForBrand(Shared::Brands brand);
};

}  // namespace Quorlin::Brisola

ENG_DESCRIBED_RECORD(Quorlin::Brisola::BrandLinks, "BrandLinks");
ENG_DESCRIBED_RECORD(Quorlin::Brisola::PrivacyLinks, "PrivacyLinks");
