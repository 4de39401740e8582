// Text: a string drawn through SDL2_ttf, aligned and wrapped within its rectangle,
// in the display font the game sets (setDisplayFonts) with DejaVu for every glyph
// that font lacks, or in DejaVu alone. The glyphs come from the shared GlyphAtlas:
// a text is laid out as one quad per glyph, kept until the text, the size (in
// pixels), the weight, the wrap width or the alignment changes (or the atlas starts
// over); the colour is applied when drawing, so changing it lays out nothing. Texts
// next to each other in the draw order share one batch.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/graphic.hpp"

namespace eng {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

class Text : public Graphic {
 public:
  static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // The font files every text uses from now on; a glyph missing from them is drawn
  // from DejaVu. Empty paths: DejaVu alone. Texts already laid out keep their glyphs
  // until they change.
  static void setDisplayFonts(std::string regular, std::string bold);

  std::string text;
  float fontSize = 32.0f;  // canvas units (line height of the font at scale 1)
  bool bold = false;
  TextAlignH horizontalAlign = TextAlignH::Center;
  TextAlignV verticalAlign = TextAlignV::Middle;
  bool wrap = true;          // break lines at the rectangle's width; false: newlines only
  float lineSpacing = 1.0f;  // multiplies the font's line distance

  void draw(UiDrawList& out, const UiRect& rect, glm::vec4 colour, const UiDrawContext& ctx) override;

  // A glyph's quad: its rectangle from the text's top left corner and its part of
  // an atlas page.
  struct GlyphQuad {
    UiRect rect;
    glm::vec2 uv0{0.0f}, uv1{0.0f};
    std::shared_ptr<Texture> page;
  };

  // As of the last draw: the lines, their widths in pixels, how often the text has
  // been laid out, the size of the laid-out text (the box alignment places) and its glyphs.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<int>& lineWidths() const { return lineWidths_; }
  int renderCount() const { return renderCount_; }
  glm::ivec2 size() const { return size_; }
  const std::vector<GlyphQuad>& glyphs() const { return quads_; }

 protected:
  void onCreated() override;

 private:
  struct Key {
    std::string text;
    int pixelSize = 0;
    int wrapWidth = 0;
    bool bold = false;
    TextAlignH align = TextAlignH::Center;
    float lineSpacing = 1.0f;
    bool operator==(const Key&) const = default;
  };
  void render();  // lays out rendered_

  Key rendered_;
  bool hasRendered_ = false;
  int atlasGeneration_ = -1;
  glm::ivec2 size_{0};
  std::vector<GlyphQuad> quads_;
  std::vector<std::string> lines_;
  std::vector<int> lineWidths_;
  int renderCount_ = 0;
};

}  // namespace eng
