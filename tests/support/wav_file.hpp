// 16-bit PCM WAV files written by hand for the audio tests, so no tool is needed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace testing_support {

// `frames` frames of `channels` channels at `rate`; sample(frame, channel) gives each.
template <typename Sample>
void writeWav(const std::filesystem::path& path, std::uint32_t frames, Sample sample,
              std::uint32_t rate = 44100, std::uint16_t channels = 2) {
  const std::uint16_t bits = 16;
  const std::uint32_t dataBytes = frames * channels * bits / 8;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * channels * bits / 8);
  u16(static_cast<std::uint16_t>(channels * bits / 8));
  u16(bits);
  out.write("data", 4);
  u32(dataBytes);
  for (std::uint32_t i = 0; i < frames; ++i)
    for (std::uint16_t c = 0; c < channels; ++c) u16(static_cast<std::uint16_t>(std::int16_t(sample(i, c))));
}

}  // namespace testing_support
