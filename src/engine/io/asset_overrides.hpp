// Field overrides for settings assets, given on the command line as
// `--set Asset.Field=VALUE`. Loaders of settings assets apply them right after
// loading: VALUE is read as JSON when it parses (true, 3, 0.5, "text", [..]),
// otherwise as a plain string.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class AssetOverrides {
 public:
  // Parses "Asset.Field=VALUE"; returns false (nothing stored) when malformed.
  static bool add(const std::string& assignment);
  // add() for each; a malformed one is logged as an error and stops (false).
  static bool addAll(const std::vector<std::string>& assignments);
  static void set(const std::string& asset, const std::string& field, const std::string& value);
  static void clear();
  // Applies every override of `asset` onto a JSON object (top-level fields;
  // "Field.Sub" reaches into nested objects). Returns the number applied.
  static int applyTo(const std::string& asset, nlohmann::json& object);
  static const std::map<std::string, std::map<std::string, std::string>>& all();
  // Checks every override against the registry: the asset (a settings asset the game
  // adopted, or a component type) must exist and each value fit its field. Logs one
  // error line per problem; false when there was any.
  static bool check(const class ComponentRegistry& registry);
};

}  // namespace eng
