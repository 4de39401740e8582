// The "Bench" scene: a fixed, repeatable scene for side-by-side frame-time
// comparisons (lit, shadowed primitives on a floor, an orbiting camera, one ray
// cast and one UI text a frame). It runs uncapped and quits after printing one
// result line.
#pragma once

namespace eng {
class Engine;
class Scene;
}  // namespace eng

namespace bench {

inline constexpr const char* kBenchScene = "Bench";
// Grid of primitives: kColumns along x from kFirstX, kRows along z from kFirstZ.
inline constexpr int kColumns = 8;
inline constexpr int kRows = 6;
inline constexpr float kSpacing = 2.0f;
inline constexpr float kFirstX = -7.0f;
inline constexpr float kFirstZ = -6.0f;
inline constexpr float kItemHeight = 1.0f;
inline constexpr float kItemScale = 0.6f;
inline constexpr float kFloorSize = 40.0f;

bool buildBenchScene(eng::Engine& engine, eng::Scene& scene);
void registerBenchScene(eng::Engine& engine);

}  // namespace bench
