// Screenshot capture and PNG writing.
#include "engine/render/screenshot.hpp"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/render/texture.hpp"

namespace eng {

// Takes a frame from the GPU to a PNG file: readPixelsTopFirst copies the framebuffer and turns it
// with flipRows, and writePng encodes such an array in memory before it goes to disk. They share
// one layout, four bytes a pixel with no padding between rows. A failed read is an empty array,
// which writePng refuses.
void flipRows(std::vector<std::uint8_t>& rgba, int width, int height) {
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  if (rgba.size() < row * height) return;
  // Stops at half the height, or rows would be swapped back. An odd middle row stays put: with 5
  // rows, 0 swaps with 4 and 1 with 3.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
}

std::vector<std::uint8_t> readPixelsTopFirst(int width, int height) {
  std::vector<std::uint8_t> px;
  if (!gpu::available() || width <= 0 || height <= 0) return px;
  px.resize(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  flipRows(px, width, height);
  return px;
}

bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    log::error("Screenshot: no image to write to '" + path.string() + "'");
    return false;
  }
  std::vector<std::uint8_t> bytes;
  // Appends, so the file comes out whole however many pieces the encoder hands over.
  auto sink = [](void* ctx, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
    auto* d = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), d, d + size);
  };
  if (!stbi_write_png_to_func(sink, &bytes, width, height, 4, rgba.data(), width * 4)) {
    log::error("Screenshot: PNG encoding failed for '" + path.string() + "'");
    return false;
  }
  if (!files::writeAtomic(path, bytes)) {
    log::error("Screenshot: cannot write '" + path.string() + "' (check that the folder is writable)");
    return false;
  }
  return true;
}

}  // namespace eng
