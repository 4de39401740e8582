// The bench scene: the result line of the real binary (headless and through the
// offscreen GL driver), its frame statistics, and the scene it drives in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/app/runner.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/physics/collider_kinds.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/text.hpp"
#include "game/bench/bench_meter.hpp"
#include "game/bench/bench_scene.hpp"
#include "game/bench/frame_figures.hpp"
#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

namespace {

struct ParsedLine {
  bench::FrameFigures figures;
  int drawCalls = -1;
};

// The fields of a result line; nullopt unless the line is exactly what the scene
// prints for them (same order, three decimals, nothing around it).
std::optional<ParsedLine> parseLine(const std::string& line) {
  ParsedLine p;
  auto& f = p.figures;
  if (std::sscanf(line.c_str(), "bench frames=%d mean_ms=%lf median_ms=%lf p99_ms=%lf draw_calls=%d",
                  &f.frames, &f.meanMs, &f.medianMs, &f.p99Ms, &p.drawCalls) != 5)
    return std::nullopt;
  if (bench::benchLine(f, p.drawCalls) != line) return std::nullopt;
  return p;
}

// ---- frame statistics ----------------------------------------------------------

TEST(BenchFrameFigures, MeanMedianAndNearestRankP99) {
  std::vector<double> ramp(900);
  std::iota(ramp.begin(), ramp.end(), 1.0);
  std::shuffle(ramp.begin(), ramp.end(), std::mt19937(3));
  std::vector<double> oneSlow(100, 10.0), twoSlow(100, 10.0);
  oneSlow[40] = 50.0;
  twoSlow[10] = twoSlow[70] = 50.0;
  struct Case {
    const char* name;
    std::vector<double> ms;
    int frames;
    double mean, median, p99;
  };
  const std::vector<Case> cases = {
      {"none", {}, 0, 0, 0, 0},
      {"one", {5}, 1, 5, 5, 5},
      {"odd, unsorted", {3, 1, 2}, 3, 2, 2, 3},
      {"even: median between the middle two", {4, 1, 3, 2}, 4, 2.5, 2.5, 4},
      // 99 of 100 frames at 10 ms: the single slow one is the 1% above p99.
      {"one slow frame in a hundred", oneSlow, 100, 10.4, 10, 10},
      {"two slow frames in a hundred", twoSlow, 100, 10.8, 10, 50},
      {"900 frames of 1..900 ms", ramp, 900, 450.5, 450.5, 891},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bench::FrameFigures f = bench::summarizeFrames(c.ms);
    EXPECT_EQ(f.frames, c.frames);
    EXPECT_DOUBLE_EQ(f.meanMs, c.mean);
    EXPECT_DOUBLE_EQ(f.medianMs, c.median);
    EXPECT_DOUBLE_EQ(f.p99Ms, c.p99);
  }
}

TEST(BenchFrameFigures, LineKeepsItsFieldOrderAndRoundsToThreeDecimals) {
  const std::string line = bench::benchLine({900, 1.23456, 1.2, 9.99999}, 99);
  EXPECT_EQ(line, "bench frames=900 mean_ms=1.235 median_ms=1.200 p99_ms=10.000 draw_calls=99");
  const auto parsed = parseLine(line);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->figures.frames, 900);
  EXPECT_EQ(parsed->drawCalls, 99);
  EXPECT_FALSE(parseLine(line + " "));
  EXPECT_FALSE(parseLine("bench frames=900 mean_ms=1.2 median_ms=1.200 p99_ms=10.000 draw_calls=99"));
}

TEST(BenchFrameFigures, AScaledRunAddsItsObjectCount) {
  const std::string line = bench::benchLine({900, 1.0, 1.0, 2.0}, 12, 4800);
  EXPECT_EQ(line, "bench frames=900 mean_ms=1.000 median_ms=1.000 p99_ms=2.000 draw_calls=12 count=4800");
}

TEST(BenchGrid, ObjectsSitWhereTheScaledLayoutPutsThem) {
  struct Case {
    int index, count;
    float x, z;
  };
  // 48: 8 x 6, the canonical grid; 480: 26 columns, 19 rows; 4,800: 80 x 60;
  // one object: the 8 columns stay, one row at z = 0.
  const Case cases[] = {
      {0, 48, -7, -6},      {7, 48, 7, -6},       {8, 48, -7, -4},    {47, 48, 7, 4},
      {0, 480, -25, -18},   {479, 480, -3, 18},   {25, 480, 25, -18}, {0, 4800, -79, -60},
      {4799, 4800, 79, 58}, {80, 4800, -79, -58}, {1, 1, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.count));
    const bench::GridPlace p = bench::gridPlace(c.index, c.count);
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.z, c.z);
  }
}

TEST(BenchScaledScene, BuildsEveryObjectWithItsColliderAndReportsTheCount) {
  eng::log::setEcho(false);
  struct Restore {
    ~Restore() { bench::benchCountOverride.reset(); }
  } restore;
  bench::benchCountOverride = 480;
  eng::Engine engine;
  bench::registerBenchScene(engine);
  ASSERT_TRUE(engine.loadSceneNow(bench::kBenchScene));
  auto* meter = engine.findFirst<bench::BenchMeter>();
  ASSERT_NE(meter, nullptr);
  std::vector<std::string> reports;
  meter->report = [&](const std::string& line) { reports.push_back(line); };
  meter->warmupFrames = 1;
  meter->timedFrames = 2;
  for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60.0);
  EXPECT_EQ(eng::PhysicsWorld::of(engine).colliderCount(), 480u);
  // The last object, at (-3, 18), is found where the layout puts it.
  const auto hit = eng::PhysicsWorld::of(engine).raycast(eng::Ray{{-3, 10, 18}, {0, -1, 0}});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object()->name, "Capsule 479");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(" count=480"), std::string::npos) << reports[0];
  EXPECT_EQ(reports[0].rfind(" count=480"), reports[0].size() - std::string(" count=480").size());
}

// ---- the scene in-process --------------------------------------------------------

struct BenchSceneFixture : ::testing::Test {
  void SetUp() override {
    eng::log::setEcho(false);
    bench::registerBenchScene(engine);
    engine.registerScene("Empty", [](eng::Engine&, eng::Scene&) { return true; });
    ASSERT_TRUE(engine.loadSceneNow(bench::kBenchScene));
    meter = engine.findFirst<bench::BenchMeter>();
    ASSERT_NE(meter, nullptr);
    meter->report = [this](const std::string& line) { reports.push_back(line); };
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.frame(1.0 / 60.0);
  }

  eng::Engine engine;
  bench::BenchMeter* meter = nullptr;
  std::vector<std::string> reports;
};

TEST_F(BenchSceneFixture, ReportsOnceAfterTheWarmupAndTimedFramesThenQuits) {
  meter->warmupFrames = 3;
  meter->timedFrames = 4;
  // The first timed frame time ends at frame 4, so the fourth one ends at frame 7.
  step(6);
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(engine.quitRequested());
  step();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(engine.quitRequested());
  const auto parsed = parseLine(reports[0]);
  ASSERT_TRUE(parsed) << reports[0];
  EXPECT_EQ(parsed->figures.frames, 4);
  EXPECT_EQ(parsed->drawCalls, 0) << "no GL renderer in-process";
  step(3);
  EXPECT_EQ(reports.size(), 1u) << "one line per run";
}

TEST_F(BenchSceneFixture, GridOfCollidersWhereTheLayoutPutsThem) {
  step();
  auto& world = eng::PhysicsWorld::of(engine);
  EXPECT_EQ(world.colliderCount(), 48u);
  struct Case {
    float x, z;
    const char* hit;  // null: the ray falls between the objects
  };
  const Case cases[] = {
      {-7, -6, "Cube 0"}, {-5, -6, "Sphere 1"},  {-3, -6, "Cylinder 2"}, {7, -6, "Capsule 7"},
      {-7, -4, "Cube 8"}, {3, -4, "Sphere 13"},  {7, 4, "Capsule 47"},   {-1, 4, "Capsule 43"},
      {0, -5, nullptr},   {-7.45f, -6, nullptr}, {-7, 6, nullptr},       {9, -6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
    const auto hit = world.raycast(eng::Ray{{c.x, 10.0f, c.z}, {0, -1, 0}});
    if (!c.hit) {
      EXPECT_FALSE(hit) << hit->object()->name;
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object()->name, c.hit);
    // Centred at y = 1, scaled to 0.6: the top of every box is 0.3 above it.
    EXPECT_NEAR(hit->point.y, 1.3f, 1e-3f);
  }
}

TEST_F(BenchSceneFixture, CentreRayOverAFullOrbitLabelsWhatItHits) {
  auto* label = meter->label.get();
  ASSERT_NE(label, nullptr);
  std::set<std::string> hits;
  int misses = 0;
  std::set<std::string> labels;  // one for each object the ray can hit
  for (auto* box : engine.findAll<eng::BoxCollider>())
    labels.insert(bench::BenchMeter::labelFor(&box->object().name));
  ASSERT_EQ(labels.size(), 48u);
  for (int i = 0; i < 720; ++i) {  // 0.5 degrees a frame: one turn
    step();
    if (label->text == bench::BenchMeter::labelFor(nullptr)) {
      ++misses;
      continue;
    }
    ASSERT_EQ(labels.count(label->text), 1u) << label->text;
    hits.insert(label->text);
  }
  // Looking down at the middle of the grid, the ray passes over several objects
  // in a turn and between them at other times.
  EXPECT_GE(hits.size(), 4u);
  EXPECT_GT(misses, 0);
  EXPECT_NEAR(meter->yaw, 360.0f, 1e-3f);
}

// A display that records what the runner asks of it.
struct RecordingDisplay : eng::NullDisplay {
  explicit RecordingDisplay(std::vector<bool>& calls) : calls_(calls) {}
  void setUncapped(bool on) override { calls_.push_back(on); }
  std::vector<bool>& calls_;
};

TEST_F(BenchSceneFixture, AsksTheWindowForUncappedFramesAndGivesThemBack) {
  std::vector<bool> calls;
  eng::RunnerOptions options;
  options.headless = false;
  eng::Runner runner(engine, options);
  runner.setDisplay(std::make_unique<RecordingDisplay>(calls));
  ASSERT_TRUE(runner.step());
  EXPECT_EQ(calls, std::vector<bool>({true}));
  ASSERT_TRUE(runner.step());
  EXPECT_EQ(calls, std::vector<bool>({true})) << "asked once, not every frame";
  engine.loadScene("Empty");
  ASSERT_TRUE(runner.step());  // the scene is replaced at the end of this frame
  ASSERT_TRUE(runner.step());
  EXPECT_EQ(calls, std::vector<bool>({true, false}));
  EXPECT_FALSE(engine.time().uncapped);
}

// ---- the real binary ---------------------------------------------------------------

TEST(BenchBinary, PrintsOneResultLineHeadlessAndThroughTheOffscreenDriver) {
  testing_support::TempDir dir;
  const std::string shot = (dir / "frame61.png").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    bool drawn;
  };
  const Case cases[] = {
      {"headless", {"--headless"}, {"SDL_AUDIODRIVER=dummy"}, false},
      {"offscreen",
       {"--screenshot", "61:" + shot},
       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto args = c.args;
    args.insert(args.end(), {"--scene", bench::kBenchScene, "--strict"});
    const auto r = testing_support::runBinary(args, c.environment);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // No --frames: the scene ends the run itself, after warm-up and timed frames.
    EXPECT_NE(r.output.find("ran 960 frames, last scene 'Bench', 0 errors"), std::string::npos) << r.output;

    const auto resultLines = testing_support::linesStartingWith(r.output, "bench");
    ASSERT_EQ(resultLines.size(), 1u) << r.output;
    const auto parsed = parseLine(resultLines[0]);
    ASSERT_TRUE(parsed) << resultLines[0];
    EXPECT_EQ(parsed->figures.frames, 900);
    const double mean = parsed->figures.meanMs, median = parsed->figures.medianMs,
                 p99 = parsed->figures.p99Ms;
    EXPECT_GT(mean, 0.0);
    EXPECT_GT(median, 0.0);
    EXPECT_LE(median, p99);
    const int drawCalls = parsed->drawCalls;
    if (!c.drawn) {
      EXPECT_EQ(drawCalls, 0);
      continue;
    }
    // Drawn by mesh, not by object: the four shapes and the floor are one draw in
    // the camera pass (runs of one look joined across meshes) and one in the
    // shadow pass, with the UI text on top; without joining at most one
    // instanced draw a shape and the floor in each pass. Never one for each of
    // the 48 objects. The shadow pass draws only in the frames whose map changed
    // (the orbit keeps it most frames), so at least the camera pass and the UI.
    EXPECT_GE(drawCalls, 2);
    EXPECT_LE(drawCalls, 2 * 5 + 2);

    // Full resolution, and the sky above the floor's far edge in the top corner.
    const auto bytes = eng::files::readBytes(shot);
    ASSERT_TRUE(bytes) << r.output;
    const auto image = eng::Texture::fromImageBytes(*bytes, shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 1280);
    EXPECT_EQ(image->height(), 720);
    const auto& px = image->pendingPixels();
    ASSERT_GE(px.size(), 4u);
    EXPECT_NEAR(px[0], 135, 3);
    EXPECT_NEAR(px[1], 207, 3);
    EXPECT_NEAR(px[2], 235, 3);
    // Looking down, the bottom edge shows the floor, not more sky.
    const std::size_t bottom = (719u * 1280u + 640u) * 4u;
    ASSERT_GT(px.size(), bottom + 2);
    const bool sky = std::abs(px[bottom] - 135) < 20 && std::abs(px[bottom + 1] - 207) < 20 &&
                     std::abs(px[bottom + 2] - 235) < 20;
    EXPECT_FALSE(sky) << int(px[bottom]) << "," << int(px[bottom + 1]) << "," << int(px[bottom + 2]);
  }
}

}  // namespace
