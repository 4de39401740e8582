// UiDrawList: batching of submitted UI triangles by texture and clip.
#include "engine/render/ui_draw_list.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"

namespace eng {

namespace {
// Turns submitted triangles into batches, each a contiguous run of vertices_ drawn with one clip
// and up to two textures. addRect feeds addTriangles, which moves suitable images and plain colour
// into the atlas page, and addBatched then picks a batch to join or opens one. Joining may reach
// back past later batches only when the new triangles overlap none of them, so the visible
// stacking is kept. rebuild clears the list before running the builder, and clear also tells the
// atlas that a new frame begins.
bool sameClip(const std::optional<UiRect>& a, const std::optional<UiRect>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one spanning
// x 0 to 10 and another starting at 10 can still be reordered.
bool overlaps(const UiRect& a, const UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

UiRect unite(const UiRect& a, const UiRect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// How far back a join looks: a UI has few batches, and each look is a rectangle test.
constexpr std::size_t kJoinLookBack = 32;
}  // namespace

UiDrawList& UiDrawList::of(Engine& engine) {
  if (auto* l = engine.service<UiDrawList>()) return *l;
  auto list = std::make_unique<UiDrawList>();
  list->setJoinAcross(true);
  return engine.setService(std::move(list));
}

void UiDrawList::clear() {
  vertices_.clear();  // keeps capacity: no allocation per frame in steady state
  batches_.clear();
  if (atlas_) atlas_->beginFrame();  // nothing of the page is referenced now
}

void UiDrawList::setImageAtlasOn(bool on) {
  // Turning it on again keeps the existing page and the images already in it.
  if (on && !atlas_) atlas_ = std::make_unique<UiImageAtlas>();
  if (!on) atlas_.reset();
}

void UiDrawList::addTriangles(std::span<const UiVertex> vertices, const std::shared_ptr<Texture>& texture,
                              std::optional<UiRect> clip) {
  if (!atlas_ || (texture && !UiImageAtlas::fits(*texture))) return addBatched(vertices, texture, clip);
  glm::vec2 origin{0.0f}, extent{0.0f};
  if (texture) {
    // uvs outside the image would clamp to its edge; in the page they would not.
    const bool inside = std::all_of(vertices.begin(), vertices.end(), [](const UiVertex& v) {
      return v.uv.x >= 0.0f && v.uv.y >= 0.0f && v.uv.x <= 1.0f && v.uv.y <= 1.0f;
    });
    // When the atlas cannot take the image, it is drawn from its own texture with its uvs
    // unchanged.
    if (!inside || !atlas_->locate(texture, origin, extent)) return addBatched(vertices, texture, clip);
  }
  remapped_.assign(vertices.begin(), vertices.end());
  const glm::vec2 white = atlas_->whiteUv();
  // Scales image uvs into the image's part of the page: with origin 0.5 and extent 0.25, a uv of 1
  // becomes 0.75. Plain colour points at a white texel, which leaves the vertex colour unchanged
  // when multiplied.
  for (UiVertex& v : remapped_) v.uv = texture ? origin + v.uv * extent : white;
  addBatched(remapped_, atlas_->page(), clip);
}

int UiDrawList::slotIn(const Batch& b, const std::shared_ptr<Texture>& texture,
                       const std::optional<UiRect>& clip) const {
  if (!sameClip(b.clip, clip)) return -1;
  // Also matches when both are null, so plain colour joins plain colour.
  if (b.texture == texture) return 0;
  if (texture && b.second == texture) return 1;
  // From here on the texture could only become the batch's second one, so that place must be free
  // and both textures must exist.
  if (b.second || !pageSharing_ || !atlas_ || !texture || !b.texture) return -1;
  // One of the two is the image page; neither flips nor is gone.
  const auto shareable = [](const Texture& t) { return !t.isRenderTarget() && !t.released(); };
  const bool page = b.texture == atlas_->page() || texture == atlas_->page();
  return page && shareable(*b.texture) && shareable(*texture) ? 1 : -1;
}

void UiDrawList::addBatched(std::span<const UiVertex> vertices, const std::shared_ptr<Texture>& texture,
                            std::optional<UiRect> clip) {
  // Drops an incomplete last triangle: 8 vertices become 6.
  std::size_t n = vertices.size() - vertices.size() % 3;
  if (n == 0) return;
  glm::vec2 lo = vertices[0].position, hi = lo;
  for (std::size_t i = 1; i < n; ++i) {
    lo = glm::min(lo, vertices[i].position);
    hi = glm::max(hi, vertices[i].position);
  }
  const UiRect bounds{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  // The batch to join: the last one, or with joinAcross an earlier one of the same
  // look that nothing drawn after it overlaps.
  std::size_t target = batches_.size();
  int slot = 0;
  // The last batch needs no overlap test, since nothing is drawn after it.
  if (!batches_.empty() && (slot = slotIn(batches_.back(), texture, clip)) >= 0) {
    target = batches_.size() - 1;
  } else if (joinAcross_) {
    // Walks from the newest batch back. Each is tested for joining before overlap, because added
    // triangles draw after that batch's own; only the batches passed on the way must be clear.
    // With an image batch A followed by text B, new A triangles join A unless they touch B, which
    // ends the search and opens a new batch.
    for (std::size_t k = batches_.size(), looked = 0; k-- > 0 && looked < kJoinLookBack; ++looked) {
      if ((slot = slotIn(batches_[k], texture, clip)) >= 0) {
        target = k;
        break;
      }
      if (overlaps(batches_[k].bounds, bounds)) break;
    }
  }
  if (target == batches_.size()) {
    slot = 0;
    Batch b;
    b.texture = texture;
    b.clip = clip;
    b.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    b.bounds = bounds;
    batches_.push_back(std::move(b));
  }
  Batch& b = batches_[target];
  if (slot == 1 && !b.second) b.second = texture;
  const std::size_t at = b.firstVertex + b.vertexCount;
  // Inserting at the end of the target's run keeps each batch contiguous. If batches hold 6 and 12
  // vertices and 3 join the first, they go in at index 6 and the second batch's firstVertex moves
  // from 6 to 9 below.
  vertices_.insert(vertices_.begin() + static_cast<std::ptrdiff_t>(at), vertices.begin(),
                   vertices.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t k = at; k < at + n; ++k) vertices_[k].page = static_cast<std::uint8_t>(slot);
  b.bounds = b.vertexCount == 0 ? bounds : unite(b.bounds, bounds);
  b.vertexCount += static_cast<std::uint32_t>(n);
  for (std::size_t k = target + 1; k < batches_.size(); ++k)
    batches_[k].firstVertex += static_cast<std::uint32_t>(n);
}

void UiDrawList::addRect(const UiRect& r, glm::u8vec4 colour, const std::shared_ptr<Texture>& texture,
                         glm::vec2 uv0, glm::vec2 uv1, std::optional<UiRect> clip) {
  const UiVertex tl{{r.x, r.y}, uv0, colour}, tr{{r.x + r.width, r.y}, {uv1.x, uv0.y}, colour},
      bl{{r.x, r.y + r.height}, {uv0.x, uv1.y}, colour}, br{{r.x + r.width, r.y + r.height}, uv1, colour};
  // Two triangles sharing the diagonal from top left to bottom right, both wound the same way.
  const UiVertex quad[6] = {tl, bl, br, tl, br, tr};
  addTriangles(quad, texture, clip);
}

void UiDrawList::rebuild() {
  // Without a builder the list is left as it is, so triangles added by hand are not cleared here.
  if (!builder_) return;
  clear();
  builder_(*this);
}

}  // namespace eng
