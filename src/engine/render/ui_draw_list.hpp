// UiDrawList: the 2D overlay the UI layer submits each frame. Triangles in pixel
// coordinates (origin top left, y down), drawn after every camera in submission
// order with alpha blending; each batch has a texture (or none: plain colour) and
// an optional clip rectangle.
//
// Who fills it: the engine holds one list as a service (UiDrawList::of). The UI
// layer either sets a builder, which the renderer calls at the Render phase after
// clearing the list, or fills it itself before the Render phase; the headless
// null renderer calls the builder too, so tests can inspect what would be drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/texture.hpp"
#include "engine/render/ui_image_atlas.hpp"

namespace eng {

class Engine;

struct UiVertex {
  glm::vec2 position{0.0f};  // pixels, top left origin
  glm::vec2 uv{0.0f};        // texture coordinates, (0,0) top left of the image
  glm::u8vec4 colour{255};   // multiplies the texture (straight alpha)
  std::uint8_t page = 0;     // set by the list: 1 samples its batch's second texture
};

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;  // pixels, top left origin
  bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

class UiDrawList {
 public:
  struct Batch {
    std::shared_ptr<Texture> texture;  // null: colour only
    std::shared_ptr<Texture> second;   // with page sharing: a second texture, or null
    std::optional<UiRect> clip;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;  // a multiple of 3
    UiRect bounds;                  // of its triangles (before the clip)
  };

  // The engine's list (created on first use).
  static UiDrawList& of(Engine& engine);

  void clear();
  // Adds triangles (vertex count a multiple of 3; extra vertices are dropped).
  // Consecutive calls with the same texture and clip share one batch. With
  // joinAcross on, triangles that overlap none of the batches after the last
  // batch of their texture and clip join that batch instead: what is drawn over
  // what stays the same, with fewer draws (say, labels between button images).
  void addTriangles(std::span<const UiVertex> vertices, const std::shared_ptr<Texture>& texture = nullptr,
                    std::optional<UiRect> clip = std::nullopt);
  // An axis-aligned rectangle; uv0/uv1 are the top-left and bottom-right uvs.
  void addRect(const UiRect& rect, glm::u8vec4 colour, const std::shared_ptr<Texture>& texture = nullptr,
               glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1}, std::optional<UiRect> clip = std::nullopt);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<Batch>& batches() const { return batches_; }
  bool empty() const { return vertices_.empty(); }

  // Off by default; the engine's list (of()) has it on.
  void setJoinAcross(bool on) { joinAcross_ = on; }
  bool joinAcross() const { return joinAcross_; }

  // With the image atlas on (a GPU renderer turns it on), small images and plain
  // colour are drawn from one shared page (UiImageAtlas): their uvs are moved
  // into it as they are added, so they share batches. Off by default.
  void setImageAtlasOn(bool on);
  UiImageAtlas* imageAtlas() { return atlas_.get(); }
  // With page sharing on (and the image atlas), a batch may sample a second
  // texture besides the image page (the text's glyph page, say), each vertex
  // saying which: text and images then draw in one call, in submission order.
  // Render targets never share. Off by default.
  void setPageSharing(bool on) { pageSharing_ = on; }

  // Called by the renderer each frame: clears the list and runs the builder, if set.
  void setBuilder(std::function<void(UiDrawList&)> builder) { builder_ = std::move(builder); }
  void rebuild();

 private:
  std::vector<UiVertex> vertices_;
  std::vector<Batch> batches_;
  std::function<void(UiDrawList&)> builder_;
  bool joinAcross_ = false;
  bool pageSharing_ = false;
  std::unique_ptr<UiImageAtlas> atlas_;
  std::vector<UiVertex> remapped_;  // vertices moved into the atlas, reused
  void addBatched(std::span<const UiVertex> vertices, const std::shared_ptr<Texture>& texture,
                  std::optional<UiRect> clip);
  // Which of `b`'s textures `texture` would be drawn from (0 or 1), or -1 when
  // `b` cannot take it.
  int slotIn(const Batch& b, const std::shared_ptr<Texture>& texture,
             const std::optional<UiRect>& clip) const;
};

}  // namespace eng
