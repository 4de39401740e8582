// Registration of the game's scene-file types, one call per room, lowest room
// first (the order rooms stack in; CONVENTIONS.md). A new room adds its call here.
#include "game/game_components.hpp"

#include "engine/io/component_registry.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/crosspromo/crosspromo_components.hpp"
#include "game/ads/mediation/mediation_components.hpp"
#include "game/kit/flow/flow_components.hpp"
#include "game/kit/progress/ovl_settings.hpp"
#include "game/kit/progress/progress_components.hpp"
#include "game/puzzle/puzzle_components.hpp"

void prepareGame(eng::ComponentRegistry& registry) {
  registerGameComponents(registry);
  // The game's rounded display font (bundled, SIL Open Font Licence: resources/Fonts/OFL.txt);
  // without the files every text stays in DejaVu.
  const auto regular = eng::Resources::find("Fonts/Comfortaa-Regular", {".ttf"});
  const auto bold = eng::Resources::find("Fonts/Comfortaa-Bold", {".ttf"});
  if (regular && bold) eng::Text::setDisplayFonts(regular->string(), bold->string());
  Quorlin::Ovalon::OVLSettings::OverrideSharedData();
}

void registerGameComponents(eng::ComponentRegistry& registry) {
  Quorlin::Ovalon::registerProgressComponents(registry);
  Quorlin::VoskAds::registerCrossPromoComponents(registry);
  Quorlin::Brisola::registerMediationComponents(registry);
  Quorlin::Ovalon::registerFlowComponents(registry);
  registerPuzzleComponents(registry);
}
