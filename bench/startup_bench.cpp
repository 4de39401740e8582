// Start-up: from process start to the first rendered main-menu frame, the splash
// wait set to 0 through --set, headless and through the offscreen GL driver.
// Each sample is a fresh process (this executable again, running the game as the
// binary does) with a fresh data folder; the parent takes the time just before
// spawning it and the child prints the time once the frame with the main menu has
// been drawn and presented. Prints startup_ms_headless and startup_ms_offscreen.
// startup_ms_window is the start of a window (offscreen driver) to its first
// presented splash frame that shows the brand logo (the time is taken right after
// the swap of that frame), on a data folder an earlier start has warmed (program
// cache, save file), as a player's every start after the first.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app_run.hpp"
#include "engine/app/display_sdl.hpp"
#include "engine/app/launch_options.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/raw_image.hpp"
#include "game_run.hpp"

namespace {

constexpr int kSamples = 15;
constexpr const char* kChildFlag = "--child";

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool menuShown(const eng::Engine& engine) {
  auto* ui = Quorlin::Ovalon::OVL_InterfaceController::Instance();
  return engine.activeSceneName() == "GamePlay" && ui && ui->MainMenu && ui->MainMenu->activeInHierarchy();
}

// The splash frame a player sees: the splash scene with its brand logo's picture in.
bool splashLogoShown(const eng::Engine& engine) {
  if (engine.activeSceneName() != "SplashScreen") return false;
  const eng::SceneObject* logo = engine.findObject("BrandLogo");
  const auto* image = logo ? logo->getComponent<eng::RawImage>() : nullptr;
  return image && image->enabled() && image->texture != nullptr;
}

// The window, with the time of the first swap after `drawn` was set: that frame is
// on the screen from then on.
class TimedDisplay : public eng::Display {
 public:
  TimedDisplay(std::unique_ptr<eng::Display> inner, const bool& drawn, std::int64_t& presentedNs)
      : inner_(std::move(inner)), drawn_(drawn), presentedNs_(presentedNs) {}
  std::vector<eng::InputEvent> pollEvents() override { return inner_->pollEvents(); }
  void beginFrame() override { inner_->beginFrame(); }
  void endFrame() override {
    inner_->endFrame();
    if (drawn_ && presentedNs_ == 0) presentedNs_ = nowNs();
  }
  bool shouldQuit() const override { return inner_->shouldQuit(); }
  bool screenshot(std::int64_t frame, const std::filesystem::path& path) override {
    return inner_->screenshot(frame, path);
  }
  glm::ivec2 size() const override { return inner_->size(); }
  bool pacedBySync() const override { return inner_->pacedBySync(); }
  void setUncapped(bool on) override { inner_->setUncapped(on); }
  bool applicationPaused() const override { return inner_->applicationPaused(); }

 private:
  std::unique_ptr<eng::Display> inner_;
  const bool& drawn_;
  std::int64_t& presentedNs_;
};

// The game as the binary runs it; quits at the frame after the first one that
// drew the main menu (by then that frame has been presented), or with `splash`
// the first one that drew the splash screen with its logo.
int child(bool headless, bool splash, const std::string& dataDir) {
  eng::LaunchOptions o;
  o.headless = headless;
  o.dataDir = dataDir;
  o.sets = {"OVL_SplashScreen.WaitTime=0"};
  o.frames = 10000;  // a safety net: a run that never shows the menu ends
  bool drawn = false;
  std::int64_t presentedNs = 0;
  eng::setWindowFactory([&drawn, &presentedNs]() -> std::unique_ptr<eng::Display> {
    auto window = eng::sdlDisplayFactory()();
    if (!window) return nullptr;
    return std::make_unique<TimedDisplay>(std::move(window), drawn, presentedNs);
  });
  const int code = eng::runApp(o, [&drawn, &presentedNs, splash](eng::Engine& engine) {
    registerGameScenes(engine);
    // Hooked before the renderer is installed, so this runs just before it draws.
    engine.hook(eng::FramePhase::Render, [&engine, &drawn, splash] {
      drawn = drawn || (splash ? splashLogoShown(engine) : menuShown(engine));
    });
    engine.hook(eng::FramePhase::BeginFrame, [&engine, &drawn, &presentedNs, splash] {
      if (!drawn || engine.quitRequested()) return;
      // The splash figure is the swap itself; the menu's keeps its old reading.
      const std::int64_t at = splash && presentedNs != 0 ? presentedNs : nowNs();
      std::printf("menu_frame_ns=%lld frame=%lld\n", static_cast<long long>(at),
                  static_cast<long long>(engine.time().frameCount));
      std::fflush(stdout);
      engine.requestQuit(0);
    });
  });
  return code;
}

// Median start-up in ms over kSamples fresh processes; negative when a run failed.
// `warm`: one uncounted start first, and the data folder kept between starts.
double measure(const char* mode, const std::vector<std::string>& env, std::int64_t& frames,
               bool warm = false) {
  std::vector<double> ms;
  const std::string data = std::string(PS_SOURCE_DIR) + "/build/bench-data/startup";
  std::filesystem::remove_all(data);
  if (warm) bench_support::runSelf({kChildFlag, mode, data}, env);
  for (int i = 0; i < kSamples; ++i) {
    if (!warm) std::filesystem::remove_all(data);  // a first start: no save file yet
    const std::int64_t start = nowNs();
    const auto r = bench_support::runSelf({kChildFlag, mode, data}, env);
    const auto at = bench_support::field(r.output, "menu_frame_ns");
    if (r.exitCode != 0 || !at) {
      std::fprintf(stderr, "startup: the %s run failed (exit %d):\n%s\n", mode, r.exitCode, r.output.c_str());
      return -1.0;
    }
    frames = std::stoll(bench_support::field(r.output, "frame").value_or("0"));
    ms.push_back(static_cast<double>(std::stoll(*at) - start) / 1e6);
  }
  std::filesystem::remove_all(data);
  const double median = bench_support::percentile(ms, 50);
  std::printf("startup %s: median %.1f ms, min %.1f ms, max %.1f ms over %d processes; shown in frame %lld\n",
              mode, median, ms.front(), ms.back(), kSamples, static_cast<long long>(frames));
  return median;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) {
    eng::log::setEcho(false);  // stdout carries the result line only
    return child(std::strcmp(argv[2], "headless") == 0, std::strcmp(argv[2], "window") == 0, argv[3]);
  }
  std::int64_t frames = 0;
  const double headless = measure("headless", {}, frames);
  const double offscreen =
      measure("offscreen", {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, frames);
  const double window =
      measure("window", {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, frames, /*warm=*/true);
  if (headless < 0 || offscreen < 0 || window < 0) return 1;
  std::printf("startup_ms_headless=%.1f\n", headless);
  std::printf("startup_ms_offscreen=%.1f\n", offscreen);
  std::printf("startup_ms_window=%.1f\n", window);
  return 0;
}
