// GlyphAtlas: font faces, shaping, and glyph pages.
#include "engine/ui/glyph_atlas.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fcntl.h>
#include <hb-ft.h>
#include <hb.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "engine/core/log.hpp"

namespace eng {

struct FontFace {
  std::string path;
  int pixelSize = 0;
  std::uint32_t id = 0;
  TTF_Font* ttf = nullptr;
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  int ascent = 0, height = 0;
  // Per glyph index: the bounds SDL2_ttf measures with (its hinted bitmap's).
  struct Metrics {
    int left = 0, top = 0, width = 0, rows = 0;
  };
  GlyphTable<Metrics> metrics{256};
};

namespace {
// 26.6 fixed point to whole pixels, rounding down (as SDL2_ttf does).
int floor26(int v) { return (v & -64) / 64; }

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

FT_Library freetype() {
  static FT_Library lib = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
  }
  return lib;
}

// A font file mapped read-only once for the run: the shaping faces of every size
// read the same pages (FreeType would map the file again for each size it opens).
struct FontFile {
  const FT_Byte* data = nullptr;
  FT_Long size = 0;
};

const FontFile* mappedFont(const std::string& path) {
  static std::map<std::string, FontFile> files;
  if (auto it = files.find(path); it != files.end()) return it->second.data ? &it->second : nullptr;
  FontFile f;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) f = {static_cast<const FT_Byte*>(p), static_cast<FT_Long>(st.st_size)};
  }
  if (fd >= 0) ::close(fd);
  const FontFile& kept = files.emplace(path, f).first->second;  // a failure is remembered too
  return kept.data ? &kept : nullptr;
}

const FontFace::Metrics& metricsOf(FontFace& f, unsigned index) {
  if (const FontFace::Metrics* known = f.metrics.find(index)) return *known;
  FontFace::Metrics m;
  // The same load and render SDL2_ttf does for a glyph (normal hinting, 8-bit coverage).
  if (FT_Load_Glyph(f.ft, index, FT_LOAD_DEFAULT) == 0 &&
      FT_Render_Glyph(f.ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    const FT_GlyphSlot s = f.ft->glyph;
    m = {s->bitmap_left, s->bitmap_top, static_cast<int>(s->bitmap.width), static_cast<int>(s->bitmap.rows)};
  }
  return f.metrics.insert(index, m);
}

hb_buffer_t* shapingBuffer() {
  static hb_buffer_t* buffer = hb_buffer_create();  // reused: keeps its storage
  return buffer;
}

}  // namespace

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

GlyphAtlas& GlyphAtlas::instance() {
  static GlyphAtlas atlas;
  return atlas;
}

// Room made once for a screenful of texts: laying out a new text grows nothing.
GlyphAtlas::GlyphAtlas() : glyphs_(1024) {
  faces_.reserve(32);
  pages_.reserve(kMaxPages);
  spareFaces_.reserve(kSpareFaces);
  keepSpareFaces();
  measureScratch_.glyphs.reserve(256);
  runScratch_.glyphs.reserve(256);
}

// Fonts stay open for the run (as SDL2_ttf's own shutdown may already have run at exit).
GlyphAtlas::~GlyphAtlas() = default;

void GlyphAtlas::keepSpareFaces() {
  while (spareFaces_.size() < static_cast<std::size_t>(kSpareFaces)) {
    spareFaces_.push_back(std::make_unique<FontFace>());
    spareFaces_.back()->path.reserve(256);
  }
  // The next page too, once the last one is past half full.
  if (!sparePage_.texture && !pages_.empty() && pages_.back().bottom > kPageSize / 2) makeSparePage();
}

void GlyphAtlas::makeSparePage() {
  scratch_.assign(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 0);
  sparePage_.texture = Texture::fromRgba(kPageSize, kPageSize, scratch_.data());
  sparePage_.shelves.reserve(64);
  sparePage_.bottom = 0;
}

_TTF_Font* GlyphAtlas::ttfOf(const FontFace& f) { return f.ttf; }

FontFace* GlyphAtlas::face(const std::string& path, int pixelSize, const char* fix) {
  if (!ttfReady()) return nullptr;
  for (const auto& f : faces_)
    if (f->pixelSize == pixelSize && f->path == path) return f->ttf ? f.get() : nullptr;
  std::unique_ptr<FontFace> f;
  if (!spareFaces_.empty()) {
    f = std::move(spareFaces_.back());
    spareFaces_.pop_back();
  } else {
    f = std::make_unique<FontFace>();
  }
  f->path.assign(path);
  f->pixelSize = pixelSize;
  f->id = static_cast<std::uint32_t>(faces_.size());
  f->ttf = TTF_OpenFont(path.c_str(), pixelSize);
  if (!f->ttf) {
    log::error("Text: cannot open the font " + path + " (" + TTF_GetError() + "); " + fix);
  } else if (const FontFile* file = mappedFont(path);
             !freetype() || !file || FT_New_Memory_Face(freetype(), file->data, file->size, 0, &f->ft) != 0 ||
             FT_Set_Char_Size(f->ft, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 0, 0) != 0) {
    log::error("Text: cannot shape with the font " + path + "; " + fix);
    TTF_CloseFont(f->ttf);
    f->ttf = nullptr;
  } else {
    // As SDL2_ttf sets up its own shaping font: FreeType's advances at normal hinting.
    f->hb = hb_ft_font_create(f->ft, nullptr);
    hb_ft_font_set_load_flags(f->hb, FT_LOAD_DEFAULT);
    f->ascent = TTF_FontAscent(f->ttf);
    f->height = TTF_FontHeight(f->ttf);
  }
  faces_.push_back(std::move(f));  // a failure is remembered too, so it is logged once per size
  return faces_.back()->ttf ? faces_.back().get() : nullptr;
}

void GlyphAtlas::shape(FontFace& f, std::string_view text, Shaped& out) {
  out.glyphs.clear();
  out.width = out.startX = out.startY = 0;
  if (text.empty()) return;
  hb_buffer_t* buf = shapingBuffer();
  hb_buffer_clear_contents(buf);
  hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, HB_SCRIPT_UNKNOWN);
  const int len = static_cast<int>(text.size());
  hb_buffer_add_utf8(buf, text.data(), len, 0, len);
  hb_shape(f.hb, buf, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
  // The bounds exactly as TTF_SizeUTF8 sums them, so runs and lines keep today's widths.
  int x = 0, y = 0, minx = 0, maxx = 0, miny = 0;
  for (unsigned g = 0; g < count; ++g) {
    const int px = x + pos[g].x_offset, py = y + f.ascent * 64 - pos[g].y_offset;
    x += pos[g].x_advance;
    y += pos[g].y_advance;
    const FontFace::Metrics& m = metricsOf(f, info[g].codepoint);
    const int left = floor26(px) + m.left, top = floor26(py) - m.top;
    minx = std::min(minx, left);
    maxx = std::max(maxx, left + m.width);
    miny = std::min(miny, top);
    Placed p;
    p.index = info[g].codepoint;
    p.x = floor26(px);
    p.y = floor26(py);
    p.clusterBegin = info[g].cluster;
    // Clusters rise left to right: this one ends where the next different one starts.
    p.clusterEnd = static_cast<std::uint32_t>(text.size());
    for (unsigned n = g + 1; n < count; ++n)
      if (info[n].cluster != info[g].cluster) {
        p.clusterEnd = info[n].cluster;
        break;
      }
    out.glyphs.push_back(p);
  }
  maxx = std::max(maxx, floor26(x));
  out.width = maxx - minx;
  out.startX = -minx;
  out.startY = -miny;
}

int GlyphAtlas::measure(FontFace& f, std::string_view text) {
  shape(f, text, measureScratch_);
  return measureScratch_.width;
}

GlyphAtlas::Glyph GlyphAtlas::glyph(FontFace& f, const Placed& g, std::string_view run) {
  const std::uint64_t key = (static_cast<std::uint64_t>(f.id) << 32) | g.index;
  if (const Glyph* known = glyphs_.find(key)) return *known;
  return glyphs_.insert(key, rasterise(f, g, run));
}

GlyphAtlas::Glyph GlyphAtlas::rasterise(FontFace& f, const Placed& g, std::string_view run) {
  ++rasterised_;
  // SDL2_ttf draws by code point: a glyph that is some code point's own is drawn
  // alone; any other (a ligature) by shaping its cluster's text again.
  SDL_Surface* surface = nullptr;
  const std::string_view cluster =
      run.substr(std::min<std::size_t>(g.clusterBegin, run.size()), g.clusterEnd - g.clusterBegin);
  for (std::size_t at = 0; at < cluster.size() && !surface;) {
    const std::uint32_t cp = nextCodePoint(cluster, at);
    if (FT_Get_Char_Index(f.ft, cp) == g.index)
      surface = TTF_RenderGlyph32_Blended(f.ttf, cp, {255, 255, 255, 255});
  }
  if (!surface && !cluster.empty() && cluster.size() < 64) {
    char text[64];
    std::memcpy(text, cluster.data(), cluster.size());
    text[cluster.size()] = '\0';
    surface = TTF_RenderUTF8_Blended(f.ttf, text, {255, 255, 255, 255});
  }
  if (!surface) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (!rgba) return {};
  // The pen's place in the surface: SDL2_ttf shifts a glyph that reaches left of
  // the pen or above the ascent into the surface.
  const FontFace::Metrics& m = metricsOf(f, g.index);
  const int penX = std::max(0, -m.left), baseline = std::max(0, m.top - f.ascent) + f.ascent;
  // Only the covered texels go into the page.
  const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
  int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
  for (int y = 0; y < rgba->h; ++y)
    for (int x = 0; x < rgba->w; ++x)
      if (src[static_cast<std::size_t>(y) * rgba->pitch + x * 4 + 3] != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  Glyph out;
  if (x1 >= 0) {
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    int page = 0, px = 0, py = 0;
    if (place(w + 2 * kPadding, h + 2 * kPadding, page, px, py)) {
      scratch_.resize(static_cast<std::size_t>(w) * h * 4);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          std::uint8_t* d = &scratch_[(static_cast<std::size_t>(y) * w + x) * 4];
          d[0] = d[1] = d[2] = 255;
          d[3] = src[static_cast<std::size_t>(y0 + y) * rgba->pitch + (x0 + x) * 4 + 3];
        }
      out.page = page;
      out.x = px + kPadding;
      out.y = py + kPadding;
      out.width = w;
      out.height = h;
      out.left = x0 - penX;
      out.top = baseline - y0;
      pages_[static_cast<std::size_t>(page)].texture->updateRegion(out.x, out.y, w, h, scratch_.data());
    }
  }
  SDL_FreeSurface(rgba);
  return out;
}

bool GlyphAtlas::placeIn(Page& p, int width, int height, int& x, int& y) {
  // The first shelf tall enough (and not much taller) with room left on it.
  for (Shelf& s : p.shelves)
    if (height <= s.height && height * 4 >= s.height * 3 && s.x + width <= kPageSize) {
      x = s.x;
      y = s.y;
      s.x += width;
      return true;
    }
  if (p.bottom + height > kPageSize || width > kPageSize) return false;
  p.shelves.push_back({p.bottom, height, width});
  x = 0;
  y = p.bottom;
  p.bottom += height;
  return true;
}

bool GlyphAtlas::place(int width, int height, int& page, int& x, int& y) {
  if (width > kPageSize || height > kPageSize) return false;  // drawn as nothing
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (placeIn(pages_[i], width, height, x, y)) {
      page = static_cast<int>(i);
      return true;
    }
  if (static_cast<int>(pages_.size()) == kMaxPages) {
    // Full: start over. Texts lay out again on their next draw; this frame's
    // quads keep the old pages alive until the draw list drops them.
    reset();
  }
  if (!sparePage_.texture) makeSparePage();
  pages_.push_back(std::move(sparePage_));
  sparePage_ = Page{};
  page = static_cast<int>(pages_.size()) - 1;
  return placeIn(pages_.back(), width, height, x, y);
}

void GlyphAtlas::reset() {
  // A spare page stays blank and ready; so would a new one.
  glyphs_.clear();
  pages_.clear();
  ++generation_;
}

}  // namespace eng
