// The UI and video parts of the "Showcase" scene: a title, a button whose clicks
// recolour a swatch and recount a status line, an animated radial fill, a raw image
// fed by a looping video clip, and a slider that sets the light's intensity.
#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/render/ui_draw_list.hpp"

namespace eng {

// Adds the parts to the Showcase (call before the scene loads; calling again
// replaces them rather than adding a second copy).
void registerShowcaseParts();

namespace showcase {

// The clip shown in the raw image, a resource path (resources/showcase/clip.webm).
inline constexpr const char* kClipResource = "showcase/clip.webm";

// Where the parts sit on the 1280x720 reference screen, in canvas units (pixels on
// a window of that size). The bar is anchored to the bottom centre of the screen,
// the title to the top; on other sizes both scale with the screen's width.
inline constexpr glm::vec2 kReference{1280.0f, 720.0f};
inline constexpr UiRect kTitle{240, 10, 800, 56};
inline constexpr UiRect kBar{12, 540, 1256, 168};
inline constexpr UiRect kVideo{28, 552, 256, 144};
inline constexpr UiRect kButton{316, 566, 220, 72};
inline constexpr UiRect kStatus{316, 646, 330, 44};
inline constexpr UiRect kSwatch{556, 566, 72, 72};
inline constexpr UiRect kRadial{668, 556, 136, 136};
inline constexpr UiRect kSliderLabel{840, 564, 380, 36};
inline constexpr UiRect kSliderTrack{840, 614, 380, 28};

// Colours (straight RGBA). A click moves the swatch to the next colour of the list.
inline constexpr glm::vec4 kBarColour{0.10f, 0.12f, 0.18f, 0.78f};
inline constexpr glm::vec4 kButtonColour{0.93f, 0.33f, 0.50f, 1.0f};
inline constexpr std::array<glm::vec4, 4> kSwatchColours{{
    {1.00f, 0.85f, 0.20f, 1.0f},
    {0.20f, 0.80f, 0.95f, 1.0f},
    {0.55f, 0.90f, 0.30f, 1.0f},
    {0.98f, 0.50f, 0.20f, 1.0f},
}};
inline constexpr glm::vec4 kRadialBackColour{0.26f, 0.28f, 0.35f, 1.0f};
inline constexpr glm::vec4 kRadialFillColour{0.30f, 0.85f, 0.45f, 1.0f};

// The radial fill swings between these amounts and back, once per period (real
// seconds); it never empties, so its first sector always shows.
inline constexpr float kFillMin = 0.15f;
inline constexpr float kFillMax = 1.0f;
inline constexpr double kFillPeriod = 4.0;
float fillAmountAt(double seconds);

// The slider's range is the light's intensity; it starts at the light's own value.
inline constexpr float kLightMin = 0.0f;
inline constexpr float kLightMax = 2.0f;

}  // namespace showcase
}  // namespace eng
