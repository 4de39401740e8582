// BSL_GameAnalytics: the start next to the configuration object, the progression
// events and the house-ad format map.
#include "game/ads/mediation/bsl_game_analytics.hpp"

#include <cctype>

#include "engine/core/engine.hpp"
#include "engine/core/enum_names.hpp"
#include "engine/core/log.hpp"
#include "engine/io/component_registry.hpp"
#include "game/shared/shared_utils.hpp"

namespace Quorlin::Brisola {

using platform::AdAction;
using platform::AdKind;
using platform::ProgressionStatus;
using Shared::AdTypes;
using Shared::SharedUtils;

namespace {

// The enumerator's name; a value without one prints as its number, as enums do.
std::string nameOf(AdTypes adType) {
  const std::string_view name = eng::enumName(adType);
  return name.empty() ? std::to_string(static_cast<std::int32_t>(adType)) : std::string(name);
}

// Whether the template's root carries the analytics service's configuration object.
bool isConfigObject(const eng::ObjectTemplate& t) {
  // A missing or non-array component list answers false before the loop runs. Only the root
  // object's own list is searched, so a configuration object sitting on a child does not count.
  const auto components = t.root.find("components");
  if (components == t.root.end() || !components->is_array()) return false;
  for (const auto& c : *components)
    if (c.is_object() && c.value("type", "") == platform::AnalyticsConfigObject::kTypeName) return true;
  return false;
}

}  // namespace

platform::AnalyticsService& BSL_GameAnalytics::service() { return platform::AnalyticsService::of(engine()); }

void BSL_GameAnalytics::InitializeAnalytics() {
  SharedUtils::ShowMessage_BSL("Setting up GameAnalytics !");
  std::string problem;
  // The text in problem is used only by the warning below: the read supplies it when there is no
  // template, and the next check replaces it when the template loaded but is the wrong object.
  // Resetting GATemplate there sends both cases down the same branch and keeps the field empty
  // unless it holds the real configuration object.
  GATemplate = eng::ObjectTemplate::read(kTemplatePath, problem);
  if (GATemplate && !isConfigObject(*GATemplate)) {
    problem = std::string("its object carries no ") + platform::AnalyticsConfigObject::kTypeName;
    GATemplate.reset();
  }
  if (GATemplate) {
    // A child of this object, so it lives as long as the mediation controller.
    const auto* files = engine().service<eng::SceneFiles>();
    // The scene files' registry is preferred so that the template's components are built from the
    // same types as the scenes; without that service the global registry stands in.
    const eng::ComponentRegistry& registry = files ? files->registry() : eng::ComponentRegistry::global();
    eng::instantiateTemplate(engine(), registry, *GATemplate, eng::TemplateTarget(&object()));
  } else {
    eng::log::warning(std::string("BSL_GameAnalytics: no analytics configuration object at \"") +
                      kTemplatePath + "\" (" + problem + "); the service starts on its settings alone");
  }
  // Runs on both paths, and after the template is instantiated, so the configuration object is
  // already under this object when the service starts.
  service().initialize();
}

void BSL_GameAnalytics::SceneLoadEvent(const std::string& LevelName) {
  service().progressionEvent(ProgressionStatus::Start, LevelName);
  SharedUtils::ShowMessage_BSL("GameAnalytics: Scene Started -> Scene Name : " + LevelName);
}

// Sends the level as a second progression part: scene "Forest" with index 7 gives Start, "Forest",
// "7", while the overload without an index gives Start, "Forest".
void BSL_GameAnalytics::SceneLoadEvent(const std::string& LevelName, std::int32_t LevelIndex) {
  const std::string level = std::to_string(LevelIndex);
  service().progressionEvent(ProgressionStatus::Start, LevelName, level);
  SharedUtils::ShowMessage_BSL("GameAnalytics: Scene Started -> Scene Name : " + LevelName +
                               " | Level : " + level);
}

// The level text goes in as the first progression part, where the scene events put the scene name.
// Start, fail and win must receive the same text for a level, or its attempts and results land
// under different names.
void BSL_GameAnalytics::LevelStartEvent(const std::string& LevelIndex) {
  service().progressionEvent(ProgressionStatus::Start, LevelIndex);
  SharedUtils::ShowMessage_BSL("GameAnalytics: Level Start -> Level : ", LevelIndex);
}

void BSL_GameAnalytics::LevelFailedEvent(const std::string& LevelIndex) {
  service().progressionEvent(ProgressionStatus::Fail, LevelIndex);
  SharedUtils::ShowMessage_BSL("GameAnalytics: Level Fail -> Level : ", LevelIndex);
}

void BSL_GameAnalytics::LevelWinEvent(const std::string& LevelIndex) {
  service().progressionEvent(ProgressionStatus::Complete, LevelIndex);
  SharedUtils::ShowMessage_BSL("GameAnalytics: Level Win -> Level : ", LevelIndex);
}

std::optional<AdKind> BSL_GameAnalytics::AdKindOf(AdTypes adType) {
  switch (adType) {
    case AdTypes::ICON:
    case AdTypes::BANNER:
      return AdKind::Banner;
    case AdTypes::INTERSTITIAL:
    case AdTypes::INTERSTITIALVIDEO:
      return AdKind::Interstitial;
    case AdTypes::NATIVE:
    case AdTypes::NATIVEVIDEO:
      return AdKind::OfferWall;
    case AdTypes::VIDEO:
      return AdKind::Video;
    // REWARDED leaves the switch and shares the empty result with values outside the enumeration.
    // With no default label, the compiler can warn when a new format is not mapped.
    case AdTypes::REWARDED:
      break;
  }
  return std::nullopt;
}

std::string BSL_GameAnalytics::AdSdkName(AdTypes adType) {
  std::string name = "voskad" + nameOf(adType);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char may hold.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

void BSL_GameAnalytics::CrossPromoAdEvent(AdAction action, AdTypes adType,
                                          const std::string& ApplicationName) {
  // A format without an ad kind sends nothing to the service, yet the message below is still
  // logged. A REWARDED display therefore shows up in the log only.
  if (const auto kind = AdKindOf(adType))
    service().adEvent(action, *kind, AdSdkName(adType), ApplicationName);
  SharedUtils::ShowMessage_BSL("GameAnalytics: VoskAds [" + nameOf(adType) +
                               (action == AdAction::Show ? "] : Displayed -> Application Name : "
                                                         : "] : Clicked -> Application Name : ") +
                               ApplicationName +
                               " Platform: " + std::string(eng::enumName(SharedUtils::Platform)));
}

void BSL_GameAnalytics::CrossPromoAdDisplayed(AdTypes adType, const std::string& ApplicationName) {
  CrossPromoAdEvent(AdAction::Show, adType, ApplicationName);
}

void BSL_GameAnalytics::CrossPromoAdClicked(AdTypes adType, const std::string& ApplicationName) {
  CrossPromoAdEvent(AdAction::Clicked, adType, ApplicationName);
}

}  // namespace Quorlin::Brisola
