// Textures: image decoding top row first, bad input refused with a log line,
// pictures over the size limits refused from their header before decoding,
// in-place updates, SDL surfaces of any format arriving as RGBA.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image_write.h>

#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/texture.hpp"

namespace {

std::vector<std::uint8_t> encodePng(int w, int h, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
        o->insert(o->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

TEST(Texture, DecodesPngBytesTopRowFirst) {
  // 2x2: red, green / blue, half-transparent white.
  const std::vector<std::uint8_t> img = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  auto t = eng::Texture::fromImageBytes(encodePng(2, 2, img), "test.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->height(), 2);
  EXPECT_EQ(t->pendingPixels(), img);
}

TEST(Texture, RefusesBadInputWithALogLineNamingTheSource) {
  eng::log::setEcho(false);
  eng::LogCapture capture;
  const std::vector<std::uint8_t> junk = {'<', 'h', 't', 'm', 'l', '>', 0, 1, 2, 3};
  EXPECT_EQ(eng::Texture::fromImageBytes(junk, "creatives/icon.png"), nullptr);
  EXPECT_TRUE(capture.contains("creatives/icon.png"));
  EXPECT_EQ(eng::Texture::fromImageBytes({}, "empty.png"), nullptr);
  // A truncated PNG (first half of a valid one).
  auto png = encodePng(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200));
  png.resize(png.size() / 2);
  EXPECT_EQ(eng::Texture::fromImageBytes(png, "half.png"), nullptr);
  const std::uint8_t px[4] = {1, 2, 3, 4};
  EXPECT_EQ(eng::Texture::fromRgba(0, 4, px), nullptr);
  EXPECT_EQ(eng::Texture::fromRgba(4, 4, nullptr), nullptr);
}

// A small file may announce a huge picture: the header alone refuses it, so no
// gigabyte buffer is ever allocated. The byte limit holds before any parsing.
TEST(Texture, RefusesPicturesOverTheLimitsBeforeDecoding) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* problem;
  };
  // A PNG that is a valid 1x1 picture but whose header claims `w` x `h`.
  auto announcing = [](std::uint32_t w, std::uint32_t h) {
    auto png = encodePng(1, 1, {9, 9, 9, 255});
    for (int i = 0; i < 4; ++i) {
      png[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
      png[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    return png;
  };
  std::vector<std::uint8_t> oversized = encodePng(1, 1, {1, 2, 3, 4});
  oversized.resize(eng::Texture::kMaxImageBytes + 1, 0);
  const std::vector<Case> cases = {
      {"5000x5000 announced", announcing(5000, 5000), "5000x5000"},
      {"4097x4096 announced, one column too many", announcing(4097, 4096), "4097x4096"},
      {"a file over the byte limit", oversized, "MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problem;
    EXPECT_EQ(eng::Texture::decodeImage(c.bytes, problem), nullptr);
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
  // At the limit itself the header passes (the broken data then fails decoding).
  std::string problem;
  EXPECT_EQ(eng::Texture::decodeImage(announcing(4096, 4096), problem), nullptr);
  EXPECT_EQ(problem.find("4096x4096"), std::string::npos) << problem;
  // A good picture decodes, and decodeImage writes no log line of its own.
  eng::log::setEcho(false);
  eng::LogCapture capture;
  EXPECT_EQ(eng::Texture::decodeImage(std::vector<std::uint8_t>{1, 2, 3}, problem), nullptr);
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_NE(eng::Texture::decodeImage(encodePng(3, 2, std::vector<std::uint8_t>(24, 7)), problem), nullptr);
}

TEST(Texture, UpdateReplacesTheImageInPlace) {
  const std::vector<std::uint8_t> a(4 * 4, 10), b(3 * 2 * 4, 99);
  auto t = eng::Texture::fromRgba(2, 2, a.data());
  ASSERT_NE(t, nullptr);
  const eng::Texture* same = t.get();
  EXPECT_TRUE(t->update(3, 2, b.data()));
  EXPECT_EQ(t.get(), same);
  EXPECT_EQ(t->width(), 3);
  EXPECT_EQ(t->pendingPixels(), b);
  EXPECT_FALSE(t->update(-1, 2, b.data()));
  EXPECT_EQ(t->width(), 3) << "a refused update leaves the image";
  t->release();
  EXPECT_TRUE(t->released());
  EXPECT_TRUE(t->pendingPixels().empty());
}

TEST(Texture, SurfacesOfAnyFormatArriveAsRgba) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  auto* p = static_cast<Uint32*>(s->pixels);
  p[0] = SDL_MapRGBA(s->format, 10, 20, 30, 40);
  p[1] = SDL_MapRGBA(s->format, 200, 150, 100, 255);
  auto t = eng::Texture::fromSurface(s);
  SDL_FreeSurface(s);
  ASSERT_NE(t, nullptr);
  const std::vector<std::uint8_t> want = {10, 20, 30, 40, 200, 150, 100, 255};
  EXPECT_EQ(t->pendingPixels(), want);
}

}  // namespace
