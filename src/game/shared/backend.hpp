// The studio backend: endpoint paths below one base address, and where that
// address comes from (PERFECT_SPOT_BACKEND, then "backend.json" in the data folder,
// then the built-in default).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/form.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::Shared::Backend {

// ---- the requests, one table --------------------------------------------------
// Every form POST is built from this table, so the fields of a request go out in
// one fixed order whoever sends it. Values come from a RequestValues.
enum class Field {
  ProjectId,    // "ProjectId": the project's id in decimal
  PromotedIds,  // "ProjectId1" .. "ProjectIdN": the promoted projects' ids
  Signature,    // "Signature"
  Version,      // "Version": the application's version string
  Platform,     // "Platform", "Brand", "Category": enumerator names
  Brand,
  Category,
  Count,  // "Count": N, the number of promoted projects
};

struct Endpoint {
  std::string_view path;
  std::initializer_list<Field> fields;  // in wire order
};

inline constexpr Endpoint kFetchProject{
    "/ovl/fetchproject.php", {Field::ProjectId, Field::Signature, Field::Version, Field::Platform}};
inline constexpr Endpoint kFetchAdPlacements{"/ovl/fetchadplacements.php",
                                             {Field::ProjectId, Field::Signature, Field::Platform}};
inline constexpr Endpoint kFetchServerAdIds{"/bsl/fetchServerAdIds.php",
                                            {Field::Signature, Field::ProjectId, Field::Platform}};
inline constexpr Endpoint kFetchCrossPromoProjects{
    "/voskads/scripts/fetchcpproject.php",
    {Field::ProjectId, Field::Signature, Field::Platform, Field::Brand, Field::Category}};
inline constexpr Endpoint kFetchCrossPromoAdUrls{
    "/voskads/scripts/fetchcpadurl.php",
    {Field::PromotedIds, Field::Signature, Field::Platform, Field::Count}};
// GET, followed by a creative link.
inline constexpr std::string_view kCreativeFolder = "/voskads/ads/";

// What a caller knows; each endpoint takes the fields it names.
struct RequestValues {
  std::int32_t projectId = -1;
  std::string signature;
  std::string version;
  Platforms platform = Platforms::Google;
  Brands brand = Brands::Halvern;
  ProjectCategory category = ProjectCategory::Action;
  std::vector<std::int32_t> promotedIds;
};

// The form of `endpoint`, its fields in table order.
eng::Form FormFor(const Endpoint& endpoint, const RequestValues& values);

inline constexpr const char* kEnvVar = "PERFECT_SPOT_BACKEND";
inline constexpr const char* kSettingsFile = "backend.json";  // {"BaseUrl": "..."} in the data folder
inline constexpr std::string_view kDefaultBaseUrl = "https://backend.quorlin-games.example";

// The base address in use, without a trailing slash. Only http and https
// addresses are accepted from the variable or the file; others fall back.
std::string BaseUrl();
// BaseUrl() followed by the path.
std::string Url(std::string_view path);

}  // namespace Quorlin::Shared::Backend
