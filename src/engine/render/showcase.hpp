// The "Showcase" scene: a small scene that shows what the engine draws (lit
// primitives on a floor with a shadow, an outlined object, a particle burst that
// replays) for tests and for looking at the engine by eye. Other rooms add their
// own parts (text, buttons, images, video ...) with addShowcasePart before the
// scene loads; each part builds into the same scene after the 3D content.
#pragma once

#include <functional>
#include <string>

namespace eng {

class Engine;
class Scene;

inline constexpr const char* kShowcaseScene = "Showcase";

using ShowcasePart = std::function<void(Engine&, Scene&)>;
// Adds (or, with the same name, replaces) a part of the scene.
void addShowcasePart(const std::string& name, ShowcasePart part);
void registerShowcaseScene(Engine& engine);

}  // namespace eng
