// The studio backend: endpoint paths below one base address, and where that
// address comes from (PERFECT_SPOT_BACKEND, then "backend.json" in the data folder,
// then the built-in default).
#pragma once

#include <string>
#include <string_view>

namespace Quorlin::Shared::Backend {

// POST forms (fields in order):
inline constexpr std::string_view kFetchProject =
    "/ovl/fetchproject.php";  // ProjectId, Signature, Version, Platform
inline constexpr std::string_view kFetchAdPlacements =
    "/ovl/fetchadplacements.php";  // ProjectId, Signature, Platform
inline constexpr std::string_view kFetchServerAdIds =
    "/bsl/fetchServerAdIds.php";  // Signature, ProjectId, Platform
// ProjectId, Signature, Platform, Brand, Category
inline constexpr std::string_view kFetchCrossPromoProjects = "/voskads/scripts/fetchcpproject.php";
// ProjectId1..ProjectIdN, Signature, Platform, Count
inline constexpr std::string_view kFetchCrossPromoAdUrls = "/voskads/scripts/fetchcpadurl.php";
// GET, followed by a creative link.
inline constexpr std::string_view kCreativeFolder = "/voskads/ads/";

inline constexpr const char* kEnvVar = "PERFECT_SPOT_BACKEND";
inline constexpr const char* kSettingsFile = "backend.json";  // {"BaseUrl": "..."} in the data folder
inline constexpr std::string_view kDefaultBaseUrl = "https://backend.quorlin-games.example";

// The base address in use, without a trailing slash. Only http and https
// addresses are accepted from the variable or the file; others fall back.
std::string BaseUrl();
// BaseUrl() followed by the path.
std::string Url(std::string_view path);

}  // namespace Quorlin::Shared::Backend
