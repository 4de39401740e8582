// UiImageAtlas: the UI's small images copied into one shared page, so that
// buttons, icons, frames and plain-colour rectangles all sample one texture and
// the draw list can join them into one batch. Each image keeps a one-texel border
// copied from its own edge, so bilinear sampling at its edges reads what clamping
// to its edge read before. A white block serves plain-colour triangles.
//
// Images go in on first use (an image that changes its pixels is copied again;
// one that keeps changing stays out). What does not fit, is large, filters
// nearest, repeats, or is a render target keeps its own texture. A full page
// starts over at the next frame's start once some of its images are gone or stale.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/texture.hpp"

namespace eng {

class UiImageAtlas {
 public:
  static constexpr int kPageSize = 512;  // like the glyph pages: uvs stay precise at medium precision
  static constexpr int kMaxSide = 128;   // larger images keep their own texture
  static constexpr int kWhiteSide = 4;   // the white block in the page's top left corner

  UiImageAtlas();

  // Where `image` sits in the page, in page uvs: a uv u of the image is
  // origin + u * extent. False when the image is not (or cannot be) in the page.
  bool locate(const std::shared_ptr<Texture>& image, glm::vec2& origin, glm::vec2& extent);
  // A page uv that samples pure white.
  glm::vec2 whiteUv() const;
  const std::shared_ptr<Texture>& page() const { return page_; }

  // Called before a frame's UI is built: a full page with room to win back starts over.
  void beginFrame();
  int imageCount() const { return static_cast<int>(entries_.size()); }
  int startCount() const { return starts_; }  // times the page was (re)started

  static bool fits(const Texture& image);

 private:
  struct Entry {
    std::weak_ptr<Texture> image;
    std::uint32_t version = 0;
    int x = 0, y = 0, width = 0, height = 0;  // the image's texels (inside its border)
    int copies = 0;                           // times its pixels were copied in
    bool refused = false;                     // changes too often: stays out
  };
  struct Shelf {
    int y = 0, height = 0, x = 0;
  };
  void start();
  bool place(int width, int height, int& x, int& y);
  void copyIn(const Texture& image, int x, int y);

  std::shared_ptr<Texture> page_;
  std::unordered_map<const Texture*, Entry> entries_;
  std::vector<Shelf> shelves_;
  std::vector<std::uint8_t> cell_;  // one bordered image, reused
  int bottom_ = 0;
  int starts_ = 0;
  bool full_ = false;
};

}  // namespace eng
