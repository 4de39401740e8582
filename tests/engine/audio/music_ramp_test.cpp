// Music gain ramps per sample: the ramp's line across a block and its speed limits,
// and, recorded through the disk driver, a clip replacing another without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/gain_ramp.hpp"
#include "engine/audio/mixer_library.hpp"
#include "engine/audio/music_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "support/temp_dir.hpp"
#include "support/wav_file.hpp"

namespace fs = std::filesystem;

namespace {

// Gains a ramp applies to `frames` stereo frames of a full-scale constant signal.
std::vector<float> gainsOf(eng::GainRamp& ramp, int frames) {
  std::vector<std::int16_t> block(static_cast<std::size_t>(frames) * 2, 32767);
  ramp.apply(block.data(), frames, 2);
  std::vector<float> out;
  for (int f = 0; f < frames; ++f)
    out.push_back(static_cast<float>(block[static_cast<std::size_t>(f) * 2]) / 32767.0f);
  return out;
}

float largestStep(const std::vector<float>& g, float from) {
  float worst = std::abs(g.front() - from);
  for (std::size_t i = 1; i < g.size(); ++i) worst = std::max(worst, std::abs(g[i] - g[i - 1]));
  return worst;
}

TEST(GainRamp, AVolumeChangeBecomesALineAcrossTheBlockNotAStep) {
  const struct {
    const char* what;
    float from, to, fullScaleSeconds;
    int frames;
    float expectedEnd;
  } cases[] = {
      // A fade routine's per-frame change: spread evenly over the block.
      {"small change", 1.0f, 0.9f, 0.02f, 1024, 0.9f},
      // A jump faster than the limit: at most full scale per 20 ms (882 frames).
      {"cut", 1.0f, 0.0f, 0.02f, 441, 0.5f},
      // A replaced clip fades out over a quarter second.
      {"replaced", 1.0f, 0.0f, 0.25f, 1024, 1.0f - 1024.0f / 11025.0f},
      {"rise from silence", 0.0f, 1.0f, 0.02f, 2048, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eng::GainRamp ramp(44100, c.fullScaleSeconds);
    ramp.jumpTo(c.from);
    ramp.setTarget(c.to);
    const std::vector<float> g = gainsOf(ramp, c.frames);
    const float limit = 1.0f / (c.fullScaleSeconds * 44100.0f);
    EXPECT_LE(largestStep(g, c.from), limit + 2e-4f) << "no sample jumps further than the limit";
    EXPECT_NEAR(g.back(), c.expectedEnd, 2e-3f);
    EXPECT_NEAR(ramp.current(), c.expectedEnd, 2e-3f);
    // Monotonic toward the target: a line, never an overshoot.
    for (std::size_t i = 1; i < g.size(); ++i) EXPECT_GE((g[i] - g[i - 1]) * (c.to - c.from), -1e-4f) << i;
  }
}

TEST(GainRamp, ItReachesTheTargetAndHoldsIt) {
  eng::GainRamp ramp;
  ramp.jumpTo(0.2f);
  ramp.setTarget(0.6f);
  gainsOf(ramp, 4096);
  EXPECT_FLOAT_EQ(ramp.current(), 0.6f);
  const std::vector<float> held = gainsOf(ramp, 256);
  for (float g : held) EXPECT_NEAR(g, 0.6f, 1e-4f);
  ramp.setTarget(7.0f);  // clamped to full scale
  EXPECT_FLOAT_EQ(ramp.target(), 1.0f);
}

// A constant-level 16-bit stereo WAV: a cut between two levels is a full jump,
// whatever the moment, so a click cannot hide at a zero crossing.
void writeLevel(const fs::path& path, double seconds, double level) {
  const auto s = static_cast<std::int16_t>(level * 32767.0);
  testing_support::writeWav(path, static_cast<std::uint32_t>(seconds * 44100),
                            [s](std::uint32_t, std::uint16_t) { return s; });
}

TEST(MusicRamp, AClipReplacingAnotherFadesAcrossWithoutAClick) {
  eng::log::setEcho(false);
  testing_support::TempDir dir;
  writeLevel(dir / "high.wav", 2.0, 0.5);
  writeLevel(dir / "low.wav", 2.0, -0.5);
  const fs::path out = dir / "mix.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  {
    eng::Engine engine;
    ASSERT_TRUE(eng::AudioSystem::of(engine).hasDevice());
    auto* music = engine.createObject("bg")->addComponent<eng::MusicSource>();
    const auto run = [&](int ms) {
      for (int i = 0; i < ms / 10; ++i) {
        engine.frame(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    };
    music->clip = eng::AudioClip::load(dir / "high.wav");
    music->play();
    run(250);
    music->clip = eng::AudioClip::load(dir / "low.wav");
    music->play();  // what the cross-fade does at its midpoint
    run(500);
  }
  unsetenv("SDL_DISKAUDIOFILE");
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::ifstream in(out, std::ios::binary);
  std::vector<std::int16_t> left;
  std::int16_t frame[2];
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) left.push_back(frame[0]);
  ASSERT_GT(left.size(), 44100u / 2) << "half a second recorded at least";
  int worst = 0, high = 0, low = 0;
  std::size_t at = 0;
  for (std::size_t i = 1; i < left.size(); ++i) {
    if (std::abs(left[i] - left[i - 1]) > worst) at = i;
    worst = std::max(worst, std::abs(left[i] - left[i - 1]));
    high = std::max<int>(high, left[i]);
    low = std::min<int>(low, left[i]);
  }
  EXPECT_GT(high, 14000) << "the first clip was heard";
  EXPECT_LT(low, -14000) << "and the one that replaced it";
  // A cut from +0.5 to -0.5 of full scale would be a step of about 32,000.
  EXPECT_LT(worst, 400) << "the switch is a ramp, sample by sample; worst at sample " << at << " of "
                        << left.size() << ": " << left[at - 2] << " " << left[at - 1] << " to " << left[at]
                        << " " << left[at + 1];
}

}  // namespace

namespace {

// A tone whose pitch rises across the clip, so any stretch of it shows where in
// the clip it is from.
void writeChirp(const fs::path& path, double seconds) {
  const double rate = 44100;
  testing_support::writeWav(
      path, static_cast<std::uint32_t>(seconds * rate), [&](std::uint32_t i, std::uint16_t channel) {
        const double t = i / rate;
        const auto s =
            static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * (200.0 + 400.0 * t / seconds) * t));
        return static_cast<std::int16_t>(channel == 0 ? s : -s);
      });
}

TEST(MusicStream, AStreamedClipPlaysItsSamplesExactlyLoopsWithoutAGapAndEnds) {
  eng::log::setEcho(false);
  testing_support::TempDir dir;
  writeChirp(dir / "chirp.wav", 0.25);
  std::vector<fs::path> files = {dir / "chirp.wav"};
  if (std::system(
          ("sox '" + (dir / "chirp.wav").string() + "' '" + (dir / "chirp.ogg").string() + "' 2>/dev/null")
              .c_str()) == 0)
    files.push_back(dir / "chirp.ogg");
  for (const fs::path& file : files)
    for (bool loop : {true, false}) {
      SCOPED_TRACE(file.filename().string() + (loop ? " looping" : " once"));
      const fs::path out = dir / "mix.raw";
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
      std::vector<std::int16_t> reference;  // left channel, as the mixer decodes the file whole
      bool endedAsMusic = false;
      {
        eng::Engine engine;
        ASSERT_TRUE(eng::AudioSystem::of(engine).hasDevice());
        Mix_Chunk* whole = eng::mixerLibrary().LoadWAV(file.c_str());
        ASSERT_NE(whole, nullptr) << Mix_GetError();
        const auto* samples = reinterpret_cast<const std::int16_t*>(whole->abuf);
        for (Uint32 i = 0; i < whole->alen / 2; i += 2) reference.push_back(samples[i]);
        eng::mixerLibrary().FreeChunk(whole);
        auto* music = engine.createObject("bg")->addComponent<eng::MusicSource>();
        music->clip = eng::AudioClip::load(file);
        music->loop = loop;
        music->play();
        for (int i = 0; i < 90; ++i) {
          engine.frame(0.01);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (!loop && !music->isPlaying()) endedAsMusic = true;
        }
        EXPECT_EQ(music->isPlaying(), loop);
        EXPECT_FALSE(music->clip->hasChunk()) << "music is read a block at a time, never decoded whole";
      }
      unsetenv("SDL_DISKAUDIOFILE");
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      EXPECT_EQ(endedAsMusic, !loop);

      std::ifstream in(out, std::ios::binary);
      std::vector<std::int16_t> left;
      std::int16_t frame[2];
      while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) left.push_back(frame[0]);
      const std::size_t len = reference.size();
      ASSERT_GT(len, 10000u);
      // Past the fade-in (the voice ramps up from silence over 20 ms), the mix is the
      // clip sample for sample, across every loop point.
      std::size_t start = 0;
      while (start < left.size() && left[start] == 0) ++start;
      const std::size_t base = start + 2048;
      ASSERT_LT(base + 64, left.size());
      std::size_t offset = len;
      for (std::size_t k = 0; k < len && offset == len; ++k) {
        bool same = true;
        for (std::size_t j = 0; j < 64 && same; ++j) same = left[base + j] == reference[(k + j) % len];
        if (same) offset = k;
      }
      ASSERT_LT(offset, len) << "the recorded music is not the clip's samples";
      const std::size_t clipEnd = base + (len - offset);  // where the first pass ends
      const std::size_t check = left.size() - 4096;       // the last block may be cut by the close
      if (loop) {
        ASSERT_GT(check, clipEnd + 2 * len) << "at least two loop points recorded";
        std::size_t differ = 0;
        for (std::size_t i = base; i < check; ++i) differ += left[i] != reference[(offset + i - base) % len];
        EXPECT_EQ(differ, 0u);
      } else {
        ASSERT_GT(check, clipEnd);
        std::size_t differ = 0, afterEnd = 0;
        for (std::size_t i = base; i < clipEnd; ++i) differ += left[i] != reference[offset + i - base];
        for (std::size_t i = clipEnd; i < check; ++i) afterEnd += left[i] != 0;
        EXPECT_EQ(differ, 0u);
        EXPECT_EQ(afterEnd, 0u) << "silence after the end of a clip that does not loop";
      }
    }
}

}  // namespace
