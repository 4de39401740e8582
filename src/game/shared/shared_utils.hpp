// The running project's identity, the two module logs ("Ovalon: " for the kit,
// "Quillary: " for mediation and house ads) and the backend refusal test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/shared/enums.hpp"
#include "game/shared/records.hpp"

namespace Quorlin::Shared {

class SharedUtils {
 public:
  // Identity: defaults until the kit settings' start-up override replaces them.
  static inline std::int32_t ProjectID = -1;  // -1: not registered with the backend
  static inline std::string Signature;
  static inline bool EnableLogs = false;
  static inline bool TestAds = false;
  static inline Brands Brand = Brands::Halvern;
  static inline Platforms Platform = Platforms::Google;
  static inline ProjectCategory Category = ProjectCategory::Action;
  static inline Orientation GameOrientation = Orientation::Landscape;

  static std::int32_t GetProjectId() { return ProjectID; }

  // Every one of the six writes at the engine's info level, and only while
  // EnableLogs is true; "warning"/"error" name the intent, not a severity.
  static void ShowMessage_OVL(std::string_view message);
  static void ShowWarning_OVL(std::string_view message);
  static void ShowError_OVL(std::string_view message);
  static void ShowMessage_BSL(std::string_view message);
  static void ShowWarning_BSL(std::string_view message);
  static void ShowError_BSL(std::string_view message);
  // The message with a detail after it, one line, without building the joined text
  // (for lines written in a frame of play).
  static void ShowMessage_OVL(std::string_view message, std::string_view detail);
  static void ShowMessage_BSL(std::string_view message, std::string_view detail);

  // Whether a backend reply reports a refusal: it contains "failed" (skipped when
  // `ignore`), "sorry", "invalid" or "mismatch" in any letter case, anywhere.
  static bool HasError_OVL(std::string_view query, bool ignore);
  static bool HasError_BSL(std::string_view query);

  // "<parent of the app's data folder>/ProjectSettings/ProjectMeta.asset", the data
  // folder being the resource folder this run reads (eng::Resources::root()); the
  // file exists only in the authoring checkout.
  static std::string GetSavePath();
  static std::optional<ProjectMeta> GetMeta();

  // Back to the start-up defaults (tests).
  static void ResetToDefaults();
};

}  // namespace Quorlin::Shared
