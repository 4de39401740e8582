// Kept camera views: a camera whose image would come out the same as last frame's
// is not drawn again. Its "stamp" is every input of its draw written out as bytes
// (camera, lights, shadow map, and each object it shows: mesh and its content,
// look, place); the view is kept while the stamp is byte-for-byte last frame's.
// A screen camera's resolved pixels are copied out after the frame's resolve and
// copied back over the screen on the frames it is kept (the multisampled buffer
// cannot be copied into in GL ES 3); a render-texture camera's texture simply
// keeps its image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/texture.hpp"

namespace eng {

class Camera;

// The inputs of one view's draw, as bytes. Kept between frames: steady frames
// write into the same storage and allocate nothing.
class ViewStamp {
 public:
  void clear() { bytes_.clear(); }
  template <typename T>
  void add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes_.insert(bytes_.end(), p, p + sizeof(T));
  }
  bool operator==(const ViewStamp& other) const { return bytes_ == other.bytes_; }
  void swap(ViewStamp& other) noexcept { bytes_.swap(other.bytes_); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// One camera's kept view: last frame's stamp and, for a screen camera, a copy of
// its resolved pixels (a render texture of the view's size).
struct KeptView {
  const Camera* camera = nullptr;
  ViewStamp stamp;     // of the image held
  bool holds = false;  // the image matches `stamp`
  bool drawn = false;  // this frame: drawn, its image to be taken
  bool kept = false;   // this frame: shown from the kept image
  bool seen = false;   // this frame: the camera was among the frame's
  glm::ivec4 rect{0};  // x, y (GL rows from the bottom), width, height on the screen
  std::shared_ptr<RenderTexture> copy;

  // The copy holds an image of `rect`'s size.
  bool copyReady() const { return copy && copy->width() == rect.z && copy->height() == rect.w; }
  void release() {
    copy.reset();
    holds = false;
  }
  // Copies the view's pixels from the window's framebuffer into the copy (made or
  // resized first; false when the driver refuses), or the copy back into it. Both
  // leave the copy's texture bound on the active unit.
  bool copyFromScreen();
  void copyToScreen();
};

}  // namespace eng
