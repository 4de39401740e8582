// The game's component registration: every room of src/game adds its scene-file
// types here, so scenes and templates can author them.
#pragma once

namespace eng {
class ComponentRegistry;
}

// Registers the components and records of every game room (safe to call twice).
void registerGameComponents(eng::ComponentRegistry& registry);
