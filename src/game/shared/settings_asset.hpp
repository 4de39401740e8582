// Loads a settings asset (a JSON object in the resource folder) with the
// command-line overrides applied; nullopt when absent or unusable.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Quorlin::Shared {

// Absent: nullopt silently. Present but malformed or of another type: nullopt and
// a warning saying that fresh defaults are used instead.
std::optional<nlohmann::json> LoadSettingsAsset(std::string_view resourcePath, std::string_view typeName);

}  // namespace Quorlin::Shared
