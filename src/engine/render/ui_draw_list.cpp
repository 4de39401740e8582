// UiDrawList: batching of submitted UI triangles by texture and clip.
#include "engine/render/ui_draw_list.hpp"

#include "engine/core/engine.hpp"

namespace eng {

namespace {
bool sameClip(const std::optional<UiRect>& a, const std::optional<UiRect>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}
}  // namespace

UiDrawList& UiDrawList::of(Engine& engine) {
  if (auto* l = engine.service<UiDrawList>()) return *l;
  return engine.setService(std::make_unique<UiDrawList>());
}

void UiDrawList::clear() {
  vertices_.clear();  // keeps capacity: no allocation per frame in steady state
  batches_.clear();
}

void UiDrawList::addTriangles(std::span<const UiVertex> vertices, std::shared_ptr<Texture> texture,
                              std::optional<UiRect> clip) {
  std::size_t n = vertices.size() - vertices.size() % 3;
  if (n == 0) return;
  if (batches_.empty() || batches_.back().texture != texture || !sameClip(batches_.back().clip, clip)) {
    Batch b;
    b.texture = std::move(texture);
    b.clip = clip;
    b.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    batches_.push_back(std::move(b));
  }
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(n));
  batches_.back().vertexCount += static_cast<std::uint32_t>(n);
}

void UiDrawList::addRect(const UiRect& r, glm::u8vec4 colour, std::shared_ptr<Texture> texture, glm::vec2 uv0,
                         glm::vec2 uv1, std::optional<UiRect> clip) {
  const UiVertex tl{{r.x, r.y}, uv0, colour}, tr{{r.x + r.width, r.y}, {uv1.x, uv0.y}, colour},
      bl{{r.x, r.y + r.height}, {uv0.x, uv1.y}, colour}, br{{r.x + r.width, r.y + r.height}, uv1, colour};
  const UiVertex quad[6] = {tl, bl, br, tl, br, tr};
  addTriangles(quad, std::move(texture), clip);
}

void UiDrawList::rebuild() {
  if (!builder_) return;
  clear();
  builder_(*this);
}

}  // namespace eng
