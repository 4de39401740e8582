// Records and enumerations of the kit settings, and the plain records several kit
// screens share (main menu objects, gameplay characters, level rewards).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/enum_names.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/record_fields.hpp"
#include "game/shared/enums.hpp"

namespace Quorlin::Ovalon {

// Defines the plain data the kit's settings and screens exchange, with defaults that make a fresh
// record usable before anything is filled in. Four of the records are registered at the end for
// description by field name, and the two enumerations get name tables there. The records that hold
// only scene references are not registered. These types have no behaviour beyond their
// constructors.
enum class CampaignType : std::int32_t {
  LocalCampaign = 0,
  BrandCampaign = 1,
  CategoryCampaign = 2,
  UniversalCampaign = 3,
};

enum class Stage : std::int32_t { TESTING = 0, PRODUCTION = 1 };

// The project's record on one store.
struct ProjectInfo {
  // Has to be spelled out, because the constructor below would otherwise suppress the default one.
  ProjectInfo() = default;
  // Takes the strings by value and moves them in; Version and BuildCode keep their unset defaults.
  ProjectInfo(std::string projectName, Shared::Brands brand, Shared::ProjectCategory category,
              std::string bundleIdentifier)
      : ProjectName(std::move(projectName)),
        Brand(brand),
        Category(category),
        BundleIdentifier(std::move(bundleIdentifier)) {}
  std::string ProjectName;
  Shared::Brands Brand = Shared::Brands::Halvern;
  Shared::ProjectCategory Category = Shared::ProjectCategory::Action;
  std::string BundleIdentifier;
  // An empty optional tells a version that was never set from one set to empty text.
  std::optional<std::string> Version;
  std::int32_t BuildCode = 0;  // 0: unset
};

struct AdPlacements {
  AdPlacements() = default;
  AdPlacements(bool use, Shared::PlacementNames placementName, Shared::PlacementTypes placementType)
      : Use(use), PlacementName(placementName), PlacementType(placementType) {}
  // Off by default, so a placement made without arguments is not in use until it is switched on.
  bool Use = false;
  Shared::PlacementNames PlacementName = Shared::PlacementNames::MainMenu;
  Shared::PlacementTypes PlacementType = Shared::PlacementTypes::Network;
};

// A placement as the backend sends it: names as text, Use non-zero for true.
struct AdPlacementsServer {
  // Kept as text, so a name without a matching enumerator can still be held.
  std::string Placement;
  std::string PlacementType;
  std::int32_t Use = 0;
};

// The main menu's objects (set by the scene author).
struct MainMenu_UI {
  eng::Ref<eng::SceneObject> ExitScreen;
  eng::Ref<eng::SceneObject> RateUs;
  eng::Ref<eng::SceneObject> MoreGames;
  eng::Ref<eng::SceneObject> Share;
  eng::Ref<eng::SceneObject> Reset;
  eng::Ref<eng::SceneObject> GameStore;
  eng::Ref<eng::SceneObject> Facebook;
  eng::Ref<eng::SceneObject> Youtube;
  eng::Ref<eng::SceneObject> Instagram;
};

// One character of the gameplay scene, in the selection screen's order.
struct PlayerAttributes {
  // OVL_PlayerSelection nests a fuller struct of the same name; inside that class the nested one
  // hides this.
  eng::Ref<eng::SceneObject> PlayerObject;
};

struct RewardData {
  Ovalon::Generic::CurrencyTypes RewardType = Ovalon::Generic::CurrencyTypes::Coins;
  std::int32_t BaseAmount = 0;
  bool EnableRewardMultiplier = false;
  Ovalon::Generic::RewardMultipliers MultiplierCondition = Ovalon::Generic::RewardMultipliers::Level;
};

}  // namespace Quorlin::Ovalon

// Each record registered here has its describe function defined in ovl_records.cpp, so the two
// lists must be kept in step.
ENG_DESCRIBED_RECORD(Quorlin::Ovalon::ProjectInfo, "ProjectInfo");
ENG_DESCRIBED_RECORD(Quorlin::Ovalon::AdPlacements, "AdPlacements");
ENG_DESCRIBED_RECORD(Quorlin::Ovalon::AdPlacementsServer, "AdPlacementsServer");
ENG_DESCRIBED_RECORD(Quorlin::Ovalon::RewardData, "RewardData");

template <>
struct eng::EnumNames<Quorlin::Ovalon::CampaignType> {
  using E = Quorlin::Ovalon::CampaignType;
  // Each enumerator is paired with its own spelling. A new enumerator needs a line here, as the
  // table does not grow by itself.
  static constexpr std::pair<E, std::string_view> entries[] = {{E::LocalCampaign, "LocalCampaign"},
                                                               {E::BrandCampaign, "BrandCampaign"},
                                                               {E::CategoryCampaign, "CategoryCampaign"},
                                                               {E::UniversalCampaign, "UniversalCampaign"}};
};

template <>
struct eng::EnumNames<Quorlin::Ovalon::Stage> {
  using E = Quorlin::Ovalon::Stage;
  // The names are upper case like the enumerators, so text in another case is not the same name.
  static constexpr std::pair<E, std::string_view> entries[] = {{E::TESTING, "TESTING"},
                                                               {E::PRODUCTION, "PRODUCTION"}};
};
