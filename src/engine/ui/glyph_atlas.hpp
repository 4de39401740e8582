// GlyphAtlas: every glyph of the UI's texts, rasterised once per font face and
// pixel size by SDL2_ttf into shared white-with-coverage pages, so texts draw as
// quads sampling a few textures instead of one texture each. Lines are shaped
// with HarfBuzz on a FreeType face opened at the same size as SDL2_ttf's, which
// gives the glyph positions (kerning, ligatures) SDL2_ttf's own line renderer uses.
//
// Pages are kPageSize square, filled shelf by shelf; when one is full a new page
// is added, and when kMaxPages are full the atlas starts over (every glyph is
// forgotten and generation() changes, so texts lay themselves out again; pages
// still held by this frame's draw list stay valid until it lets them go).
// Main thread only, like the rest of the UI.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/texture.hpp"

struct _TTF_Font;

namespace eng {

// One font file at one pixel size: SDL2_ttf's font and the shaping face beside it.
struct FontFace;

// A table of 64-bit keys with open addressing, for the glyph caches: adding an
// entry where there is room allocates nothing (std::unordered_map allocates a
// node per entry, so each new glyph in play would). Grows by doubling at 3/4 full.
template <typename V>
class GlyphTable {
 public:
  explicit GlyphTable(std::size_t capacity = 0) {
    if (capacity > 0) grow(capacity);
  }
  const V* find(std::uint64_t key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = spread(key) & mask();; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.value;
    }
  }
  // Adds a key that is not in the table yet.
  const V& insert(std::uint64_t key, const V& value) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow(slots_.size() * 2);
    std::size_t i = spread(key) & mask();
    while (slots_[i].used) i = (i + 1) & mask();
    slots_[i] = {key, value, true};
    ++size_;
    return slots_[i].value;
  }
  void clear() {
    for (Slot& s : slots_) s.used = false;
    size_ = 0;
  }
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    V value{};
    bool used = false;
  };
  static std::size_t spread(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
  }
  std::size_t mask() const { return slots_.size() - 1; }
  void grow(std::size_t atLeast) {
    std::size_t capacity = 16;
    while (capacity < atLeast) capacity *= 2;
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    size_ = 0;
    for (const Slot& s : old)
      if (s.used) insert(s.key, s.value);
  }
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

class GlyphAtlas {
 public:
  static constexpr int kPageSize = 512;
  static constexpr int kMaxPages = 8;
  static constexpr int kPadding = 1;  // empty texels around each glyph

  // A rasterised glyph: its place in a page and where its image sits relative to
  // the pen position on the baseline (y down). page < 0: nothing to draw (a space).
  struct Glyph {
    int page = -1;
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, top = 0;
  };
  // A shaped glyph of a run: its index and pen position in pixels from the run's origin.
  struct Placed {
    unsigned index = 0;
    int x = 0, y = 0;
    std::uint32_t clusterBegin = 0, clusterEnd = 0;  // the bytes of the run it stands for
  };
  // A shaped run: its glyphs and the size SDL2_ttf gives the same text
  // (TTF_SizeUTF8), with the offset of the pen's start inside that box.
  struct Shaped {
    std::vector<Placed> glyphs;
    int width = 0;
    int startX = 0, startY = 0;
  };

  // The process's atlas (created on first use).
  static GlyphAtlas& instance();

  // The face for a font file at a pixel size, opened on first use and kept for the
  // run; nullptr (logged once per file and size, with `fix`) when it cannot open.
  FontFace* face(const std::string& path, int pixelSize, const char* fix);
  static _TTF_Font* ttfOf(const FontFace& f);
  // A text at a size not drawn before opens its faces in play: face() takes them
  // from a few made ahead, with room for the path and glyphs. Texts top them up
  // when they are created (with their scene), and with them the next page once
  // the last one is past half full, so a page filling in play adds none.
  void keepSpareFaces();

  // Shapes `text` (one line, one face) into `out`, reusing its storage.
  void shape(FontFace& f, std::string_view text, Shaped& out);
  // One run's glyphs for whoever lays out a text now (main thread, one run at a
  // time): shared, so a text's first layout grows no storage of its own.
  Shaped& runScratch() { return runScratch_; }
  // The width TTF_SizeUTF8 gives the text (0 for an empty text).
  int measure(FontFace& f, std::string_view text);

  // The glyph of a shaped run (rasterised into a page on first use); `run` is the
  // text the run was shaped from.
  Glyph glyph(FontFace& f, const Placed& g, std::string_view run);

  const std::shared_ptr<Texture>& page(int i) const { return pages_[static_cast<std::size_t>(i)].texture; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  // Changes whenever the atlas starts over.
  int generation() const { return generation_; }
  int glyphCount() const { return static_cast<int>(glyphs_.size()); }
  // How many glyphs SDL2_ttf has rasterised so far (tests: a glyph is rasterised once).
  long long rasterisedCount() const { return rasterised_; }

  // Forgets every glyph and page (a font change, or tests).
  void reset();

  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;
  ~GlyphAtlas();

 private:
  GlyphAtlas();
  struct Shelf {
    int y = 0, height = 0, x = 0;
  };
  struct Page {
    std::shared_ptr<Texture> texture;
    std::vector<Shelf> shelves;
    int bottom = 0;  // first row below the last shelf
  };
  bool place(int width, int height, int& page, int& x, int& y);
  void makeSparePage();
  bool placeIn(Page& p, int width, int height, int& x, int& y);
  Glyph rasterise(FontFace& f, const Placed& g, std::string_view run);

  static constexpr int kSpareFaces = 8;
  std::vector<std::unique_ptr<FontFace>> faces_;
  std::vector<std::unique_ptr<FontFace>> spareFaces_;  // made up front, taken by face()
  std::vector<Page> pages_;
  Page sparePage_;  // blank, made ahead (texture null: none)
  GlyphTable<Glyph> glyphs_;
  std::vector<std::uint8_t> scratch_;  // one glyph's RGBA, reused
  Shaped measureScratch_;
  Shaped runScratch_;
  int generation_ = 0;
  long long rasterised_ = 0;
};

// Decodes one UTF-8 code point at `at` (advancing it); a broken byte reads as itself.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& at);

}  // namespace eng
