// The real game binary, run headless: exit codes and log of the command-line
// contract (frame budget, strict mode, malformed options, input scripts, the
// resource folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/files.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

// Each run gets a fresh data folder, so no run sees another's files.
using testing_support::runBinary;

// The exit code alone would not show that the options were taken, so the log is checked at three
// points: the start line repeats scene, mode, budget and strictness, frame 60 proves the run got
// halfway, and the closing line gives the frames really run.
TEST(GameBinary, HeadlessEmptySceneRunsTheFrameBudgetAndExitsZero) {
  const auto r = runBinary({"--headless", "--frames", "120", "--scene", "Empty", "--strict", "--seed", "7"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("starting scene 'Empty' (headless, 120 frames, strict)"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("frame 60, scene 'Empty'"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ran 120 frames, last scene 'Empty', 0 errors, exit code 0"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
}

// The same missing scene is asked for twice. Both runs log it, but only `--strict` turns that
// logged error into a failing exit code.
TEST(GameBinary, UnknownSceneFallsBackAndFailsOnlyWhenStrict) {
  const auto lenient = runBinary({"--headless", "--frames", "5", "--scene", "NoSuchScene"});
  EXPECT_EQ(lenient.exitCode, 0) << lenient.output;
  EXPECT_NE(lenient.output.find("Scene 'NoSuchScene' does not exist"), std::string::npos) << lenient.output;
  // The fallback scene still gets the whole budget: all 5 frames run in 'Empty'.
  EXPECT_NE(lenient.output.find("ran 5 frames, last scene 'Empty'"), std::string::npos) << lenient.output;

  const auto strict = runBinary({"--headless", "--frames", "5", "--scene", "NoSuchScene", "--strict"});
  // Any nonzero code will do here; the exact code 2 belongs to refused options, and this run was
  // not refused at parsing.
  EXPECT_NE(strict.exitCode, 0) << strict.output;
  EXPECT_NE(strict.output.find("[error] Scene 'NoSuchScene' does not exist"), std::string::npos)
      << strict.output;
}

TEST(GameBinary, MalformedOptionsExitTwoWithAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each message is a substring of the output, so a short one such as "--size" only asks that the
  // option be named. The first two rows break the Asset.Field=value shape, one without "=value"
  // and one without the asset. The size rows lack a height (twice), have a zero width, a third
  // number and a width that is too large.
  const std::vector<Case> cases = {
      {{"--set", "OVLSettings.EnableLogs"}, "--set 'OVLSettings.EnableLogs' is malformed"},
      {{"--set", "EnableLogs=true"}, "--set 'EnableLogs=true' is malformed"},
      {{"--screenshot", "first:shot.png"}, "--screenshot 'first:shot.png' is malformed"},
      {{"--frames", "many"}, "--frames"},
      {{"--no-such-option"}, "no-such-option"},
      {{"--script", "/nonexistent/replay.json"}, "replay.json' cannot be read"},
      {{"--set", "OVLSettings.EnableLogs=maybe"},
       "--set OVLSettings field \"EnableLogs\": expected true or false"},
      {{"--set", "OVLSettings.EnableLog=true"}, "--set OVLSettings field \"EnableLog\": unknown key"},
      {{"--set", "BSLSettings.TimerValue=[1]"}, "--set BSLSettings field \"TimerValue\": expected a number"},
      {{"--set", "OVL_SplashScreen.WaitTime=soon"},
       "--set OVL_SplashScreen field \"WaitTime\": expected a number"},
      {{"--set", "NoSuchAsset.Field=1"}, "no settings asset or component type \"NoSuchAsset\""},
      // An empty path is not "no --inspect-save": without the refusal the game would start.
      {{"--inspect-save", ""}, "--inspect-save"},
      {{"--resources", "/nonexistent/resources"}, "--resources: Directory does not exist"},
      {{"--size", "1280"}, "--size"},
      {{"--size", "1280x"}, "--size"},
      {{"--size", "0x720"}, "--size"},
      {{"--size", "1280x720x2"}, "--size"},
      {{"--size", "99999x720"}, "--size"},
  };
  for (const auto& c : cases) {
    // "--no-such-option" comes without a value, so args[1] is read only when there is one.
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    auto args = c.args;
    // The short budget ends the run soon if a bad option is accepted after all. In the "--frames
    // many" row the option then appears twice, and the valid 2 that follows must not rescue the
    // malformed first value.
    args.insert(args.end(), {"--headless", "--frames", "2", "--scene", "Empty"});
    const auto r = runBinary(args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    // Every row exits with 2, so only the message tells that the run was refused for the expected
    // reason.
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("starting scene"), std::string::npos) << "refused runs start nothing\n"
                                                                  << r.output;
  }
}

TEST(GameBinary, WellFormedSetAndScriptRun) {
  testing_support::TempDir dir;
  // An ASSERT, because without the file the binary would refuse the script as unreadable and the
  // failure below would point at the wrong cause. The script mixes events placed by frame with one
  // placed by time.
  ASSERT_TRUE(eng::files::writeAtomic(dir / "replay.json", R"({"events": [
      {"frame": 2, "type": "touchDown", "x": 100, "y": 100},
      {"frame": 3, "type": "touchUp", "x": 100, "y": 100},
      {"time": 0.1, "type": "keyDown", "key": "f"}]})"));
  const auto r = runBinary({"--headless", "--frames", "10", "--scene", "Empty", "--strict", "--set",
                            "OVLSettings.EnableLogs=true", "--script", (dir / "replay.json").string(),
                            "--backend", "http://127.0.0.1:9"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("script '"), std::string::npos) << r.output;

  ASSERT_TRUE(eng::files::writeAtomic(dir / "bad.json", R"({"events": [{"frame": 2, "type": "tap"}]})"));
  // Runs without `--strict`: a malformed script is refused with 2 either way. Events are counted
  // from 0, so the only one is "event 0".
  const auto bad = runBinary({"--headless", "--frames", "10", "--script", (dir / "bad.json").string()});
  EXPECT_EQ(bad.exitCode, 2) << bad.output;
  EXPECT_NE(bad.output.find("event 0 field \"type\" has unknown value \"tap\""), std::string::npos)
      << bad.output;
}

TEST(GameBinary, ScriptValuesOutOfRangeAreRefusedBeforeAnythingRuns) {
  struct Case {
    const char* event;
    const char* message;
  };
  // The large integers are chosen to look valid if cut to 32 bits: 4294967398 - 4294967296 leaves
  // 102, and 4294967296 leaves 0. 3e38 still fits a finite float, so only a range check refuses
  // it.
  const Case cases[] = {
      {R"({"frame": 3, "type": "pointerMove", "x": 3e38, "y": 900})",
       "event 1 field \"x\" must be a number of pixels from -1000000 to 1000000"},
      {R"({"frame": 3, "type": "keyDown", "key": 4294967398})", "event 1 field \"key\" must be a key code"},
      {R"({"frame": 3, "type": "touchDown", "id": 4294967296, "x": 1, "y": 1})", "event 1 field \"id\""},
      {R"({"frame": 3, "type": "wheel", "delta": 1e9})", "event 1 field \"delta\""},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // A valid event goes first, so the bad one has index 1 and the message must report its real
    // position.
    const std::string text =
        std::string(R"({"events": [{"frame": 2, "type": "pointerDown", "x": 1, "y": 1}, )") + c.event + "]}";
    ASSERT_TRUE(eng::files::writeAtomic(dir / "replay.json", text));
    const auto r = runBinary(
        {"--headless", "--frames", "10", "--scene", "Empty", "--script", (dir / "replay.json").string()});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    // The message must directly follow the quoted path of the script, so the user learns which
    // file to mend.
    EXPECT_NE(r.output.find((dir / "replay.json").string() + "': " + c.message), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("starting scene"), std::string::npos) << r.output;
  }
}

// Reads width and height from a PNG's header; nullopt when it is not a PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(const std::filesystem::path& file) {
  const auto bytes = eng::files::readBytes(file);
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The order matters: the pointer is tested before its size, and the size before the bytes are
  // compared. 24 bytes are needed because the height's last byte is at offset 20 + 3 = 23.
  if (!bytes || bytes->size() < 24 || !std::equal(signature, signature + 8, bytes->begin()))
    return std::nullopt;
  // PNG stores its integers high byte first: 00 00 05 00 reads as 5 * 256 = 1280. Each byte is
  // widened before the shift, since a plain uint8_t would become a signed int and a high byte
  // shifted by 24 could overflow it.
  auto be32 = [&](std::size_t at) {
    return std::uint32_t((*bytes)[at]) << 24 | std::uint32_t((*bytes)[at + 1]) << 16 |
           std::uint32_t((*bytes)[at + 2]) << 8 | std::uint32_t((*bytes)[at + 3]);
  };
  // The 8 signature bytes are followed by the first chunk's 4-byte length and 4-byte type, which
  // puts the width at 16 and the height at 20.
  return std::make_pair(be32(16), be32(20));
}

TEST(GameBinary, ScreenshotsAreWrittenForTheRequestedFramesWithTheOffscreenDriver) {
  testing_support::TempDir dir;
  // No `--headless`: the frames must really be drawn, and the offscreen driver does that without a
  // display. Frame 4 is also the last of the budget, so its picture must be written before the run
  // ends.
  const auto r =
      runBinary({"--frames", "4", "--scene", "Empty", "--strict", "--screenshot",
                 "2:" + (dir / "two.png").string(), "--screenshot", "4:" + (dir / "four.png").string()},
                {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* name : {"two.png", "four.png"}) {
    SCOPED_TRACE(name);
    const auto size = pngSize(dir / name);
    ASSERT_TRUE(size) << r.output;
    EXPECT_GT(size->first, 0u);
    EXPECT_GT(size->second, 0u);
  }
}

TEST(GameBinary, WindowThatCannotOpenEndsTheRunWithCodeThree) {
  // SDL has no video driver of this name, so opening the window fails on every machine.
  const auto r = runBinary({"--frames", "3", "--scene", "Empty"}, {"SDL_VIDEODRIVER=nosuchdriver"});
  EXPECT_EQ(r.exitCode, 3) << r.output;
  EXPECT_NE(r.output.find("The game window could not open"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("ran 3 frames"), std::string::npos) << r.output;
}

// The resource folder comes from --resources, else PERFECT_SPOT_RESOURCES, else the
// folder beside the binary (the build tree's link to the checkout); the run says
// which, and a folder without the game's files starts without its scenes.
TEST(GameBinary, ResourcesComeFromTheOptionThenTheEnvironmentThenBesideTheBinary) {
  // Stands for a resource folder that exists but holds none of the game's files.
  testing_support::TempDir empty;
  const std::string checkout = std::filesystem::path(PS_SOURCE_DIR) / "resources";
  const std::string beside = std::filesystem::path(PS_BINARY_PATH).parent_path() / "resources";
  // Ends at the "=", so a row can append a folder. The first row appends nothing, which overrides
  // a value inherited from the shell and must count as no choice.
  const std::string env = std::string("PERFECT_SPOT_RESOURCES=");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    std::string used;
    bool finds;  // the splash scene is there
  };
  // The last two rows mirror each other: the option wins when it names the good folder and also
  // when it names the empty one, with no falling back to the environment's good folder.
  const std::vector<Case> cases = {
      {"beside the binary", {}, {env}, beside, true},
      {"the environment", {}, {env + checkout}, checkout, true},
      {"the option over the environment",
       {"--resources", checkout},
       {env + empty.path().string()},
       checkout,
       true},
      {"an empty folder",
       {"--resources", empty.path().string()},
       {env + checkout},
       empty.path().string(),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto args = c.args;
    // No `--scene` here: the default first scene shows whether the folder's files were found.
    args.insert(args.end(), {"--headless", "--frames", "5", "--strict"});
    const auto r = runBinary(args, c.environment);
    EXPECT_NE(r.output.find("resources from '" + c.used + "'"), std::string::npos) << r.output;
    // Holds for the empty folder too, even under `--strict`: a missing default scene is no error,
    // unlike a missing scene named with `--scene`.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Without the scene files the default first scene is missing: the empty one runs.
    EXPECT_NE(r.output.find(c.finds ? "last scene 'SplashScreen'" : "last scene 'Empty'"), std::string::npos)
        << r.output;
  }
}

// The window and a headless run get the same screen: the settings' orientation
// (landscape 1280x720, portrait 720x1280) unless --size names one, so a script's
// taps land on the same buttons either way.
TEST(GameBinary, TheWindowAndAHeadlessRunOpenTheSameSizeFromTheOrientationOrSize) {
  struct Case {
    std::vector<std::string> args;
    const char* size;
  };
  // The last row checks two things: a capital X is accepted and logged as a small one, and
  // `--size` wins over a contradicting orientation.
  const std::vector<Case> cases = {
      {{}, "1280x720"},
      {{"--set", "OVLSettings.ProjectOrientation=Portrait"}, "720x1280"},
      {{"--size", "1024x768"}, "1024x768"},
      {{"--size", "720X1560", "--set", "OVLSettings.ProjectOrientation=Landscape"}, "720x1560"},
  };
  for (const Case& c : cases) {
    for (bool headless : {true, false}) {
      std::vector<std::string> args = {"--frames", "3", "--scene", "Empty", "--strict"};
      if (headless) args.push_back("--headless");
      args.insert(args.end(), c.args.begin(), c.args.end());
      // The window run uses the offscreen driver, so it passes through the window code without
      // needing a display.
      const auto r = runBinary(args, headless ? std::vector<std::string>{}
                                              : std::vector<std::string>{"SDL_VIDEODRIVER=offscreen"});
      const std::string line = std::string("Display: ") + c.size + (headless ? " headless" : " window");
      EXPECT_EQ(r.exitCode, 0) << r.output;
      EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    }
  }
}

TEST(GameBinary, HelpListsEveryOption) {
  const auto r = runBinary({"--help"});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Add a new option here as well, so that the help text cannot lose it unnoticed.
  for (const char* option :
       {"--headless", "--frames", "--script", "--screenshot", "--data-dir", "--scene", "--set", "--seed",
        "--backend", "--probe", "--region", "--strict", "--resources", "--size", "--fps", "--fixed-step"})
    EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

}  // namespace
