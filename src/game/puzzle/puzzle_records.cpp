// Scene-file descriptions of the puzzle's level records.
#include "game/puzzle/puzzle_records.hpp"

#include <typeindex>

#include "engine/io/component_registry.hpp"

// Describes the puzzle's three record types to the registry, member by member. Finding objects
// already registered counts for all three, so a repeat call changes nothing. objects is registered
// before dragableLevel, which holds a vector of it.
void registerPuzzleRecords(eng::ComponentRegistry& registry) {
  if (registry.find(std::type_index(typeid(objects)))) return;
  registry.record<objects>("objects")
      .field("dragableObj", &objects::dragableObj)
      .field("dragableObjType", &objects::dragableObjType)
      .field("isPlacing", &objects::isPlacing);
  registry.record<dragableLevel>("dragableLevel")
      .field("levleNumber", &dragableLevel::levleNumber)
      .field("levelObjects", &dragableLevel::levelObjects);
  registry.record<particleList>("particleList").field("effect", &particleList::effect);
}
