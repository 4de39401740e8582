// UiImageAtlas: shelf packing of bordered images into one page.
#include "engine/render/ui_image_atlas.hpp"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {
// An image copied in this many times is one that changes (a video frame, a
// live preview): copying and uploading the page for it each time costs more
// than the draw it saves.
constexpr int kMaxCopies = 3;
constexpr int kBorder = 1;
}  // namespace

UiImageAtlas::UiImageAtlas() {
  std::vector<std::uint8_t> clear(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 0);
  page_ = Texture::fromRgba(kPageSize, kPageSize, clear.data(), TextureFilter::Linear);
  start();
}

bool UiImageAtlas::fits(const Texture& t) {
  return !t.isRenderTarget() && !t.released() && t.filter() == TextureFilter::Linear &&
         t.wrap == TextureWrap::Clamp && t.width() > 0 && t.height() > 0 && t.width() <= kMaxSide &&
         t.height() <= kMaxSide &&
         t.pendingPixels().size() == static_cast<std::size_t>(t.width()) * t.height() * 4;
}

void UiImageAtlas::start() {
  entries_.clear();
  shelves_.clear();
  bottom_ = 0;
  full_ = false;
  ++starts_;
  // The white block gets a shelf of its own, first.
  std::vector<std::uint8_t> white(static_cast<std::size_t>(kWhiteSide) * kWhiteSide * 4, 255);
  int x = 0, y = 0;
  place(kWhiteSide, kWhiteSide, x, y);
  page_->updateRegion(x, y, kWhiteSide, kWhiteSide, white.data());
}

glm::vec2 UiImageAtlas::whiteUv() const {
  // The block's centre: every texel a bilinear lookup there reads is white.
  const float c = 0.5f * kWhiteSide / static_cast<float>(kPageSize);
  return {c, c};
}

void UiImageAtlas::beginFrame() {
  if (!full_) return;
  const bool reclaimable = std::any_of(entries_.begin(), entries_.end(), [](const auto& e) {
    const auto image = e.second.image.lock();
    return !image || image->contentVersion() != e.second.version;
  });
  if (reclaimable) start();
}

bool UiImageAtlas::place(int w, int h, int& x, int& y) {
  for (Shelf& s : shelves_) {
    if (h <= s.height && s.x + w <= kPageSize) {
      x = s.x;
      y = s.y;
      s.x += w;
      return true;
    }
  }
  if (bottom_ + h > kPageSize || w > kPageSize) return false;
  shelves_.push_back({bottom_, h, w});
  x = 0;
  y = bottom_;
  bottom_ += h;
  return true;
}

void UiImageAtlas::copyIn(const Texture& image, int x, int y) {
  // The image with its edge texels repeated once around it.
  const int w = image.width(), h = image.height();
  const int cw = w + 2 * kBorder, ch = h + 2 * kBorder;
  cell_.resize(static_cast<std::size_t>(cw) * ch * 4);
  const std::uint8_t* src = image.pendingPixels().data();
  for (int cy = 0; cy < ch; ++cy) {
    const int sy = std::clamp(cy - kBorder, 0, h - 1);
    for (int cx = 0; cx < cw; ++cx) {
      const int sx = std::clamp(cx - kBorder, 0, w - 1);
      std::memcpy(&cell_[(static_cast<std::size_t>(cy) * cw + cx) * 4],
                  src + (static_cast<std::size_t>(sy) * w + sx) * 4, 4);
    }
  }
  page_->updateRegion(x - kBorder, y - kBorder, cw, ch, cell_.data());
}

bool UiImageAtlas::locate(const std::shared_ptr<Texture>& image, glm::vec2& origin, glm::vec2& extent) {
  if (!image || !page_ || !fits(*image)) return false;
  auto it = entries_.find(image.get());
  if (it != entries_.end() && it->second.image.lock() != image) {
    entries_.erase(it);  // another image at a freed address
    it = entries_.end();
  }
  int copies = 0;
  if (it != entries_.end()) {
    Entry& e = it->second;
    if (e.refused) return false;
    if (e.version != image->contentVersion()) {
      copies = e.copies;
      if (copies >= kMaxCopies) {
        e.refused = true;
        return false;
      }
      if (e.width == image->width() && e.height == image->height()) {
        copyIn(*image, e.x, e.y);  // new pixels, same place
        e.version = image->contentVersion();
        ++e.copies;
      } else {
        entries_.erase(it);  // a new size: a new place
        it = entries_.end();
      }
    }
  }
  if (it == entries_.end()) {
    int x = 0, y = 0;
    if (full_ || !place(image->width() + 2 * kBorder, image->height() + 2 * kBorder, x, y)) {
      full_ = true;
      return false;
    }
    Entry e;
    e.image = image;
    e.version = image->contentVersion();
    e.x = x + kBorder;
    e.y = y + kBorder;
    e.width = image->width();
    e.height = image->height();
    e.copies = copies + 1;
    copyIn(*image, e.x, e.y);
    it = entries_.emplace(image.get(), std::move(e)).first;
  }
  const Entry& e = it->second;
  const float size = static_cast<float>(kPageSize);
  origin = {static_cast<float>(e.x) / size, static_cast<float>(e.y) / size};
  extent = {static_cast<float>(e.width) / size, static_cast<float>(e.height) / size};
  return true;
}

}  // namespace eng
