// The pixels a UI draw list makes, without GL: every quad is composited on the CPU
// the way the UI shader draws it at whole pixels (texel centres, straight alpha
// over an opaque background), so text images can be compared with stored ones.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "e2e/golden_compare.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/ui/text.hpp"

namespace ui_test {

// Walks the batches in list order and blends each quad over what is already there, so later quads
// end up on top. It relies on every six vertices forming one axis-aligned quad, with positions in
// pixels of the output image.
inline golden::Image composite(const eng::UiDrawList& list, int width, int height, glm::u8vec4 background) {
  golden::Image out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < out.rgba.size(); i += 4)
    for (int k = 0; k < 4; ++k) out.rgba[i + k] = background[k];
  const auto& v = list.vertices();
  for (const auto& b : list.batches()) {
    const eng::Texture* tex = b.texture.get();
    // A trailing group of fewer than six vertices is left out, so the inner loop stays inside the
    // batch.
    for (std::uint32_t q = b.firstVertex; q + 6 <= b.firstVertex + b.vertexCount; q += 6) {
      // The extremes start inverted so the first vertex replaces them. Corner order then doesn't
      // matter, but a mirrored uv would come out unmirrored.
      glm::vec2 p0{1e9f}, p1{-1e9f}, t0{1e9f}, t1{-1e9f};
      for (std::uint32_t k = q; k < q + 6; ++k) {
        p0 = glm::min(p0, v[k].position);
        p1 = glm::max(p1, v[k].position);
        t0 = glm::min(t0, v[k].uv);
        t1 = glm::max(t1, v[k].uv);
      }
      // The first vertex's colour stands for the whole quad, so a gradient across its corners
      // would not show.
      const glm::vec4 c = glm::vec4(v[q].colour) / 255.0f;
      // The end is exclusive: edges at 10.4 and 14.6 cover pixels 10 to 14. A zero-width quad
      // gives an empty range, which also keeps the divisions below from dividing by zero.
      const int x0 = std::max(0, static_cast<int>(std::lround(p0.x))),
                x1 = std::min(width, static_cast<int>(std::lround(p1.x)));
      const int y0 = std::max(0, static_cast<int>(std::lround(p0.y))),
                y1 = std::min(height, static_cast<int>(std::lround(p1.y)));
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          glm::vec4 s = c;
          if (tex) {
            const auto& px = tex->pendingPixels();
            // For a quad from x 10 to 14 with u from 0 to 0.5 on a texture 8 wide, pixel 10 gives
            // u 0.0625, which is texel 0, and pixel 13 gives texel 3.
            const float u = t0.x + (x + 0.5f - p0.x) / (p1.x - p0.x) * (t1.x - t0.x);
            const float w = t0.y + (y + 0.5f - p0.y) / (p1.y - p0.y) * (t1.y - t0.y);
            // A right edge at 14.5 rounds to 15, so pixel 14's centre lies on the edge itself.
            // With u at 1 there, the floor would be one texel past the row.
            const int tx = std::clamp(static_cast<int>(std::floor(u * tex->width())), 0, tex->width() - 1);
            const int ty = std::clamp(static_cast<int>(std::floor(w * tex->height())), 0, tex->height() - 1);
            const std::uint8_t* t = &px[(static_cast<std::size_t>(ty) * tex->width() + tx) * 4];
            s *= glm::vec4(t[0], t[1], t[2], t[3]) / 255.0f;
          }
          std::uint8_t* d = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
          // A white source at alpha 0.25 over 40 gives 63.75 + 30, stored as 94. Alpha is not
          // written, so the background's stays.
          for (int k = 0; k < 3; ++k)
            d[k] = static_cast<std::uint8_t>(std::lround(s[k] * s.a * 255.0f + d[k] * (1.0f - s.a)));
        }
    }
  }
  return out;
}

// The stored text images: each case is one text in its own box on a 480x160 screen.
struct TextPictureCase {
  // Also the stem of the stored image's file name, so it must be unique among the cases.
  const char* name;
  const char* text;
  float fontSize;
  bool bold;
  eng::TextAlignH h;
  eng::TextAlignV v;
  glm::vec2 box;
  glm::vec4 colour;
  bool displayFont;  // the game's display font with DejaVu filling in
  float lineSpacing = 1.0f;
};

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers.
inline const std::vector<TextPictureCase>& textPictureCases() {
  static const std::vector<TextPictureCase> cases = {
      {"small_left_top",
       "Level 12",
       17,
       false,
       eng::TextAlignH::Left,
       eng::TextAlignV::Top,
       {440, 120},
       {1, 1, 1, 1},
       false},
      {"bold_centre",
       "Perfect Spot",
       45,
       true,
       eng::TextAlignH::Center,
       eng::TextAlignV::Middle,
       {440, 120},
       {1, .8f, .2f, 1},
       false},
      {"right_bottom_translucent",
       "Tap to play!",
       32,
       false,
       eng::TextAlignH::Right,
       eng::TextAlignV::Bottom,
       {440, 120},
       {.3f, .6f, 1, .8f},
       false},
      {"display_font_with_fallback",
       "Spot \u2713 done",
       32,
       false,
       eng::TextAlignH::Center,
       eng::TextAlignV::Middle,
       {440, 120},
       {1, 1, 1, 1},
       true},
      {"wrapped_paragraph",
       "Thank you for sharing our game with your friends",
       24,
       false,
       eng::TextAlignH::Center,
       eng::TextAlignV::Middle,
       {260, 150},
       {.9f, .9f, .9f, 1},
       false},
      {"ligature_and_kerning",
       "office AVATAR Wave",
       28,
       true,
       eng::TextAlignH::Left,
       eng::TextAlignV::Middle,
       {440, 120},
       {1, .4f, .6f, 1},
       true},
      {"tight_lines",
       "Jumpy\nglyphs",
       34,
       false,
       eng::TextAlignH::Center,
       eng::TextAlignV::Middle,
       {440, 150},
       {.2f, 1, .5f, 1},
       false,
       0.7f},
  };
  return cases;
}

inline std::string textPicturePath(const TextPictureCase& c) {
  return std::string(PS_TEST_DIR) + "/text_reference/" + c.name + ".png";
}

}  // namespace ui_test
