// Texts from the glyph atlas: the same pixels as the per-text images they replace
// (stored references), each glyph rasterised once per face and size, pages added
// and the atlas started over when full, and many texts drawn in one batch with
// the draw order kept around other UI elements.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/render/screenshot.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "support/counting_allocator.hpp"
#include "text_pixels.hpp"
#include "ui_fixture.hpp"

namespace {

using ui_test::UiFixture;

golden::Image loadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  golden::Image out;
  if (auto tex = eng::Texture::fromImageBytes(bytes, path)) {
    out.width = tex->width();
    out.height = tex->height();
    out.rgba = tex->pendingPixels();
  }
  return out;
}

struct AtlasFixture : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    eng::GlyphAtlas::instance().reset();
  }
  void TearDown() override { eng::Text::setDisplayFonts("", ""); }

  eng::Text* addText(eng::Canvas* canvas, glm::vec2 position, std::string s, float size = 30) {
    auto* t = box(&canvas->object(), {.5f, .5f}, {.5f, .5f}, position, {600, 100}, "text")
                  ->addComponent<eng::Text>();
    t->text = std::move(s);
    t->fontSize = size;
    return t;
  }
  static std::string fonts() { return std::string(PS_SOURCE_ROOT) + "/resources/Fonts/"; }
};

TEST_F(AtlasFixture, TextsLookAsTheyDidWhenEachHadItsOwnImage) {
  ui->setScreenSize({480, 160});
  for (const auto& c : ui_test::textPictureCases()) {
    if (c.displayFont)
      eng::Text::setDisplayFonts(fonts() + "Comfortaa-Regular.ttf", fonts() + "Comfortaa-Bold.ttf");
    auto* canvas = makeCanvas({480, 160});
    auto* t =
        box(&canvas->object(), {.5f, .5f}, {.5f, .5f}, {0, 0}, c.box, "text")->addComponent<eng::Text>();
    t->text = c.text;
    t->fontSize = c.fontSize;
    t->bold = c.bold;
    t->horizontalAlign = c.h;
    t->verticalAlign = c.v;
    t->color = c.colour;
    t->lineSpacing = c.lineSpacing;
    const golden::Image actual = ui_test::composite(drawn(), 480, 160, {40, 40, 48, 255});
    const golden::Image reference = loadPng(ui_test::textPicturePath(c));
    ASSERT_EQ(reference.width, 480) << c.name << ": the stored image did not load";
    // Overlapping glyphs now blend instead of keeping the stronger coverage: a few
    // edge pixels of touching letters may differ a little, nothing more.
    const auto cmp = golden::compare(reference, actual, {.channel = 24, .maxFraction = 0.001});
    EXPECT_TRUE(cmp.matches) << c.name << ": " << cmp.describe();
    if (!cmp.matches) {
      const auto out =
          std::filesystem::temp_directory_path() / (std::string("text_atlas_") + c.name + ".png");
      eng::writePng(out, actual.width, actual.height, actual.rgba);
      ADD_FAILURE() << "the atlas's picture is in " << out;
    }
    canvas->object().setActive(false);
    eng::Text::setDisplayFonts("", "");
  }
}

TEST_F(AtlasFixture, AGlyphIsRasterisedOncePerFaceAndSize) {
  auto& atlas = eng::GlyphAtlas::instance();
  auto* canvas = makeCanvas();
  const long long start = atlas.rasterisedCount();
  addText(canvas, {0, -300}, "Level 12");
  drawn();
  const long long first = atlas.rasterisedCount();
  EXPECT_EQ(first - start, 7) << "L e v l 1 2 and the space: seven distinct glyphs";

  // The same glyphs in other texts, in another order, and drawn again: nothing new.
  eng::Text* again = addText(canvas, {0, 0}, "12 Level");
  eng::Text* third = addText(canvas, {0, 300}, "eve");
  for (int frame = 0; frame < 3; ++frame) drawn();
  EXPECT_EQ(atlas.rasterisedCount(), first);
  // Equal glyphs share their place in the atlas.
  const auto& a = again->glyphs();
  const auto& b = third->glyphs();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].uv0, b[2].uv0);
  EXPECT_EQ(b[0].page, b[2].page);
  EXPECT_TRUE(std::any_of(a.begin(), a.end(),
                          [&](const auto& q) { return q.uv0 == b[0].uv0 && q.page == b[0].page; }));

  // Another size, the bold face, or the display font are other glyphs.
  third->fontSize = 40;
  drawn();
  EXPECT_EQ(atlas.rasterisedCount(), first + 2) << "e and v at 40";
  third->bold = true;
  drawn();
  EXPECT_EQ(atlas.rasterisedCount(), first + 4);
  eng::Text::setDisplayFonts(fonts() + "Comfortaa-Regular.ttf", fonts() + "Comfortaa-Bold.ttf");
  third->text = "ev";  // laid out again: now in the display font
  drawn();
  EXPECT_EQ(atlas.rasterisedCount(), first + 6);
}

TEST_F(AtlasFixture, EverySizeOfAFontShapesFromOneMappingOfItsFile) {
  auto& atlas = eng::GlyphAtlas::instance();
  const std::string path = fonts() + "Comfortaa-Bold.ttf";
  const std::string line = "Level 12: Wave & Tea";
  for (int size : {12, 20, 31, 47, 64}) {
    SCOPED_TRACE(size);
    eng::FontFace* face = atlas.face(path, size, "test");
    ASSERT_NE(face, nullptr);
    // The shared bytes shape as SDL2_ttf's own face of that size measures.
    int width = 0, height = 0;
    ASSERT_EQ(TTF_SizeUTF8(eng::GlyphAtlas::ttfOf(*face), line.c_str(), &width, &height), 0);
    EXPECT_EQ(atlas.measure(*face, line), width);
  }
  std::ifstream maps("/proc/self/maps");
  int mappings = 0;
  for (std::string l; std::getline(maps, l);) mappings += l.find(path) != std::string::npos;
  EXPECT_EQ(mappings, 1) << "one mapping of the file for every size";
}

TEST_F(AtlasFixture, FullPagesAddPagesThenTheAtlasStartsOverAndTextsComeBack) {
  auto& atlas = eng::GlyphAtlas::instance();
  auto* canvas = makeCanvas();
  eng::Text* early = addText(canvas, {0, -400}, "Early");
  drawn();
  ASSERT_EQ(atlas.pageCount(), 1);
  const int generation = atlas.generation();
  const std::size_t earlyGlyphs = early->glyphs().size();

  // Large glyphs of many sizes fill page after page.
  eng::Text* big = addText(canvas, {0, 0}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 150);
  big->wrap = false;
  int pages = 1;
  float size = 150;
  for (; size < 400; size += 10) {
    big->fontSize = size;
    drawn();
    if (atlas.generation() != generation) break;
    EXPECT_GE(atlas.pageCount(), pages) << "pages are only added until the atlas starts over";
    EXPECT_LE(atlas.pageCount(), eng::GlyphAtlas::kMaxPages);
    pages = atlas.pageCount();
  }
  ASSERT_NE(atlas.generation(), generation) << "the atlas never filled";
  EXPECT_GE(pages, eng::GlyphAtlas::kMaxPages - 1) << "it starts over only when the last page is full";
  EXPECT_LT(atlas.pageCount(), eng::GlyphAtlas::kMaxPages);

  // Every quad of the frame that started over still points at a live page.
  const auto& frame = drawn();
  for (const auto& b : frame.batches()) {
    ASSERT_TRUE(b.texture);
    EXPECT_EQ(b.texture->width(), eng::GlyphAtlas::kPageSize);
  }
  // The early text laid itself out again on the new pages, with all its glyphs.
  const int layouts = early->renderCount();
  drawn();
  EXPECT_EQ(early->glyphs().size(), earlyGlyphs);
  std::set<const eng::Texture*> live;
  for (int i = 0; i < atlas.pageCount(); ++i) live.insert(atlas.page(i).get());
  for (const auto& q : early->glyphs())
    EXPECT_TRUE(live.count(q.page.get())) << "a glyph on a forgotten page";
  EXPECT_GE(early->renderCount(), layouts);

  // A glyph larger than a page draws as nothing instead of failing.
  big->text = "W";
  big->fontSize = 900;
  drawn();
  EXPECT_TRUE(big->glyphs().empty());
}

TEST_F(AtlasFixture, ManyTextsDrawInOneBatchAndKeepTheirPlaceAmongImages) {
  auto* canvas = makeCanvas();
  std::vector<eng::Text*> texts;
  for (int i = 0; i < 40; ++i)
    texts.push_back(addText(canvas, {(i % 4) * 400.0f - 600, (i / 4) * 90.0f - 450},
                            "Score " + std::to_string(i * 37), i % 2 ? 24.0f : 36.0f));
  texts[3]->bold = true;
  texts[5]->color = {1, 0, 0, 1};
  const auto& list = drawn();
  ASSERT_EQ(list.batches().size(), 1u) << "every text from one atlas page";
  std::size_t glyphs = 0;
  for (auto* t : texts) glyphs += t->glyphs().size();
  EXPECT_EQ(list.vertices().size(), glyphs * 6);

  // A text over an image over a text: three batches, in that order.
  auto* canvas2 = makeCanvas({1920, 1080}, 0, 1);
  canvas->object().setActive(false);
  addText(canvas2, {0, 0}, "under");
  auto* img = box(&canvas2->object(), {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 100}, "image")
                  ->addComponent<eng::Image>();
  img->color = {0, 0, 1, 1};
  addText(canvas2, {0, 0}, "over");
  const auto& layered = drawn();
  ASSERT_EQ(layered.batches().size(), 3u);
  const auto& page = eng::GlyphAtlas::instance().page(0);
  EXPECT_EQ(layered.batches()[0].texture, page);
  EXPECT_NE(layered.batches()[1].texture, page);
  EXPECT_EQ(layered.batches()[2].texture, page);
}

TEST_F(AtlasFixture, TextsInPlayAllocateNothingOnceTheirGlyphsAreInTheAtlas) {
#if !PS_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#else
  eng::Text::setDisplayFonts(fonts() + "Comfortaa-Regular.ttf", fonts() + "Comfortaa-Bold.ttf");
  auto* canvas = makeCanvas();
  eng::Text* counter = addText(canvas, {0, 0}, "Coins: 0123456789 \u2713");  // a run of each font
  eng::Text* label = addText(canvas, {0, 200}, "Thank you for playing our game today", 24);
  label->wrap = true;
  drawn();
  counter->text = "Coins: 120 \u2713";
  drawn();
  const long before = gAllocations.load();
  for (int frame = 0; frame < 5; ++frame) drawn();  // steady frames
  counter->text = "Coins: 121 \u2713";              // a counter ticking: laid out again
  drawn();
  counter->text = "Coins: 122 \u2713";
  drawn();
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_EQ(counter->renderCount(), 4);
#endif
}

// A text shown in play for the first time (a level's panel, a placement's label),
// in glyphs the atlas has never seen or at a size not drawn before, lays out into
// storage made before play: the atlas's tables, run scratch and spare faces, and
// the text's own room from its creation.
TEST_F(AtlasFixture, ANewTextInNewGlyphsOrAtANewSizeLaysOutWithoutAllocating) {
#if !PS_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#else
  auto* canvas = makeCanvas();
  // Opens the face at this size; drawn long once so the draw list has room for
  // both texts' quads (the list is the fixture's, not under test).
  eng::Text* level = addText(canvas, {0, 0}, "Level 1 Level 1 Level 1 Level 1");
  eng::Text* panel = addText(canvas, {0, 200}, "");      // made with the scene, empty until play
  eng::Text* best = addText(canvas, {0, -200}, "", 44);  // a size nothing has drawn yet
  drawn();
  level->text = "Level 1";
  drawn();
  const int glyphsBefore = eng::GlyphAtlas::instance().glyphCount();
  const long before = gAllocations.load();
  panel->text = "Wqxz! Jumpy";  // none of these glyphs drawn yet but the space
  best->text = "Best";          // opens the face at its size
  drawn();
  EXPECT_EQ(gAllocations.load() - before, 0);
  EXPECT_GT(eng::GlyphAtlas::instance().glyphCount(), glyphsBefore + 8);
  EXPECT_EQ(panel->lines().size(), 1u);
  EXPECT_GT(panel->glyphs().size(), 8u);
  EXPECT_EQ(best->glyphs().size(), 4u);
#endif
}

// A page filling in play takes the blank one made ahead when texts were created
// (its last page past half full), instead of making one in that frame.
TEST_F(AtlasFixture, APageFillingInPlayTakesTheOneMadeAheadWithoutAllocating) {
#if !PS_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#else
  auto& atlas = eng::GlyphAtlas::instance();
  auto* canvas = makeCanvas();
  // Texts between images make several batches once, so the fixture's draw list
  // has room for a text spread over two pages.
  std::vector<eng::SceneObject*> warm;
  for (int i = 0; i < 4; ++i) {
    warm.push_back(&addText(canvas, {0, -300.0f + 100.0f * i}, "Early")->object());
    warm.push_back(
        box(&canvas->object(), {.5f, .5f}, {.5f, .5f}, {400, -300.0f + 100.0f * i}, {20, 20}, "image"));
    warm.back()->addComponent<eng::Image>();
  }
  eng::Text* big = addText(canvas, {0, 100}, "", 100);
  big->wrap = false;
  drawn();
  for (eng::SceneObject* o : warm) o->setActive(false);
  drawn();
  const char* rows[] = {"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "abcdefghijklm", "nopqrstuvwxyz", "0123456789&@#"};
  int addedAt = -1;
  for (int i = 0; i < 5 && addedAt < 0; ++i) {
    atlas.keepSpareFaces();  // as a text made with the next scene does
    const int pages = atlas.pageCount();
    big->text = rows[i];
    const long before = gAllocations.load();
    drawn();
    if (atlas.pageCount() > pages) {
      addedAt = i;
      EXPECT_EQ(gAllocations.load() - before, 0);
    }
  }
  ASSERT_GT(addedAt, 0) << "the first page never filled";
  EXPECT_EQ(big->glyphs().size(), 13u);
  for (const auto& q : big->glyphs()) EXPECT_TRUE(q.page);
#endif
}

// The glyph tables find every entry through their growth and forget all on clear.
TEST(GlyphTable, FindsEveryKeyAfterGrowingAndNothingAfterClear) {
  eng::GlyphTable<int> table(16);
  const auto keyOf = [](int i) {
    return (static_cast<std::uint64_t>(i % 7) << 32) | static_cast<unsigned>(i * 31);
  };
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(table.find(keyOf(i)), nullptr);
    EXPECT_EQ(table.insert(keyOf(i), i), i);
  }
  EXPECT_EQ(table.size(), 3000u);
  for (int i = 0; i < 3000; ++i) {
    const int* v = table.find(keyOf(i));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(*v, i);
  }
  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.find(keyOf(5)), nullptr);
  table.insert(keyOf(5), 55);
  EXPECT_EQ(*table.find(keyOf(5)), 55);
  eng::GlyphTable<int> empty;
  EXPECT_EQ(empty.find(0), nullptr);
  empty.insert(0, 1);
  EXPECT_EQ(*empty.find(0), 1);
}

}  // namespace
