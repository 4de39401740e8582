// Audio: mixer parameters, music and effects source states on the dummy driver,
// the silent fallback without a device, clip loading, and (disk driver) that the
// mix really carries the sound at the mixer's volume.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_components.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/effects_source.hpp"
#include "engine/audio/mixer_library.hpp"
#include "engine/audio/music_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/resources.hpp"
#include "support/fresh_process.hpp"
#include "support/temp_dir.hpp"
#include "support/wav_file.hpp"

namespace {

namespace fs = std::filesystem;
// A power of two, so adding up frames stays exact in binary: 8 steps are 0.125 s and 32 steps are
// 0.5 s, which the silent-clock checks count on.
constexpr double kStep = 1.0 / 64.0;

// A 16-bit stereo 44.1 kHz sine tone written by hand, so no tool is needed.
void writeTone(const fs::path& path, double seconds, double hz, double amplitude = 0.5,
               std::uint32_t rate = 44100, std::uint16_t channels = 2) {
  // The frame count is seconds times rate, cut to a whole number: 2.0 s at 44100 Hz gives 88200
  // frames.
  testing_support::writeWav(
      path, static_cast<std::uint32_t>(seconds * rate),
      [&](std::uint32_t i, std::uint16_t) {
        // The callback ignores the channel index, so every channel carries the same wave. With
        // amplitude 0.5 the largest sample is 16383 (0.5 * 32767, cut down), the figure the disk
        // driver test's peak ranges are built around.
        return static_cast<std::int16_t>(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate));
      },
      rate, channels);
}

// Runs frames with real sleeps until `done` or about two seconds passed; the
// device driver plays in real time on its own thread.
template <typename F>
bool runUntil(eng::Engine& engine, F done) {
  // The condition is tested before each sleep, so one that already holds costs no time; otherwise
  // 200 rounds of 10 ms give the two second limit.
  for (int i = 0; i < 200 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The game clock advances by the same 10 ms as the sleep, keeping it roughly in step with the
    // device thread.
    engine.frame(0.01);
  }
  // Asked once more, so a condition that became true in the very last frame still counts.
  return done();
}

TEST(AudioMixer, ParametersClampAndUnknownNamesAreRefused) {
  eng::AudioMixer mixer;
  struct Case {
    const char* name;
    float set;
    bool known;
    float stored;
  };
  // All rows run against one mixer, so each later row must overwrite what an earlier one stored:
  // MusicVolume goes from 0.25 to the clamped 1.0. The last two rows are refused, one for an
  // unknown parameter and one because names are case sensitive; their stored value is not read.
  const Case cases[] = {
      {"MusicVolume", 0.25f, true, 0.25f}, {"SFXVolume", 0.8f, true, 0.8f},
      {"MusicVolume", 1.7f, true, 1.0f},   {"SFXVolume", -0.3f, true, 0.0f},
      {"MasterVolume", 0.5f, false, 0.f},  {"musicvolume", 0.5f, false, 0.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " <- " + std::to_string(c.set));
    EXPECT_EQ(mixer.setFloat(c.name, c.set), c.known);
    // Lies outside the 0 to 1 range a parameter can hold, so a failed getFloat that wrote anything
    // would show.
    float got = -1.0f;
    EXPECT_EQ(mixer.getFloat(c.name, got), c.known);
    if (c.known)
      EXPECT_FLOAT_EQ(got, c.stored);
    else
      EXPECT_EQ(got, -1.0f);  // untouched on failure
  }
}

TEST(AudioMixer, ValueMapsToDecibelsAndLinearGain) {
  // Decibels are 20 * log10(value), so 0.5 gives -6.0206 and 0.1 gives -20. The scale has a floor
  // at -80: 0.00005 would be about -86, so it is held at -80 and its gain becomes exactly silent.
  // The gain tolerance of 1e-5 is tight enough to tell that zero from 0.00005.
  const struct {
    float value, db, gain;
  } table[] = {{1.0f, 0.0f, 1.0f},
               {0.5f, -6.0206f, 0.5f},
               {0.1f, -20.0f, 0.1f},
               {0.0f, -80.0f, 0.0f},
               {0.00005f, -80.0f, 0.0f}};
  for (auto r : table) {
    EXPECT_NEAR(eng::AudioMixer::decibelsFor(r.value), r.db, 1e-3) << r.value;
    EXPECT_NEAR(eng::AudioMixer::gainFor(r.value), r.gain, 1e-5) << r.value;
  }
  eng::AudioMixer mixer;
  mixer.setFloat("MusicVolume", 0.5f);
  EXPECT_NEAR(mixer.decibels("MusicVolume"), -6.0206f, 1e-3);
  EXPECT_FLOAT_EQ(mixer.gain(eng::AudioGroup::Music), 0.5f);
  EXPECT_FLOAT_EQ(mixer.gain(eng::AudioGroup::Effects), 1.0f);  // groups are independent
}

// Gives each test its own folder with three tones and selects the dummy driver. The environment
// variable must be set before an engine opens its audio system, as the driver is chosen then;
// tests needing another driver overwrite it first, and this setup puts it back for the next test.
struct AudioFixture : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The lengths matter to the tests: two seconds outlasts the short frame runs, 50 ms is over
    // quickly when a test waits for an end, and half a second lies between them.
    writeTone(dir / "long.wav", 2.0, 440.0);
    writeTone(dir / "blip.wav", 0.05, 880.0);
    writeTone(dir / "other.wav", 0.5, 660.0);
  }
  testing_support::TempDir dir;
};

TEST_F(AudioFixture, MusicSourcePlaysPausesResumesAndStops) {
  eng::Engine engine;
  auto& audio = eng::AudioSystem::of(engine);
  ASSERT_TRUE(audio.hasDevice());
  auto* music = engine.createObject("bg")->addComponent<eng::MusicSource>();
  music->clip = eng::AudioClip::load(dir / "long.wav");
  ASSERT_TRUE(music->clip);
  EXPECT_NEAR(music->clip->length(), 2.0, 1e-3);

  EXPECT_FALSE(music->isPlaying());
  music->play();
  // The source must already count as playing after one frame, whether or not its samples have been
  // decoded by then.
  engine.frame(kStep);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(eng::AudioSystem::of(engine).musicPlaying());
  EXPECT_FALSE(eng::AudioSystem::of(engine).musicPaused());

  // No frame runs between the calls from here on, so pause, resume and stop must change both the
  // source's state and the audio system's at once.
  music->pause();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_TRUE(music->isPaused());
  EXPECT_TRUE(eng::AudioSystem::of(engine).musicPaused());

  music->resume();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(eng::AudioSystem::of(engine).musicPaused());
  music->resume();  // resuming a playing source changes nothing
  EXPECT_TRUE(music->isPlaying());

  music->stop();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(eng::AudioSystem::of(engine).musicPlaying());
  music->resume();  // a stopped source does not resume
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioFixture, VolumesRouteThroughTheMixerGroups) {
  eng::Engine engine;
  auto& audio = eng::AudioSystem::of(engine);
  auto* music = engine.createObject("bg")->addComponent<eng::MusicSource>();
  auto* sfx = engine.createObject("sfx")->addComponent<eng::EffectsSource>();
  music->clip = eng::AudioClip::load(dir / "long.wav");
  music->setVolume(0.5f);
  music->play();
  sfx->setVolume(0.75f);
  // SDL_mixer volumes run from 0 to 128, so the source's 0.5 reads as 64 and the effect's 0.75 as
  // 96.
  EXPECT_EQ(eng::AudioSystem::of(engine).musicVolume(), 64);
  // A volume of -1 only queries the channel. The effects source already has a channel here
  // although it has played nothing.
  EXPECT_EQ(eng::mixerLibrary().Volume(sfx->channel(), -1), 96);

  audio.mixer().setFloat("MusicVolume", 0.5f);
  // Source volume and group parameter multiply: 0.5 * 0.5 * 128 is 32. The new value is there
  // without a frame in between.
  EXPECT_EQ(eng::AudioSystem::of(engine).musicVolume(), 32);
  EXPECT_EQ(eng::mixerLibrary().Volume(sfx->channel(), -1), 96);  // effects untouched by the music parameter
  audio.mixer().setFloat("SFXVolume", 0.0f);
  EXPECT_EQ(eng::mixerLibrary().Volume(sfx->channel(), -1), 0);
  EXPECT_EQ(eng::AudioSystem::of(engine).musicVolume(), 32);
}

TEST_F(AudioFixture, NewEffectCutsThePreviousOneAndShortClipsEnd) {
  eng::Engine engine;
  eng::AudioSystem::of(engine);
  auto* sfx = engine.createObject("sfx")->addComponent<eng::EffectsSource>();
  auto* ui = engine.createObject("ui")->addComponent<eng::EffectsSource>();
  auto longClip = eng::AudioClip::load(dir / "long.wav");
  auto other = eng::AudioClip::load(dir / "other.wav");
  auto blip = eng::AudioClip::load(dir / "blip.wav");

  // A second source on the same long clip shows below that sources do not share a channel, even
  // when they share a clip.
  ui->play(longClip);
  sfx->play(longClip);
  EXPECT_TRUE(sfx->isPlaying());
  // Channel -1 asks for the number of channels playing, here one for each source.
  EXPECT_EQ(eng::mixerLibrary().Playing(-1), 2);
  sfx->play(other);
  EXPECT_EQ(sfx->playingClip(), other);
  // The channel plays the clip's own decoded chunk, not a copy, so the pointers can be compared.
  // This also means the chunk has to outlive its playback.
  EXPECT_EQ(eng::mixerLibrary().GetChunk(sfx->channel()), other->chunk());
  EXPECT_EQ(eng::mixerLibrary().Playing(-1), 2);  // the cut is on sfx's channel only
  EXPECT_TRUE(ui->isPlaying());
  EXPECT_TRUE(sfx->isPlaying());

  sfx->play(blip);
  // The end is reached by the device thread in real time, so frames alone without sleeps would not
  // get there.
  EXPECT_TRUE(runUntil(engine, [&] { return !sfx->isPlaying(); })) << "a 50 ms clip should end";
  sfx->play();  // replays the clip it holds
  EXPECT_TRUE(sfx->isPlaying());
  EXPECT_EQ(sfx->playingClip(), blip);
}

TEST_F(AudioFixture, SecondMusicSourceTakesTheStreamAndNonLoopingMusicEnds) {
  eng::Engine engine;
  eng::AudioSystem::of(engine);
  auto* a = engine.createObject("a")->addComponent<eng::MusicSource>();
  auto* b = engine.createObject("b")->addComponent<eng::MusicSource>();
  a->clip = eng::AudioClip::load(dir / "long.wav");
  b->clip = eng::AudioClip::load(dir / "blip.wav");
  // Without this the clip would start over and the wait below would run out its two seconds.
  b->loop = false;
  a->play();
  b->play();
  // There is one music stream for all sources, so starting b has already displaced a, with no
  // frame needed.
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  EXPECT_TRUE(runUntil(engine, [&] { return !b->isPlaying(); }));
  EXPECT_FALSE(eng::AudioSystem::of(engine).musicPlaying());
  a->stop();  // a no longer owns the stream: must not halt anything of b's
  // Looping keeps b from ending by itself, so if the last check fails, it is a's stop that halted
  // the stream.
  b->loop = true;
  b->play();
  a->stop();
  EXPECT_TRUE(eng::AudioSystem::of(engine).musicPlaying());
}

// Without sound (no device, or no mixer library: `why` is in the one warning) every
// source goes through its states on the game clock, as if it played.
void expectSilentPlay(const fs::path& dir, const std::string& why) {
  // Capturing starts before the engine exists, because the warning is written while the audio
  // system opens.
  eng::LogCapture capture;
  eng::Engine engine;
  auto& audio = eng::AudioSystem::of(engine);
  EXPECT_FALSE(audio.hasDevice());
  auto* music = engine.createObject("bg")->addComponent<eng::MusicSource>();
  auto* sfx = engine.createObject("sfx")->addComponent<eng::EffectsSource>();
  music->clip = eng::AudioClip::load(dir / "other.wav");
  music->loop = false;
  music->play();
  music->pause();
  EXPECT_TRUE(music->isPaused());
  music->resume();
  sfx->play(eng::AudioClip::load(dir / "blip.wav"));
  EXPECT_TRUE(sfx->isPlaying());
  // Mixer parameters are still accepted and known when there is no sound.
  EXPECT_TRUE(audio.mixer().setFloat("SFXVolume", 0.3f));
  // The music has also had only 0.125 s of its 0.5 s by the end of this, so it must still be
  // playing while the effect is over.
  for (int i = 0; i < 8; ++i) engine.frame(kStep);  // 0.125 s
  EXPECT_FALSE(sfx->isPlaying());                   // its 50 ms have passed
  EXPECT_TRUE(music->isPlaying());
  // Together with the first eight frames this makes 40 steps, 0.625 s.
  for (int i = 0; i < 32; ++i) engine.frame(kStep);  // past the 0.5 s clip
  EXPECT_FALSE(music->isPlaying());
  int warnings = 0;
  // Counts warnings of every kind, so a source that warned again on each play would fail the test
  // too.
  for (auto& l : capture.lines()) warnings += l.level == eng::LogLevel::Warning ? 1 : 0;
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(capture.count("sound is off"), 1);
  EXPECT_EQ(capture.count(why), 1);
}

TEST_F(AudioFixture, WithoutADeviceEverythingRunsSilently) {
  // Overrides the dummy driver from SetUp before the helper creates its engine, so that opening
  // the device fails.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  expectSilentPlay(dir.path(), "no audio device");
}

TEST_F(AudioFixture, ClipsLoadByPathOrResourceNameAndRefuseBadFiles) {
  fs::create_directories(dir / "res" / "Sounds");
  writeTone(dir / "res" / "Sounds" / "Click.wav", 0.1, 1000.0);
  { std::ofstream(dir / "junk.wav") << "this is not audio at all"; }
  // The explicit count of 16 is needed because the text holds zero bytes, where a plain string
  // write would stop. The file has the RIFF and WAVE marks but no usable chunks, so it looks like
  // a WAV until its contents are read.
  std::ofstream(dir / "res" / "Sounds" / "Broken.wav", std::ios::binary).write("RIFF\0\0\0\0WAVEjunk", 16);
  // The root is shared by the whole process, so tests that set it clear it again at their end.
  // Resource names are relative to it and leave out the extension.
  eng::Resources::setRoot(dir / "res");
  eng::LogCapture capture;
  auto click = eng::AudioClip::loadResource("Sounds/Click");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->name(), "Click");
  EXPECT_NEAR(click->length(), 0.1, 1e-3);

  struct Bad {
    const char* what;
    std::shared_ptr<eng::AudioClip> clip;
    const char* logged;
  };
  // The loads run while this array is being built, so all their messages are in the capture before
  // the loop looks for them. The name "../long" points at long.wav, which does exist above the
  // root: it is refused for leaving the folder, not for being absent.
  const Bad bad[] = {
      {"missing file", eng::AudioClip::load(dir / "nope.wav"), "not found"},
      {"not audio", eng::AudioClip::load(dir / "junk.wav"), "not a WAV or OGG"},
      {"damaged wav", eng::AudioClip::loadResource("Sounds/Broken"), "damaged"},
      {"missing resource", eng::AudioClip::loadResource("Sounds/Nothing"), "Sounds/Nothing"},
      {"outside the folder", eng::AudioClip::loadResource("../long"), "../long"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(b.clip) << b.what;
    EXPECT_TRUE(capture.contains(b.logged)) << b.what;
  }
  eng::Resources::setRoot({});
}

TEST_F(AudioFixture, AResourceClipStillAliveIsSharedAndAChangedFileLoadsAnew) {
  fs::create_directories(dir / "res" / "Sounds");
  const fs::path file = dir / "res" / "Sounds" / "Tone.wav";
  writeTone(file, 0.1, 1000.0);
  eng::Resources::setRoot(dir / "res");
  auto first = eng::AudioClip::loadResource("Sounds/Tone");
  ASSERT_TRUE(first);
  // A second component naming the same sound gets the same clip, not a copy.
  EXPECT_EQ(eng::AudioClip::loadResource("Sounds/Tone"), first);

  // Rewritten on disk (another length, a later time): read again.
  writeTone(file, 0.2, 1000.0);
  // Moves the time on explicitly, since two writes this close together could get the same stamp on
  // a file system with coarse times.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
  auto rewritten = eng::AudioClip::loadResource("Sounds/Tone");
  ASSERT_TRUE(rewritten);
  EXPECT_NE(rewritten, first);
  EXPECT_NEAR(rewritten->length(), 0.2, 1e-3);
  EXPECT_NEAR(first->length(), 0.1, 1e-3);  // the old copy is left as it was

  // Once nobody holds it, nothing keeps it: the next load reads the file again
  // (here rewritten under the same time stamp, so only a fresh read sees it).
  const auto stamp = fs::last_write_time(file);
  first.reset();
  rewritten.reset();
  writeTone(file, 0.3, 1000.0);
  fs::last_write_time(file, stamp);
  auto again = eng::AudioClip::loadResource("Sounds/Tone");
  ASSERT_TRUE(again);
  EXPECT_NEAR(again->length(), 0.3, 1e-3);
  eng::Resources::setRoot({});
}

TEST_F(AudioFixture, OggClipsPlayAsMusic) {
  // A nonzero result means sox is absent or was built without OGG support; the test is then
  // skipped rather than failed.
  if (std::system(
          ("sox -n -b 16 -r 44100 -c 2 '" + (dir / "tone.ogg").string() + "' synth 0.5 sine 440 2>/dev/null")
              .c_str()) != 0)
    GTEST_SKIP() << "sox cannot write OGG here";
  eng::Engine engine;
  eng::AudioSystem::of(engine);
  auto* music = engine.createObject("bg")->addComponent<eng::MusicSource>();
  music->clip = eng::AudioClip::load(dir / "tone.ogg");
  ASSERT_TRUE(music->clip);
  music->play();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->clip->length(), 0.5, 0.05);  // known once decoded
}

// Peak absolute sample of a raw signed 16-bit file.
int peakOf(const fs::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::int16_t s = 0;
  // Samples are widened to int before abs, because the magnitude of -32768 does not fit in 16
  // bits. With no samples read the peak stays 0.
  int peak = 0;
  while (in.read(reinterpret_cast<char*>(&s), 2)) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

TEST_F(AudioFixture, DiskDriverRecordsTheEffectAtTheMixerVolume) {
  // The tone peaks at about 16383, so full volume must land between 14000 and 17500 and half
  // volume, about 8191, between 7000 and 8800. At zero not one sample may differ from silence.
  const struct {
    float sfxVolume;
    int minPeak, maxPeak;
  } cases[] = {{1.0f, 14000, 17500}, {0.5f, 7000, 8800}, {0.0f, 0, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.sfxVolume);
    // A separate file for each volume, so no case can read the output of an earlier one.
    const fs::path out = dir / ("mix" + std::to_string(c.sfxVolume) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
      // The inner block destroys the engine before the recording is read below.
      eng::Engine engine;
      auto& audio = eng::AudioSystem::of(engine);
      ASSERT_TRUE(audio.hasDevice());
      audio.mixer().setFloat("SFXVolume", c.sfxVolume);
      auto* sfx = engine.createObject("sfx")->addComponent<eng::EffectsSource>();
      sfx->play(eng::AudioClip::load(dir / "other.wav"));  // amplitude 0.5 of full scale
      // No frames are run: mixing happens on the audio thread, and 300 ms stays within the half
      // second clip.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const int peak = peakOf(out);
    EXPECT_GE(peak, c.minPeak);
    EXPECT_LE(peak, c.maxPeak);
  }
  unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace

namespace {

TEST_F(AudioFixture, AssignedVolumeIsAppliedByTheEndOfTheFrame) {
  eng::Engine engine;
  eng::AudioSystem::of(engine);
  auto* music = engine.createObject("bg")->addComponent<eng::MusicSource>();
  music->clip = eng::AudioClip::load(dir / "long.wav");
  music->play();
  engine.frame(kStep);
  EXPECT_EQ(eng::AudioSystem::of(engine).musicVolume(), 128);
  // Writes the plain field instead of calling setVolume, so nothing reaches the mixer until the
  // next frame picks it up: 0.25 * 128 is 32.
  music->volume = 0.25f;  // as a fade routine does, frame by frame
  engine.frame(kStep);
  EXPECT_EQ(eng::AudioSystem::of(engine).musicVolume(), 32);
  // Out of range on purpose: the frame clamps it and also writes the clamped 1.0 back into the
  // field.
  music->volume = 3.0f;
  engine.frame(kStep);
  EXPECT_EQ(music->volume, 1.0f);
  EXPECT_EQ(eng::AudioSystem::of(engine).musicVolume(), 128);
}

TEST_F(AudioFixture, SourcesReadFromSceneFields) {
  fs::create_directories(dir / "res" / "Sounds");
  writeTone(dir / "res" / "Sounds" / "Menu.wav", 0.2, 300.0);
  eng::Resources::setRoot(dir / "res");
  // A registry of its own and no engine: components can be created and filled from scene data
  // without an audio system being opened.
  eng::ComponentRegistry registry;
  eng::registerAudioComponents(registry);
  const eng::TypeDescription* type = registry.find("MusicSource");
  ASSERT_TRUE(type);

  eng::LogCapture capture;
  auto made = registry.create("MusicSource");
  ASSERT_TRUE(made.component);
  // Points into the component that `made` holds, so it is valid only as long as `made` is.
  auto* music = static_cast<eng::MusicSource*>(made.typed);
  eng::FieldReader reader(registry, "scene \"Test\"");
  reader.readFields(*type, made.typed,
                    nlohmann::json::parse(R"({"clip": "Sounds/Menu", "loop": false, "volume": 0.4})"));
  EXPECT_EQ(reader.errors(), 0);
  ASSERT_TRUE(music->clip);
  EXPECT_EQ(music->clip->name(), "Menu");
  EXPECT_FALSE(music->loop);
  EXPECT_FLOAT_EQ(music->volume, 0.4f);
  // Writing gives back the full resource name the scene used, although the clip's own name is only
  // "Menu"; otherwise a saved scene could not find the sound again.
  EXPECT_EQ(registry.writeFields(*type, made.typed)["clip"], "Sounds/Menu");

  auto sfxMade = registry.create("EffectsSource");
  // A fresh reader, so its error count starts at zero.
  eng::FieldReader bad(registry, "scene \"Test\"");
  bad.readFields(*registry.find("EffectsSource"), sfxMade.typed,
                 nlohmann::json::parse(R"({"clip": "Sounds/Gone"})"));
  // A sound that cannot be found is one field error and leaves the clip empty; the log names both
  // the field and the missing resource.
  EXPECT_EQ(bad.errors(), 1);
  EXPECT_FALSE(static_cast<eng::EffectsSource*>(sfxMade.typed)->clip);
  EXPECT_TRUE(capture.contains("field \"clip\""));
  EXPECT_TRUE(capture.contains("Sounds/Gone"));
  eng::Resources::setRoot({});
}

// ---- decoding on the engine's workers ---------------------------------------

// Holds the engine's workers (two) until released, so a clip's decode waits in the queue.
// The workers share the flags, as they may still look at them after this has gone.
struct BusyWorkers {
  struct Flags {
    std::atomic<bool> open{false};
    std::atomic<int> inside{0};
  };
  std::shared_ptr<Flags> flags = std::make_shared<Flags>();
  explicit BusyWorkers(eng::Engine& engine) {
    // One job for each worker; each then spins in short sleeps until the flag opens.
    for (int i = 0; i < 2; ++i)
      engine.jobs().submit(
          [f = flags] {
            ++f->inside;
            while (!f->open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          },
          {});
    // Waits, for at least two seconds if need be, until both jobs are really running. Returning
    // earlier could leave a worker free to take the decode that is meant to stay queued.
    for (int i = 0; i < 2000 && flags->inside < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Only opens the flag and does not wait for the jobs to leave. Declare this after the engine, so
  // the workers are released before the engine is destroyed.
  ~BusyWorkers() { flags->open = true; }
};

// False when either chunk is null. Lengths are compared first, so memcmp never reads past the
// shorter buffer.
bool sameSamples(const Mix_Chunk* a, const Mix_Chunk* b) {
  return a && b && a->alen == b->alen && std::memcmp(a->abuf, b->abuf, a->alen) == 0;
}

TEST_F(AudioFixture, AWorkerDecodesTheSamplesTheMixerDecodesInline) {
  writeTone(dir / "mono22k.wav", 0.3, 500.0, 0.4, 22050, 1);  // converted to the device's format
  std::vector<fs::path> files = {dir / "long.wav", dir / "mono22k.wav"};
  if (std::system(
          ("sox -n -b 16 -r 44100 -c 2 '" + (dir / "tone.ogg").string() + "' synth 0.7 sine 300 2>/dev/null")
              .c_str()) == 0)
    files.push_back(dir / "tone.ogg");
  eng::Engine engine;
  ASSERT_TRUE(eng::AudioSystem::of(engine).hasDevice());
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    // The reference: the library's own loader decodes and converts on this thread. This chunk
    // belongs to the test and is freed at the end of the loop body.
    Mix_Chunk* inline_ = eng::mixerLibrary().LoadWAV(file.c_str());
    ASSERT_NE(inline_, nullptr) << Mix_GetError();
    // In the background: applied by a frame.
    auto background = eng::AudioClip::load(file);
    ASSERT_TRUE(background);
    EXPECT_FALSE(background->decoding()) << "loading decodes nothing";
    background->prefetch();
    EXPECT_TRUE(background->decoding());
    // Frames are needed as well as sleeps, because a worker's finished result is applied to the
    // clip by a frame.
    for (int i = 0; i < 500 && background->decoding(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      engine.frame(kStep);
    }
    EXPECT_FALSE(background->decoding());
    EXPECT_TRUE(sameSamples(background->chunk(), inline_));
    // Asked for while still queued: chunk() takes it over and gives the same.
    {
      // With both workers held, the chunk() call below can only succeed by decoding on the calling
      // thread.
      BusyWorkers busy(engine);
      auto asked = eng::AudioClip::load(file);
      asked->prefetch();
      EXPECT_TRUE(asked->decoding());
      EXPECT_TRUE(sameSamples(asked->chunk(), inline_));
      EXPECT_FALSE(asked->decoding());
    }
    // Bytes over 2 bytes a sample, 2 channels and 44100 frames a second: two seconds are 352800
    // bytes. The same divisor fits the mono 22050 Hz file, as its chunk is already converted to
    // the device's format.
    EXPECT_NEAR(background->length(), static_cast<double>(inline_->alen) / (2 * 2 * 44100), 0.01);
    eng::mixerLibrary().FreeChunk(inline_);
  }
}

TEST_F(AudioFixture, ADamagedClipLogsTheSameErrorDecodedOnAWorkerAsInline) {
  // Passes the format sniff at load; the decoders refuse the body.
  std::ofstream(dir / "broken.ogg", std::ios::binary) << "OggS" << std::string(200, '\x5a');
  std::vector<std::string> errors;
  // Inline first and worker second, which fixes what errors[0] and errors[1] hold at the end.
  for (bool worker : {false, true}) {
    eng::Engine engine;
    eng::AudioSystem::of(engine);
    // Without a queue prefetch starts nothing and the decode is left to chunk(). The queue is set
    // for the class, not for one clip, and has to be cleared after the audio system has opened;
    // the next round's audio system puts one in place again.
    if (!worker) eng::AudioClip::setDecodeQueue(nullptr);
    eng::LogCapture capture;
    auto clip = eng::AudioClip::load(dir / "broken.ogg");
    ASSERT_TRUE(clip);
    clip->prefetch();
    EXPECT_EQ(clip->decoding(), worker);
    for (int i = 0; i < 500 && clip->decoding(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      engine.frame(kStep);
    }
    EXPECT_EQ(clip->chunk(), nullptr);
    // The second call must return null without decoding and logging again, hence the count of one
    // below.
    EXPECT_EQ(clip->chunk(), nullptr);
    std::string line;
    for (const auto& l : capture.lines())
      if (l.level == eng::LogLevel::Error) line += l.text + "\n";
    EXPECT_EQ(capture.count("could not be decoded"), 1) << "logged once, worker " << worker;
    errors.push_back(line);
  }
  EXPECT_EQ(errors[0], errors[1]);
}

TEST_F(AudioFixture, MusicWaitingForItsDataCountsAsPlayingAndStartsOnceDecoded) {
  for (bool pausedWhileWaiting : {false, true}) {
    SCOPED_TRACE(pausedWhileWaiting);
    eng::Engine engine;
    auto& audio = eng::AudioSystem::of(engine);
    auto* music = engine.createObject("bg")->addComponent<eng::MusicSource>();
    // Held by pointer so that the workers can be released in the middle of the test.
    auto busy = std::make_unique<BusyWorkers>(engine);
    music->clip = eng::AudioClip::load(dir / "long.wav");
    EXPECT_FALSE(music->clip->decoding());
    music->play();  // decodes on a worker, queued behind the busy ones
    ASSERT_TRUE(music->clip->decoding());
    // A pause before any sound exists must be remembered and still apply once the data arrives.
    if (pausedWhileWaiting) music->pause();
    for (int i = 0; i < 5; ++i) engine.frame(kStep);
    // Nothing on the mixer yet, but to the game the music is on.
    EXPECT_EQ(eng::mixerLibrary().Playing(0) + eng::mixerLibrary().Playing(1), 0);
    EXPECT_TRUE(audio.musicPlaying());
    EXPECT_EQ(audio.musicPaused(), pausedWhileWaiting);
    EXPECT_EQ(music->isPlaying(), !pausedWhileWaiting);
    EXPECT_EQ(audio.musicVolume(), 128);
    busy.reset();
    for (int i = 0; i < 500 && music->clip->decoding(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      engine.frame(kStep);
    }
    // One more frame, so that music whose decode has just been applied gets its channel.
    engine.frame(kStep);
    ASSERT_NE(audio.musicRamp(), nullptr) << "a voice took the clip";
    // Music uses one of channels 0 and 1. Mix_Playing counts a paused channel as playing, so the
    // sum is 1 in both rounds.
    EXPECT_EQ(eng::mixerLibrary().Playing(0) + eng::mixerLibrary().Playing(1), 1);
    EXPECT_EQ(audio.musicPaused(), pausedWhileWaiting);
    EXPECT_EQ(music->isPlaying(), !pausedWhileWaiting);
    music->stop();
    EXPECT_FALSE(audio.musicPlaying());
  }
}

}  // namespace

namespace {

// Takes the next block from the stream and moves its position on, so two calls give consecutive
// parts. The buffer starts zeroed and keeps its full size even when the stream ends inside it.
std::vector<std::uint8_t> readBlock(eng::MusicStream& stream, int bytes) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(bytes));
  stream.read(out.data(), bytes);
  return out;
}

// A track played again takes the stream its last play gave back, from its first
// sample: a replay opens nothing (no allocation in the frame that switches music).
TEST_F(AudioFixture, AStreamGivenBackPlaysAgainFromItsFirstSample) {
  eng::Engine engine;
  auto& audio = eng::AudioSystem::of(engine);
  ASSERT_TRUE(audio.hasDevice());
  auto clip = eng::AudioClip::load(dir / "blip.wav");  // 50 ms: read to its end below
  // The caller owns a taken stream until it hands it back to the clip.
  std::unique_ptr<eng::MusicStream> first = clip->takeStream();
  ASSERT_NE(first, nullptr);
  // 4096 bytes are 1024 stereo frames, so the 50 ms clip of 8820 bytes ends inside the third
  // block.
  const std::vector<std::uint8_t> opening = readBlock(*first, 4096);
  while (!first->ended()) readBlock(*first, 4096);  // a clip that does not loop, played out
  // Kept only to compare addresses; the clip owns the stream after giveBack.
  const eng::MusicStream* kept = first.get();
  clip->giveBack(std::move(first));
  ASSERT_TRUE(clip->holdsStream());
  std::unique_ptr<eng::MusicStream> again = clip->takeStream();
  ASSERT_EQ(again.get(), kept) << "the same stream, not a newly opened one";
  EXPECT_FALSE(again->ended());
  EXPECT_EQ(readBlock(*again, 4096), opening) << "the given-back stream starts over";
  EXPECT_FALSE(clip->holdsStream());

  // Kept ahead for a track that replaces itself: two ready plays, and no more than
  // two kept however many come back.
  clip->keepStreams(3);
  // Streams made ahead are prepared in the background, and decoding() stays true until a frame has
  // applied them. `again` is still held by the test, so the clip has to supply two others.
  EXPECT_TRUE(runUntil(engine, [&] { return !clip->decoding(); }));
  std::unique_ptr<eng::MusicStream> a = clip->takeStream(), b = clip->takeStream();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_FALSE(clip->holdsStream()) << "both kept streams taken, the first one included";
  const eng::MusicStream* keptA = a.get();
  const eng::MusicStream* keptB = b.get();
  clip->giveBack(std::move(a));
  clip->giveBack(std::move(b));
  clip->giveBack(std::move(again));  // a third: dropped
  std::unique_ptr<eng::MusicStream> c = clip->takeStream(), d = clip->takeStream();
  // Either order will do: which of the kept streams comes out first is not part of the contract.
  EXPECT_TRUE((c.get() == keptA && d.get() == keptB) || (c.get() == keptB && d.get() == keptA));
  EXPECT_FALSE(clip->holdsStream());

  // Through a source: a stopped track's voice hands its stream to the clip once
  // the channel is halted, and the next play takes it.
  auto* music = engine.createObject("bg")->addComponent<eng::MusicSource>();
  music->clip = eng::AudioClip::load(dir / "long.wav");
  music->play();
  engine.frame(kStep);
  EXPECT_FALSE(music->clip->holdsStream()) << "the playing voice has it";
  music->stop();
  // Stopping only starts a fade-out, which the device thread plays in real time, so the stream
  // comes back some frames later.
  EXPECT_TRUE(runUntil(engine, [&] { return music->clip->holdsStream(); }))
      << "given back after the fade-out";
  music->play();
  engine.frame(kStep);
  EXPECT_TRUE(audio.musicPlaying());
  EXPECT_FALSE(music->clip->holdsStream()) << "taken again by the new play";
}

}  // namespace

// ---- the mixer library, opened at run time -------------------------------------------

namespace {

bool mixerLoaded() { return testing_support::libraryLoaded(eng::kMixerLibraryName); }
using testing_support::runAloneInFreshProcess;

// Needs a process in which nothing has opened the mixer yet, so the ordinary run leaves it out
// through the DISABLED_ prefix and a MixerLibrary test below starts it alone in a fresh process.
TEST_F(AudioFixture, DISABLED_MixerOpensWithTheAudioSystem) {
  ASSERT_FALSE(mixerLoaded()) << "SDL2_mixer was loaded at the process start";
  eng::Engine engine;
  EXPECT_FALSE(mixerLoaded()) << "an engine without sound has no use for it";
  auto& audio = eng::AudioSystem::of(engine);
  EXPECT_TRUE(mixerLoaded());
  EXPECT_TRUE(audio.hasDevice());
  auto* sfx = engine.createObject("sfx")->addComponent<eng::EffectsSource>();
  sfx->play(eng::AudioClip::load(dir / "blip.wav"));
  EXPECT_TRUE(sfx->isPlaying());
  EXPECT_EQ(eng::mixerLibrary().Playing(sfx->channel()), 1);
}

TEST_F(AudioFixture, DISABLED_MixerLoadedOnAHelperThreadIsTheOneTheAudioSystemUses) {
  ASSERT_FALSE(mixerLoaded());
  eng::startLoadingMixerLibrary();
  eng::startLoadingMixerLibrary();  // once only
  // Asking right after the start must give the finished table, so this call cannot return while
  // the helper thread is still loading.
  const eng::MixerLibrary& first = eng::mixerLibrary();
  ASSERT_TRUE(first.ok()) << first.problem;
  EXPECT_TRUE(mixerLoaded());
  // Every call refers to the same table, so references to it can be kept.
  EXPECT_EQ(&eng::mixerLibrary(), &first);
  eng::Engine engine;
  EXPECT_TRUE(eng::AudioSystem::of(engine).hasDevice());
}

TEST_F(AudioFixture, DISABLED_WithoutTheMixerLibraryEverythingRunsSilently) {
  // Has to come before the first use of the library, as the table is filled only once.
  eng::setMixerLibraryName("libSDL2_mixer-not-here.so.0");
  expectSilentPlay(dir.path(), "SDL2_mixer is not installed");
  EXPECT_FALSE(eng::mixerLibrary().ok());
  // The function pointers stay null when loading fails, so ok() must be checked before calling
  // through the table.
  EXPECT_EQ(eng::mixerLibrary().PlayChannel, nullptr);
  EXPECT_FALSE(mixerLoaded());
}

// The result is the exit code of the child process, where 0 means that the named test passed. Each
// test gets its own process, since a library loaded by the first would spoil the second's opening
// check.
TEST(MixerLibrary, IsNotLoadedBeforeTheAudioSystemOpens) {
  EXPECT_EQ(runAloneInFreshProcess("AudioFixture.DISABLED_MixerOpensWithTheAudioSystem"), 0);
  EXPECT_EQ(
      runAloneInFreshProcess("AudioFixture.DISABLED_MixerLoadedOnAHelperThreadIsTheOneTheAudioSystemUses"),
      0);
}

TEST(MixerLibrary, AMissingLibraryIsHandledLikeAMissingDevice) {
  EXPECT_EQ(runAloneInFreshProcess("AudioFixture.DISABLED_WithoutTheMixerLibraryEverythingRunsSilently"), 0);
}

TEST(MixerLibrary, EveryFunctionIsFound) {
  const eng::MixerLibrary& mix = eng::mixerLibrary();
  ASSERT_TRUE(mix.ok()) << mix.problem;
// PS_MIXER_FUNCTIONS applies X to each entry of the function list, so a function added there is
// checked here too. The members have different pointer types, hence the cast to one common type,
// and #function puts the library's name for it into the failure text.
#define X(member, function) EXPECT_NE(reinterpret_cast<void*>(mix.member), nullptr) << #function;
  PS_MIXER_FUNCTIONS
#undef X
}

}  // namespace
