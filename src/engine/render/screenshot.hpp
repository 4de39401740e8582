// Screenshots: read the frame just drawn (before the buffers swap) and write it
// as a PNG, rows flipped from GL's bottom-left origin to the file's top-left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace eng {

// Reads RGBA pixels of the bound read framebuffer, top row first; empty without GL.
std::vector<std::uint8_t> readPixelsTopFirst(int width, int height);
// Reverses the row order of a tightly packed RGBA image in place.
void flipRows(std::vector<std::uint8_t>& rgba, int width, int height);
// Writes a tightly packed RGBA image (top row first) as PNG, atomically (temporary
// file then rename). False with a log line on failure.
bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba);

}  // namespace eng
