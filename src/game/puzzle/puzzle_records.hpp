// The level records of the puzzle: one entry of a level list (`objects`), the
// entries of one level (`dragableLevel`) and one effect of an effect list
// (`particleList`). Plain records, authored in the gameplay scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/particle_burst.hpp"

// A loose object (in an object queue) or a target position (in a position list).
struct objects {
  eng::Ref<eng::SceneObject> dragableObj;
  std::int32_t dragableObjType = 0;  // the kind; an object fits positions of the same kind
  bool isPlacing = false;            // positions only: filled in this level
};

struct dragableLevel {
  std::int32_t levleNumber = 0;  // authoring label; nothing reads it
  std::vector<objects> levelObjects;
};

struct particleList {
  eng::Ref<eng::ParticleBurst> effect;
};

// The tags the puzzle's ray casts and triggers look for (stored in the scene file).
inline constexpr const char* kPositionTag = "objPosition";  // target positions
inline constexpr const char* kObjectTag = "Objects";        // loose objects

// The list of `level` in a per-level table (the Manager's position lists, the drag's
// object queues), or null when the table has no such level.
inline std::vector<objects>* levelList(std::vector<dragableLevel>& table, std::int32_t level) {
  if (level < 0 || static_cast<std::size_t>(level) >= table.size()) return nullptr;
  return &table[static_cast<std::size_t>(level)].levelObjects;
}
inline const std::vector<objects>* levelList(const std::vector<dragableLevel>& table, std::int32_t level) {
  if (level < 0 || static_cast<std::size_t>(level) >= table.size()) return nullptr;
  return &table[static_cast<std::size_t>(level)].levelObjects;
}
