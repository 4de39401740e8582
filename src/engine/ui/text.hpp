// Text: a string drawn through SDL2_ttf, aligned and wrapped within its rectangle,
// in the display font the game sets (setDisplayFonts) with DejaVu for every glyph
// that font lacks, or in DejaVu alone. The glyphs are rendered white into a texture that is kept
// until the text, the size (in pixels), the weight, the wrap width or the alignment
// changes; the colour is applied when drawing, so changing it re-renders nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.hpp"
#include "engine/ui/graphic.hpp"

namespace eng {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

class Text : public Graphic {
 public:
  static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // The font files every text uses from now on; a glyph missing from them is drawn
  // from DejaVu. Empty paths: DejaVu alone. Texts already rendered keep their image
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

  // As of the last draw: the lines, their widths in pixels, and how often the text
  // texture has been rendered.
  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<int>& lineWidths() const { return lineWidths_; }
  int renderCount() const { return renderCount_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }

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
  void render();  // renders rendered_

  Key rendered_;
  bool hasRendered_ = false;
  std::shared_ptr<Texture> texture_;
  std::vector<std::string> lines_;
  std::vector<int> lineWidths_;
  int renderCount_ = 0;
};

}  // namespace eng
