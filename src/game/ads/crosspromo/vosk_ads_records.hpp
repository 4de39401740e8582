// Records of the house-ad campaign table: the backend's catalogue rows (promoted
// ids, promo texts, creative links) and AdData, one promoted game as the cache and
// the views use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/record_fields.hpp"

namespace Quorlin::VoskAds {

// One promoted project of the catalogue's first line.
struct CrossPromoId {
  std::int32_t Project = 0;
};

// One promo message of a promoted project (a project may have several).
struct PromoText {
  std::int32_t Project = 0;
  std::string PromoMessage;
};

// One creative file of a promoted project. AdType: 1 icon, 2 interstitial image,
// 4 video, 7 interstitial video; other values add no creative.
struct CrossPromoURL {
  std::string Name;
  std::int32_t Project = 0;
  std::int32_t AdType = 0;
  std::string FileLink;  // below the backend's creative folder and below the cache folder
  std::string DownloadLink;
};

// One campaign: a promoted game with its creative links and the per-campaign
// counters of the image and video in use (shared by every format that shows them).
struct AdData {
  std::int32_t project = 0;
  std::optional<std::vector<std::string>> promoMessage;
  std::optional<std::string> name;
  std::optional<std::string> iconFileLink;
  std::int32_t interstitialFileCounter = -1;
  std::optional<std::vector<std::string>> interstitialFileLink;
  std::int32_t videoFileCounter = -1;
  std::optional<std::vector<std::string>> videoFileLink;
  std::int32_t interstitialVideoCounter = -1;
  std::optional<std::vector<std::string>> interstitialVideoLink;
  std::optional<std::string> downloadLink;
};

}  // namespace Quorlin::VoskAds

ENG_DESCRIBED_RECORD(Quorlin::VoskAds::CrossPromoId, "CrossPromoId");
ENG_DESCRIBED_RECORD(Quorlin::VoskAds::PromoText, "PromoText");
ENG_DESCRIBED_RECORD(Quorlin::VoskAds::CrossPromoURL, "CrossPromoURL");
ENG_DESCRIBED_RECORD(Quorlin::VoskAds::AdData, "AdData");
