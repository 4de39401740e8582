// Text: line breaking (with fixed-width metrics and with the real font), alignment
// inside the rectangle, and re-rendering only when the rendered image must change.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "engine/ui/text.hpp"
#include "engine/ui/text_layout.hpp"
#include "ui_fixture.hpp"

namespace {

// 10 pixels per character (UTF-8 sequences count as one character).
float fixedWidth(std::string_view s) {
  float n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 10.0f : 0.0f;
  return n;
}

TEST(WrapText, BreaksAtSpacesNewlinesAndInsideOverlongWords) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"hello world", 200, {"hello world"}},
      {"hello world", 60, {"hello", "world"}},
      {"hi there you", 80, {"hi there", "you"}},  // exactly the width still fits
      {"a\nb", 200, {"a", "b"}},
      {"one\r\ntwo", 200, {"one", "two"}},
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"go abcdefghij", 40, {"go", "abcd", "efgh", "ij"}},
      {"\u00e9\u00e9\u00e9\u00e9", 25, {"\u00e9\u00e9", "\u00e9\u00e9"}},  // never splits inside a character
      {"", 100, {""}},
      {"a\n\nb", 100, {"a", "", "b"}},
      {"long line stays whole", 0, {"long line stays whole"}},  // no width: newlines only
  };
  // Wrapping into a list that already holds other lines gives the same lines.
  std::vector<std::string> reused{"left", "over from", "another text", "and more"};
  for (const auto& c : cases) {
    EXPECT_EQ(eng::wrapText(c.text, c.width, fixedWidth), c.lines) << c.text;
    eng::wrapText(c.text, c.width, fixedWidth, reused);
    EXPECT_EQ(reused, c.lines) << c.text;
  }
}

using ui_test::UiFixture;

struct TextFixture : UiFixture {
  eng::Text* makeText(glm::vec2 size, std::string s) {
    auto* canvas = makeCanvas();
    auto* t = box(&canvas->object(), {.5f, .5f}, {.5f, .5f}, {0, 0}, size, "text")->addComponent<eng::Text>();
    t->text = std::move(s);
    t->fontSize = 30;
    return t;
  }
};

TEST_F(TextFixture, WrappedLinesStayWithinTheWidthAndKeepEveryWord) {
  const std::string sentence = "Thank you for sharing our game with your friends and family today";
  eng::Text* t = makeText({300, 400}, sentence);
  ASSERT_FALSE(drawn().empty());
  ASSERT_GT(t->lines().size(), 2u);
  std::string joined;
  for (std::size_t i = 0; i < t->lines().size(); ++i) {
    EXPECT_LE(t->lineWidths()[i], 300) << t->lines()[i];
    EXPECT_GT(t->lineWidths()[i], 0);
    joined += (i ? " " : "") + t->lines()[i];
  }
  EXPECT_EQ(joined, sentence);
  // The laid-out text holds every line, one line distance apart.
  EXPECT_GE(t->size().y, static_cast<int>(t->lines().size()) * 30);

  t->wrap = false;
  drawn();
  EXPECT_EQ(t->lines().size(), 1u);
}

TEST_F(TextFixture, RendersAgainOnlyWhenTheImageChanges) {
  eng::Text* t = makeText({600, 100}, "Level 3");
  drawn();
  drawn();
  EXPECT_EQ(t->renderCount(), 1);

  t->color = {1, 0, 0, 1};  // colour is applied per vertex
  const auto& list = drawn();
  EXPECT_EQ(t->renderCount(), 1);
  ASSERT_FALSE(list.vertices().empty());
  EXPECT_EQ(list.vertices()[0].colour, glm::u8vec4(255, 0, 0, 255));

  t->text = "Level 4";
  drawn();
  EXPECT_EQ(t->renderCount(), 2);
  t->fontSize = 40;
  drawn();
  EXPECT_EQ(t->renderCount(), 3);
  ui->setScreenSize({960, 540});  // the canvas scale halves the pixel size
  drawn();
  EXPECT_EQ(t->renderCount(), 4);
  drawn();
  EXPECT_EQ(t->renderCount(), 4);
}

TEST_F(TextFixture, AlignmentPlacesTheTextInsideTheRectangle) {
  // The text box: x 660..1260, y 440..640 on the 1920x1080 screen. The glyph quads
  // lie inside the laid-out text's box, which the alignment places in the rectangle.
  eng::Text* t = makeText({600, 200}, "GO");
  std::optional<glm::vec2> inkOffset;  // where the ink starts in the box: the same for every alignment
  struct Case {
    eng::TextAlignH h;
    eng::TextAlignV v;
  };
  for (auto c : {Case{eng::TextAlignH::Left, eng::TextAlignV::Top},
                 Case{eng::TextAlignH::Center, eng::TextAlignV::Middle},
                 Case{eng::TextAlignH::Right, eng::TextAlignV::Bottom}}) {
    t->horizontalAlign = c.h;
    t->verticalAlign = c.v;
    const auto& v = drawn().vertices();
    ASSERT_EQ(v.size(), 12u) << "one quad per glyph";
    glm::vec2 lo{1e9f}, hi{-1e9f};
    for (const auto& x : v) {
      lo = glm::min(lo, x.position);
      hi = glm::max(hi, x.position);
    }
    const float w = static_cast<float>(t->size().x), h = static_cast<float>(t->size().y);
    const float left = c.h == eng::TextAlignH::Left    ? 660
                       : c.h == eng::TextAlignH::Right ? 1260 - w
                                                       : std::round(960 - w / 2);
    const float top = c.v == eng::TextAlignV::Top      ? 440
                      : c.v == eng::TextAlignV::Bottom ? 640 - h
                                                       : std::round(540 - h / 2);
    EXPECT_GE(lo.x, left - 0.51f);
    EXPECT_LE(hi.x, left + w + 0.51f);
    EXPECT_GE(lo.y, top - 0.51f);
    EXPECT_LE(hi.y, top + h + 0.51f);
    // The ink fills the box but for the glyphs' bearings and the font's ascent and descent.
    EXPECT_LT(lo.x - left, 5.0f);
    EXPECT_LT(left + w - hi.x, 5.0f);
    EXPECT_GT(hi.y - lo.y, h * 0.6f);
    const glm::vec2 offset = lo - glm::vec2(left, top);
    if (!inkOffset) inkOffset = offset;
    EXPECT_NEAR(offset.x, inkOffset->x, 0.51f);
    EXPECT_NEAR(offset.y, inkOffset->y, 0.51f);
  }
}

TEST_F(TextFixture, GlyphsAreWhiteWithCoverageInAlpha) {
  eng::Text* t = makeText({600, 100}, "Ok");
  drawn();
  ASSERT_EQ(t->glyphs().size(), 2u);
  int opaque = 0;
  for (const auto& q : t->glyphs()) {
    const auto& px = q.page->pendingPixels();
    const int size = q.page->width();
    const int x0 = static_cast<int>(std::lround(q.uv0.x * size)),
              x1 = static_cast<int>(std::lround(q.uv1.x * size));
    const int y0 = static_cast<int>(std::lround(q.uv0.y * size)),
              y1 = static_cast<int>(std::lround(q.uv1.y * size));
    EXPECT_EQ(x1 - x0, static_cast<int>(q.rect.width)) << "one texel per pixel";
    EXPECT_EQ(y1 - y0, static_cast<int>(q.rect.height));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
        if (p[3] == 0) continue;
        EXPECT_EQ(p[0], 255);
        opaque += p[3] == 255 ? 1 : 0;
      }
  }
  EXPECT_GT(opaque, 20);  // solid strokes, not an empty image
}

TEST_F(TextFixture, EmptyTextDrawsNothing) {
  eng::Text* t = makeText({600, 100}, "");
  EXPECT_TRUE(drawn().empty());
  EXPECT_TRUE(t->lines().empty());
}

// The game's rounded font draws what it has; a glyph it lacks (the check mark)
// comes from DejaVu at DejaVu's width instead of an empty box.
TEST_F(TextFixture, TheDisplayFontDrawsItsGlyphsAndDejaVuFillsInTheMissingOnes) {
  const std::string fonts = std::string(PS_SOURCE_ROOT) + "/resources/Fonts/";
  const auto widthOf = [&](const std::string& s) {
    eng::Text* t = makeText({1800, 100}, s);
    drawn();
    const int w = t->lineWidths().empty() ? 0 : t->lineWidths()[0];
    t->object().setActive(false);
    return w;
  };
  const int dejavuWord = widthOf("Perfect Spot");
  const int dejavuMark = widthOf("\u2713");
  eng::Text::setDisplayFonts(fonts + "Comfortaa-Regular.ttf", fonts + "Comfortaa-Bold.ttf");
  const int displayWord = widthOf("Perfect Spot");
  const int displayMark = widthOf("\u2713");
  const int mixed = widthOf("Spot \u2713");
  const int displaySpot = widthOf("Spot ");
  eng::Text::setDisplayFonts("", "");
  EXPECT_GT(dejavuMark, 0);
  EXPECT_NE(displayWord, dejavuWord) << "the word is drawn with the display font";
  EXPECT_EQ(displayMark, dejavuMark) << "the missing glyph is DejaVu's";
  EXPECT_EQ(mixed, displaySpot + dejavuMark) << "one line, two fonts side by side";
  EXPECT_EQ(widthOf("Perfect Spot"), dejavuWord) << "clearing the fonts goes back to DejaVu";
}

}  // namespace
