// The level records of the puzzle: one entry of a level list (`objects`), the
// entries of one level (`dragableLevel`) and one effect of an effect list
// (`particleList`). Plain records, authored in the gameplay scene.
#pragma once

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
