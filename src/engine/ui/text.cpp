// Text: font loading, line layout and rendering into a cached texture.
#include "engine/ui/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "engine/core/log.hpp"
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

bool ttfReady() {
  static bool initialised = false, initFailed = false;
  if (!initialised && !initFailed) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
      initFailed = true;
      log::error(std::string("Text: SDL2_ttf failed to start (") + TTF_GetError() + "); texts stay empty");
    } else {
      initialised = true;
    }
  }
  return initialised;
}

// Open fonts by (path, pixel size). They live for the run: a handful of sizes at most.
TTF_Font* openFont(const std::string& path, int pixelSize, const char* fix) {
  if (!ttfReady()) return nullptr;
  static std::map<std::pair<std::string, int>, TTF_Font*> open;
  const auto key = std::make_pair(path, pixelSize);
  if (auto it = open.find(key); it != open.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
  if (!f) log::error("Text: cannot open the font " + path + " (" + TTF_GetError() + "); " + fix);
  open[key] = f;  // a failure is remembered too, so it is logged once per size
  return f;
}

// The fonts of one text: the display font (may be null) and DejaVu behind it.
struct Faces {
  TTF_Font* primary = nullptr;
  TTF_Font* fallback = nullptr;
  TTF_Font* main() const { return primary ? primary : fallback; }
};

Faces faces(bool bold, int pixelSize) {
  Faces out;
  out.fallback = openFont(bold ? Text::kBoldFont : Text::kRegularFont, pixelSize,
                          "install the DejaVu fonts package (scripts/setup)");
  const std::string& display = bold ? displayFonts().bold : displayFonts().regular;
  if (!display.empty()) out.primary = openFont(display, pixelSize, "texts fall back to DejaVu");
  return out;
}

// Decodes one UTF-8 code point at `at` (advancing it); a broken byte reads as itself.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = byte(at);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra > 0 && at + extra >= s.size()) extra = 0;
  std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (byte(at + i) & 0x3F);
  at += 1 + extra;
  return cp;
}

// A line cut into runs, each drawn with one font: the display font where it has
// the glyph, DejaVu where it does not.
struct Run {
  TTF_Font* font;
  std::string text;
};
std::vector<Run> runsOf(const Faces& f, std::string_view s) {
  std::vector<Run> runs;
  if (!f.primary) {
    if (f.fallback && !s.empty()) runs.push_back({f.fallback, std::string(s)});
    return runs;
  }
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t begin = at;
    const std::uint32_t cp = nextCodePoint(s, at);
    // Spaces and line breaks go with the run they are in.
    const bool own = cp <= 0x20 || TTF_GlyphIsProvided32(f.primary, cp) != 0;
    TTF_Font* font = own || !f.fallback ? f.primary : f.fallback;
    if (runs.empty() || runs.back().font != font) runs.push_back({font, std::string()});
    runs.back().text.append(s.substr(begin, at - begin));
  }
  return runs;
}

int measureRun(TTF_Font* f, const std::string& s) {
  int w = 0, h = 0;
  return s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0 ? 0 : w;
}

int measure(const Faces& f, std::string_view s) {
  int width = 0;
  for (const Run& r : runsOf(f, s)) width += measureRun(r.font, r.text);
  return width;
}
}  // namespace

void Text::setDisplayFonts(std::string regular, std::string bold) {
  displayFonts() = {std::move(regular), std::move(bold)};
}

void Text::render() {
  // The buffers keep their storage between renders, so a text that changes in
  // play (a counter, a label) mostly re-renders into storage it already has.
  const Key& key = rendered_;
  hasRendered_ = true;
  ++renderCount_;
  lines_.clear();
  lineWidths_.clear();
  const Faces f = key.text.empty() ? Faces{} : faces(key.bold, key.pixelSize);
  TTF_Font* mainFont = f.main();
  if (!mainFont) {
    texture_.reset();
    return;
  }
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

  // One image buffer for every text, grown to the largest (main thread only).
  static std::vector<std::uint8_t> px;
  px.assign(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].empty()) continue;
    const int free = width - lineWidths_[i];
    int x0 = key.align == TextAlignH::Left ? 0 : key.align == TextAlignH::Right ? free : free / 2;
    for (const Run& run : runsOf(f, lines_[i])) {
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
      if (!glyphs) continue;
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(glyphs);
      if (!rgba) continue;
      // Runs of another font share the main font's baseline.
      const int y0 = skip * static_cast<int>(i) + ascent - TTF_FontAscent(run.font);
      const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
      for (int y = 0; y < rgba->h; ++y) {
        const int row = y0 + y;
        if (row < 0) continue;
        if (row >= height) break;
        const int n = std::min(rgba->w, width - x0);
        if (n <= 0) break;
        // Lines may overlap with a small spacing: keep the stronger coverage.
        std::uint8_t* dst = px.data() + (static_cast<std::size_t>(row) * width + x0) * 4;
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * rgba->pitch;
        for (int x = 0; x < n; ++x) {
          dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
          dst[x * 4 + 3] = std::max(dst[x * 4 + 3], s[x * 4 + 3]);
        }
      }
      x0 += measureRun(run.font, run.text);
      SDL_FreeSurface(rgba);
    }
  }
  if (texture_)
    texture_->update(width, height, px.data());
  else
    texture_ = Texture::fromRgba(width, height, px.data());
}

void Text::draw(UiDrawList& out, const UiRect& rect, glm::vec4 colour, const UiDrawContext& ctx) {
  Key key;
  key.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * ctx.scale)));
  key.wrapWidth = wrap ? std::max(1, static_cast<int>(std::floor(rect.width))) : 0;
  key.bold = bold;
  key.align = horizontalAlign;
  key.lineSpacing = lineSpacing;
  // Compare before copying the string, so an unchanged text costs no allocation.
  const bool same = hasRendered_ && rendered_.text == text && rendered_.pixelSize == key.pixelSize &&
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
  if (!texture_ || text.empty()) return;

  const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
  float x = rect.x, y = rect.y;
  if (horizontalAlign == TextAlignH::Center) x += (rect.width - w) * 0.5f;
  if (horizontalAlign == TextAlignH::Right) x += rect.width - w;
  if (verticalAlign == TextAlignV::Middle) y += (rect.height - h) * 0.5f;
  if (verticalAlign == TextAlignV::Bottom) y += rect.height - h;
  // Whole pixels keep the glyphs sharp.
  out.addRect({std::round(x), std::round(y), w, h}, toBytes(colour), texture_, {0, 0}, {1, 1}, ctx.clip);
}

}  // namespace eng
