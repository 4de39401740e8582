// Text: font runs, line layout and glyph quads from the atlas.
#include "engine/ui/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/text_layout.hpp"

namespace eng {

namespace {
struct FontFiles {
  std::string regular, bold;
};
FontFiles& displayFonts() {
  static FontFiles files;
  return files;
}

// The fonts of one text: the display font (may be null) and DejaVu behind it.
struct Faces {
  FontFace* primary = nullptr;
  FontFace* fallback = nullptr;
  FontFace* main() const { return primary ? primary : fallback; }
};

Faces faces(bool bold, int pixelSize) {
  GlyphAtlas& atlas = GlyphAtlas::instance();
  Faces out;
  static const std::string regular = Text::kRegularFont, boldFont = Text::kBoldFont;
  out.fallback =
      atlas.face(bold ? boldFont : regular, pixelSize, "install the DejaVu fonts package (scripts/setup)");
  const std::string& display = bold ? displayFonts().bold : displayFonts().regular;
  if (!display.empty()) out.primary = atlas.face(display, pixelSize, "texts fall back to DejaVu");
  return out;
}

// Calls run(face, piece) for each piece of a line drawn with one font: the display
// font where it has the glyph, DejaVu where it does not. The pieces are views of the line.
template <typename Run>
void forEachRun(const Faces& f, std::string_view s, Run&& run) {
  if (s.empty()) return;
  if (!f.primary) {
    if (f.fallback) run(*f.fallback, s);
    return;
  }
  FontFace* current = nullptr;
  std::size_t begin = 0;
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t here = at;
    const std::uint32_t cp = nextCodePoint(s, at);
    // Spaces and line breaks go with the run they are in.
    const bool own = cp <= 0x20 || TTF_GlyphIsProvided32(GlyphAtlas::ttfOf(*f.primary), cp) != 0;
    FontFace* font = own || !f.fallback ? f.primary : f.fallback;
    if (font != current) {
      if (current) run(*current, s.substr(begin, here - begin));
      current = font;
      begin = here;
    }
  }
  run(*current, s.substr(begin));
}

int measure(const Faces& f, std::string_view s) {
  int width = 0;
  forEachRun(f, s, [&width](FontFace& face, std::string_view run) {
    width += GlyphAtlas::instance().measure(face, run);
  });
  return width;
}
}  // namespace

void Text::setDisplayFonts(std::string regular, std::string bold) {
  displayFonts() = {std::move(regular), std::move(bold)};
}

void Text::onCreated() {
  Graphic::onCreated();
  // Storage for the authored text's layout, made with the scene: its first draw in
  // play (and a text no longer than it later) fills what is already there.
  quads_.reserve(text.size() + 16);
  lineWidths_.reserve(4);
  lines_.reserve(4);
  GlyphAtlas::instance().keepSpareFaces();
}

void Text::render() {
  // The buffers keep their storage between layouts, so a text that changes in
  // play (a counter, a label) mostly lays out into storage it already has.
  const Key& key = rendered_;
  GlyphAtlas& atlas = GlyphAtlas::instance();
  hasRendered_ = true;
  atlasGeneration_ = atlas.generation();
  ++renderCount_;
  lines_.clear();
  lineWidths_.clear();
  quads_.clear();
  size_ = {0, 0};
  const Faces f = key.text.empty() ? Faces{} : faces(key.bold, key.pixelSize);
  FontFace* mainFace = f.main();
  if (!mainFace) return;
  TTF_Font* mainFont = GlyphAtlas::ttfOf(*mainFace);
  wrapText(
      key.text, static_cast<float>(key.wrapWidth),
      [&f](std::string_view s) { return static_cast<float>(measure(f, s)); }, lines_);
  int width = 1;
  for (const auto& l : lines_) {
    lineWidths_.push_back(measure(f, l));
    width = std::max(width, lineWidths_.back());
  }
  const int skip = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(mainFont) * key.lineSpacing)));
  const int height = std::max(1, skip * static_cast<int>(lines_.size() - 1) + TTF_FontHeight(mainFont));
  const int ascent = TTF_FontAscent(mainFont);
  size_ = {width, height};

  // Glyphs sit where SDL2_ttf's line renderer puts them: each run starts where the
  // one before it ends, and the text's box cuts what reaches outside it.
  const float page = static_cast<float>(GlyphAtlas::kPageSize);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const int free = width - lineWidths_[i];
    int x0 = key.align == TextAlignH::Left ? 0 : key.align == TextAlignH::Right ? free : free / 2;
    forEachRun(f, lines_[i], [&](FontFace& face, std::string_view run) {
      GlyphAtlas::Shaped& shaped = atlas.runScratch();
      atlas.shape(face, run, shaped);
      // Runs of another font share the main font's baseline.
      const int y0 = skip * static_cast<int>(i) + ascent - TTF_FontAscent(GlyphAtlas::ttfOf(face));
      for (const GlyphAtlas::Placed& g : shaped.glyphs) {
        const GlyphAtlas::Glyph glyph = atlas.glyph(face, g, run);
        if (glyph.page < 0) continue;
        const int gx = x0 + shaped.startX + g.x + glyph.left, gy = y0 + shaped.startY + g.y - glyph.top;
        const int cx0 = std::max(gx, 0), cy0 = std::max(gy, 0);
        const int cx1 = std::min(gx + glyph.width, width), cy1 = std::min(gy + glyph.height, height);
        if (cx1 <= cx0 || cy1 <= cy0) continue;
        GlyphQuad q;
        q.rect = {static_cast<float>(cx0), static_cast<float>(cy0), static_cast<float>(cx1 - cx0),
                  static_cast<float>(cy1 - cy0)};
        q.uv0 = glm::vec2(glyph.x + cx0 - gx, glyph.y + cy0 - gy) / page;
        q.uv1 = glm::vec2(glyph.x + cx1 - gx, glyph.y + cy1 - gy) / page;
        q.page = atlas.page(glyph.page);
        quads_.push_back(std::move(q));
      }
      x0 += shaped.width;
    });
  }
}

void Text::draw(UiDrawList& out, const UiRect& rect, glm::vec4 colour, const UiDrawContext& ctx) {
  Key key;
  key.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * ctx.scale)));
  key.wrapWidth = wrap ? std::max(1, static_cast<int>(std::floor(rect.width))) : 0;
  key.bold = bold;
  key.align = horizontalAlign;
  key.lineSpacing = lineSpacing;
  // Compare before copying the string, so an unchanged text costs no allocation.
  const bool same = hasRendered_ && atlasGeneration_ == GlyphAtlas::instance().generation() &&
                    rendered_.text == text && rendered_.pixelSize == key.pixelSize &&
                    rendered_.wrapWidth == key.wrapWidth && rendered_.bold == key.bold &&
                    rendered_.align == key.align && rendered_.lineSpacing == key.lineSpacing;
  if (!same) {
    rendered_.text.assign(text);  // into the string's own storage
    rendered_.pixelSize = key.pixelSize;
    rendered_.wrapWidth = key.wrapWidth;
    rendered_.bold = key.bold;
    rendered_.align = key.align;
    rendered_.lineSpacing = key.lineSpacing;
    render();
  }
  if (quads_.empty() || text.empty()) return;

  const float w = static_cast<float>(size_.x), h = static_cast<float>(size_.y);
  float x = rect.x, y = rect.y;
  if (horizontalAlign == TextAlignH::Center) x += (rect.width - w) * 0.5f;
  if (horizontalAlign == TextAlignH::Right) x += rect.width - w;
  if (verticalAlign == TextAlignV::Middle) y += (rect.height - h) * 0.5f;
  if (verticalAlign == TextAlignV::Bottom) y += rect.height - h;
  // Whole pixels keep the glyphs sharp.
  x = std::round(x);
  y = std::round(y);
  const glm::u8vec4 c = toBytes(colour);
  for (const GlyphQuad& q : quads_)
    out.addRect({x + q.rect.x, y + q.rect.y, q.rect.width, q.rect.height}, c, q.page, q.uv0, q.uv1, ctx.clip);
}

}  // namespace eng
