// Text: font loading, line layout and rendering into a cached texture.
#include "engine/ui/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ui/text_layout.hpp"

namespace eng {

namespace {
// Open fonts by (bold, pixel size). They live for the run: a handful of sizes at most.
TTF_Font* font(bool bold, int pixelSize) {
  static bool initialised = false, initFailed = false;
  static std::map<std::pair<bool, int>, TTF_Font*> open;
  if (!initialised && !initFailed) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
      initFailed = true;
      log::error(std::string("Text: SDL2_ttf failed to start (") + TTF_GetError() + "); texts stay empty");
    } else {
      initialised = true;
    }
  }
  if (initFailed) return nullptr;
  const auto key = std::make_pair(bold, pixelSize);
  if (auto it = open.find(key); it != open.end()) return it->second;
  const char* path = bold ? Text::kBoldFont : Text::kRegularFont;
  TTF_Font* f = TTF_OpenFont(path, pixelSize);
  if (!f)
    log::error(std::string("Text: cannot open the font ") + path + " (" + TTF_GetError() +
               "); install the DejaVu fonts package (scripts/setup)");
  open[key] = f;  // a failure is remembered too, so it is logged once per size
  return f;
}

// SDL_ttf wants terminated strings; one buffer serves every measurement (texts
// are laid out on the main thread only).
const char* terminated(std::string_view s) {
  static std::string buffer;
  buffer.assign(s);
  return buffer.c_str();
}

int measure(TTF_Font* f, std::string_view s) {
  if (s.empty()) return 0;
  int w = 0, h = 0;
  return TTF_SizeUTF8(f, terminated(s), &w, &h) == 0 ? w : 0;
}
}  // namespace

void Text::render() {
  // Every buffer here keeps its storage between renders, so a text that changes
  // in play (a counter, a label) re-renders without allocating.
  const Key& key = rendered_;
  hasRendered_ = true;
  ++renderCount_;
  lines_.clear();
  lineWidths_.clear();
  TTF_Font* f = key.text.empty() ? nullptr : font(key.bold, key.pixelSize);
  if (!f) {
    texture_.reset();
    return;
  }
  wrapText(
      key.text, static_cast<float>(key.wrapWidth),
      [f](std::string_view s) { return static_cast<float>(measure(f, s)); }, lines_);
  int width = 1;
  for (const auto& l : lines_) {
    lineWidths_.push_back(measure(f, l));
    width = std::max(width, lineWidths_.back());
  }
  const int skip = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(f) * key.lineSpacing)));
  const int height = std::max(1, skip * static_cast<int>(lines_.size() - 1) + TTF_FontHeight(f));

  // One image buffer for every text, grown to the largest (main thread only).
  static std::vector<std::uint8_t> px;
  px.assign(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].empty()) continue;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, lines_[i].c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) continue;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyphs);
    if (!rgba) continue;
    const int free = width - lineWidths_[i];
    const int x0 = key.align == TextAlignH::Left ? 0 : key.align == TextAlignH::Right ? free : free / 2;
    const int y0 = skip * static_cast<int>(i);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h && y0 + y < height; ++y) {
      const int n = std::min(rgba->w, width - x0);
      if (n <= 0) break;
      // Lines may overlap with a small spacing: keep the stronger coverage.
      std::uint8_t* dst = px.data() + (static_cast<std::size_t>(y0 + y) * width + x0) * 4;
      const std::uint8_t* s = src + static_cast<std::size_t>(y) * rgba->pitch;
      for (int x = 0; x < n; ++x) {
        dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
        dst[x * 4 + 3] = std::max(dst[x * 4 + 3], s[x * 4 + 3]);
      }
    }
    SDL_FreeSurface(rgba);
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
