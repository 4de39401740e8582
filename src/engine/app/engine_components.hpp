// Registers every component type of the engine rooms (render, ui, physics, audio,
// video, animation) with a component registry, so scene files can author them.
#pragma once

namespace eng {

class ComponentRegistry;

// Safe to call more than once for the same registry.
void registerEngineComponents(ComponentRegistry& registry);

}  // namespace eng
