// Every reader of a file against a hostile disk: a folder, a FIFO, a link to a
// device, an unreadable file, a failing read and an oversized file where the file
// should be. Each must answer at once with its safe value, never crash or hang.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/log.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/io/files.hpp"
#include "engine/io/prefs.hpp"
#include "engine/io/resources.hpp"
#include "engine/video/video_decoder.hpp"
#include "support/hostile_files.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace files = eng::files;
using files::ReadFailure;
using testing_support::hostileFiles;
using testing_support::runWithoutRoot;

constexpr std::uint64_t kCap = 4096;

ReadFailure expectedFailure(const std::string& hostile) {
  if (hostile == "unreadable") return ReadFailure::CannotOpen;
  if (hostile == "read error") return ReadFailure::IoError;
  if (hostile == "oversized") return ReadFailure::TooLarge;
  return ReadFailure::NotRegularFile;
}

TEST(ReadFile, RefusesEachHostileFileWithItsOwnFailureAndALineNamingTheFile) {
  eng::log::setEcho(false);
  for (const auto& hostile : hostileFiles()) {
    testing_support::TempDir dir;
    const fs::path file = dir / "thing.json";
    hostile.make(file, kCap);
    const auto check = [&] {
      const files::FileRead r = files::readFile(file, kCap);
      return r.failure == expectedFailure(hostile.name) && r.bytes.empty() &&
             r.problem.find(file.string()) != std::string::npos;
    };
    const bool held = hostile.needsUnprivileged ? runWithoutRoot(check) : check();
    EXPECT_TRUE(held) << hostile.name << ": " << files::readFile(file, kCap).problem;
  }
}

TEST(ReadFile, ReadsARegularFileUpToItsCapAndRefusesLinksWhenAsked) {
  testing_support::TempDir dir;
  const fs::path file = dir / "record.json";
  const std::string content(kCap, 'x');
  ASSERT_TRUE(files::writeAtomic(file, content));
  EXPECT_EQ(files::readFile(file, kCap).bytes, content) << "exactly the cap is allowed";
  EXPECT_EQ(files::readFile(file, kCap - 1).failure, ReadFailure::TooLarge);
  EXPECT_EQ(files::readFile(dir / "none.json", kCap).failure, ReadFailure::Missing);

  const fs::path link = dir / "link.json";
  fs::create_symlink(file, link);
  EXPECT_TRUE(files::readFile(link, kCap).ok()) << "resources may be links";
  const auto refused = files::readFile(link, kCap, files::Links::Refuse);
  EXPECT_EQ(refused.failure, ReadFailure::NotRegularFile);
  EXPECT_NE(refused.problem.find("symbolic link"), std::string::npos) << refused.problem;
}

// One reader: where it expects its file, its cap, and a read that must come back
// with the safe value.
struct Reader {
  const char* name;
  std::uint64_t cap;
  std::function<fs::path(const fs::path& dir)> place;
  std::function<bool(const fs::path& dir)> readsSafely;
};

bool videoFails(const fs::path& file) {
  eng::VideoDecoder decoder(file.string());
  for (int i = 0; i < 500 && !decoder.error(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return decoder.error().has_value() && !decoder.hasFrame();
}

const std::vector<Reader>& readers() {
  static const std::vector<Reader> table = {
      {"preferences", files::caps::kRecord, [](const fs::path& d) { return d / "prefs.json"; },
       [](const fs::path& d) {
         eng::LogCapture log;
         eng::Prefs prefs(d);
         return !prefs.hasKey("Level") && log.contains("prefs.json");
       }},
      {"scene file", files::caps::kScene, [](const fs::path& d) { return d / "scenes" / "Hostile.json"; },
       [](const fs::path& d) {
         eng::Resources::setRoot(d);
         const bool safe = !eng::Resources::json("scenes/Hostile");
         eng::Resources::setRoot({});
         return safe;
       }},
      {"settings asset", files::caps::kSettings,
       [](const fs::path& d) { return d / "Quorlin" / "Asset.json"; },
       [](const fs::path& d) {
         eng::Resources::setRoot(d);
         const bool safe = !eng::Resources::asset("Quorlin/Asset", "Asset");
         eng::Resources::setRoot({});
         return safe;
       }},
      {"image", files::caps::kImage, [](const fs::path& d) { return d / "Icon.png"; },
       [](const fs::path& d) {
         eng::Resources::setRoot(d);
         const bool safe = !eng::Resources::image("Icon");
         eng::Resources::setRoot({});
         return safe;
       }},
      {"input script", files::caps::kScript, [](const fs::path& d) { return d / "replay.json"; },
       [](const fs::path& d) {
         std::string error;
         return !eng::ScriptedInput::load(d / "replay.json", &error) &&
                error.find("replay.json") != std::string::npos;
       }},
      {"sound", files::caps::kAudio, [](const fs::path& d) { return d / "Click.wav"; },
       [](const fs::path& d) {
         eng::LogCapture log;
         return eng::AudioClip::load(d / "Click.wav") == nullptr && log.contains("Click.wav");
       }},
      {"video", files::caps::kVideo, [](const fs::path& d) { return d / "Clip.webm"; },
       [](const fs::path& d) { return videoFails(d / "Clip.webm"); }},
  };
  return table;
}

TEST(HostileFiles, EveryReaderAnswersAtOnceWithItsSafeValue) {
  eng::log::setEcho(false);
  for (const Reader& reader : readers())
    for (const auto& hostile : hostileFiles()) {
      testing_support::TempDir dir;
      const fs::path file = reader.place(dir.path());
      fs::create_directories(file.parent_path());
      hostile.make(file, reader.cap);
      // Unprivileged only where permissions are the point: the readers keep their
      // caches and logs in this process otherwise.
      const bool held = hostile.needsUnprivileged
                            ? runWithoutRoot([&] { return reader.readsSafely(dir.path()); })
                            : reader.readsSafely(dir.path());
      EXPECT_TRUE(held) << reader.name << " / " << hostile.name;
    }
}

}  // namespace
