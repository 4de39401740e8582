// The studio backend's contract as the sample backend serves it: each path, its
// method and form fields in order, and its answer from the fixture folder,
// refusing as the real service does (a 200 with a plain-text reason) when a field
// is missing or names another project, signature or enumerator.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "fixture_folder.hpp"
#include "form_fields.hpp"

namespace devbackend {

inline constexpr std::string_view kProbePath = "/probe";
inline constexpr std::string_view kRegionPath = "/getconfig/pubvendors";
inline constexpr std::string_view kCreativePrefix = "/voskads/ads/";

struct FormEndpoint {
  std::string_view path;
  std::string_view fixture;              // its reply file
  std::vector<std::string_view> fields;  // in wire order; the creative links add ProjectId1..N first
  bool mediation = false;                // refuses in the mediation service's words
};

// The POST endpoints, in the contract's order.
const std::vector<FormEndpoint>& formEndpoints();

// The reply to `method` `path` with `fields` (the form of a POST, the query of a
// GET); nullopt when the path is none of the backend's (the server answers 404).
std::optional<Reply> answer(std::string_view method, std::string_view path, const FormFields& fields,
                            const FixtureFolder& fixtures);

}  // namespace devbackend
