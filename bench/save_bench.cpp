// Latency of SaveProgress() with ten characters unlocked: median and worst call
// of the whole write-through save (two serialisations, one SHA-256, the atomic
// write with its fsyncs), and the in-memory part alone to show where time goes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/data_folder.hpp"
#include "game/kit/progress/ovl_save_system.hpp"
#include "game/kit/progress/save_data.hpp"

namespace {

using Quorlin::Ovalon::OVL_SaveSystem;
using Quorlin::Ovalon::PlayerData;
using Quorlin::Ovalon::SaveData;
namespace fs = std::filesystem;

constexpr int kCharacters = 10;

// A played-in record: ten characters unlocked, some currency and level progress.
void installRecord() {
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData& d = *SaveData::Instance;
  d.Level = 3;
  d.LevelDisplay = 14;
  d.Coins = 12345;
  d.Gems = 67;
  d.PlayersData.assign(kCharacters, PlayerData(true));
}

// The data folder sits on the same disk as the build (not a RAM disk), so the
// fsyncs of the atomic write cost what they cost on a real file system.
fs::path dataFolder(const char* name) {
  const fs::path p = fs::path(PS_SOURCE_DIR) / "build" / "bench-data" / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void reportLatencies(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_ms"] = us[us.size() / 2] / 1000.0;
  state.counters["p99_ms"] = us[std::min(us.size() - 1, us.size() * 99 / 100)] / 1000.0;
  state.counters["max_ms"] = us.back() / 1000.0;
}

void BM_SaveProgress(benchmark::State& state) {
  eng::log::setEcho(false);
  const fs::path folder = dataFolder("save");
  eng::DataFolder::setOverride(folder);
  installRecord();
  std::vector<double> us;
  bool ok = true;
  for (auto _ : state) {
    ++SaveData::Instance->Coins;  // every save writes a changed record, as in play
    const auto start = std::chrono::steady_clock::now();
    ok = OVL_SaveSystem::SaveProgress() && ok;
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  if (!ok) state.SkipWithError("a save failed (see the log)");
  reportLatencies(state, us);
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder / OVL_SaveSystem::kSaveFileName));
  SaveData::Instance.reset();
  eng::DataFolder::setOverride({});
  fs::remove_all(folder);
}

// What SaveProgress does before the file write: digest copy, two serialisations
// and the SHA-256 (the write is the rest).
void BM_SaveDigestAndText(benchmark::State& state) {
  installRecord();
  std::vector<double> us;
  for (auto _ : state) {
    ++SaveData::Instance->Coins;
    const auto start = std::chrono::steady_clock::now();
    SaveData::Instance->hashOfSaveData = OVL_SaveSystem::HashGenerator(OVL_SaveSystem::SaveObjectJSON());
    std::string text = OVL_SaveSystem::Serialize(*SaveData::Instance);
    benchmark::DoNotOptimize(text);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  reportLatencies(state, us);
  SaveData::Instance.reset();
}

}  // namespace

BENCHMARK(BM_SaveProgress)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveDigestAndText)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
