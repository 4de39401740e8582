// The resource folder: settings assets, scenes, object templates, images, sounds
// and videos, addressed by a relative path without extension
// ("Quorlin/Ovalon/OVLSettings" -> <root>/Quorlin/Ovalon/OVLSettings.json).
//
// Root: setRoot() if called (--resources), else the PERFECT_SPOT_RESOURCES
// environment variable, else a folder found from the running executable: a
// "resources" folder beside it, or the install prefix's "share/perfect-spot/resources".
// Paths containing "..", absolute paths and backslashes are refused (logged,
// nothing read), so a name that came from a file or the network cannot reach
// outside the folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class Resources {
 public:
  static constexpr const char* kEnvVar = "PERFECT_SPOT_RESOURCES";

  static std::filesystem::path root();
  // Empty: back to the environment variable / default.
  static void setRoot(const std::filesystem::path& folder);

  // The places tried for the game at `executable`, in order: "resources" beside
  // it (a portable copy, and the build tree's link), then the install prefix's
  // share folder.
  static std::vector<std::filesystem::path> candidatesFor(const std::filesystem::path& executable);
  // The first of those that is a folder; nullopt when none is.
  static std::optional<std::filesystem::path> findFor(const std::filesystem::path& executable);
  // The running executable's absolute path (empty when the system does not say).
  static std::filesystem::path runningExecutable();

  // True when `path` is a safe relative resource path (no "..", not absolute, no
  // backslash, not empty).
  static bool isSafePath(std::string_view path);

  // The file at `path` + one of `extensions` (".png" ...), tried in order; with no
  // extensions, the file at `path` itself. nullopt when refused or absent.
  static std::optional<std::filesystem::path> find(std::string_view path,
                                                   std::initializer_list<std::string_view> extensions = {});

  // The parsed JSON of `path` + ".json". Absent file: nullopt, silently. Malformed
  // JSON: nullopt and an error line naming the file.
  static std::optional<nlohmann::json> json(std::string_view path);

  // A settings asset: a JSON object at `path` + ".json". A file whose "assetType"
  // key names another type, or that is not an object, is the wrong type: nullopt
  // with an error line. The "assetType" key itself is removed (it is the file's tag,
  // not a setting), then command-line overrides for `typeName` are applied.
  static std::optional<nlohmann::json> asset(std::string_view path, std::string_view typeName);

  // Raw bytes of the file at `path` exactly, or else of the first file (by name)
  // in that folder named `path` plus any extension.
  static std::optional<std::vector<std::uint8_t>> bytes(std::string_view path);
  // Bytes of an image file: `path` + ".png", ".jpg" or ".jpeg". Other kinds of file
  // under that name (a settings asset, a sound) are not an image: nullopt.
  static std::optional<std::vector<std::uint8_t>> image(std::string_view path);
  // Text of the file found like bytes().
  static std::optional<std::string> text(std::string_view path);

 private:
  static std::optional<std::filesystem::path> lookup(std::string_view path);
};

}  // namespace eng
