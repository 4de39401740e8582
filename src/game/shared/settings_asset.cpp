// Settings asset loading over the engine's resource folder.
#include "game/shared/settings_asset.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/io/resources.hpp"

namespace Quorlin::Shared {

// Checks that the file exists before loading it, so an absent asset returns nullopt without a log
// line. A file that is found but yields no asset adds a warning, and the caller supplies the
// defaults in both cases.
std::optional<nlohmann::json> LoadSettingsAsset(std::string_view resourcePath, std::string_view typeName) {
  if (!eng::Resources::find(resourcePath, {".json"})) return std::nullopt;
  auto asset = eng::Resources::asset(resourcePath, typeName);
  if (!asset)
    eng::log::warning(std::string(typeName) + " asset \"" + std::string(resourcePath) +
                      "\" could not be read; using fresh default settings. Fix the JSON file to use it.");
  return asset;
}

}  // namespace Quorlin::Shared
