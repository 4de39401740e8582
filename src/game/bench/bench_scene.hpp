// The "Bench" scene: a fixed, repeatable scene for side-by-side frame-time
// comparisons (lit, shadowed primitives on a floor, an orbiting camera, one ray
// cast and one UI text a frame). It runs uncapped and quits after printing one
// result line.
#pragma once

#include <optional>

namespace eng {
class Engine;
class Scene;
}  // namespace eng

namespace bench {

inline constexpr const char* kBenchScene = "Bench";
// Canonical grid of primitives: kColumns along x from -7, kRows along z from -6.
inline constexpr int kColumns = 8;
inline constexpr int kRows = 6;
inline constexpr float kSpacing = 2.0f;
inline constexpr float kItemHeight = 1.0f;
inline constexpr float kItemScale = 0.6f;
inline constexpr float kFloorSize = 40.0f;
inline constexpr int kCanonicalCount = kColumns * kRows;
inline constexpr int kMaxCount = 100000;

// Objects of the scaled variant (`--bench-count N`); unset: the canonical 48 and
// the canonical result line.
inline std::optional<int> benchCountOverride;

// Where object i of a grid of `count` sits: columns = max(8, ceil(sqrt(count * 4/3))),
// rows = ceil(count / columns), centred on the origin; 48 gives the canonical grid.
struct GridPlace {
  float x, z;
};
GridPlace gridPlace(int index, int count);

bool buildBenchScene(eng::Engine& engine, eng::Scene& scene);
void registerBenchScene(eng::Engine& engine);

}  // namespace bench
