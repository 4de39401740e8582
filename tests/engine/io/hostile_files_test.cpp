// Every reader of a file against a hostile disk: a folder, a FIFO, a link to a
// device, an unreadable file, a failing read and an oversized file where the file
// should be. Each must answer at once with its safe value, never crash or hang.
// The appending writer meets the same table and must change nothing through it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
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

// Used both to build the hostile file and as the limit given to the call under test, so the
// oversized file is one byte too large for exactly that call. A small value keeps these files
// cheap.
constexpr std::uint64_t kCap = 4096;

// A name that is not listed falls through to NotRegularFile. A new kind of hostile file that
// should fail in another way needs its own line here.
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
    // The whole verdict is folded into one bool, because that is what runWithoutRoot hands back.
    // It includes that no bytes are returned with a failure, so a caller cannot mistake a partial
    // read for content.
    const auto check = [&] {
      const files::FileRead r = files::readFile(file, kCap);
      return r.failure == expectedFailure(hostile.name) && r.bytes.empty() &&
             r.problem.find(file.string()) != std::string::npos;
    };
    // Root may open files whatever their permission bits say, so the unreadable file would be read
    // without trouble in a run as root. Only the cases that need it drop the privilege.
    const bool held = hostile.needsUnprivileged ? runWithoutRoot(check) : check();
    EXPECT_TRUE(held) << hostile.name << ": " << files::readFile(file, kCap).problem;
  }
}

// "read error" has no line of its own here: readFile reports it as IoError, while an append is
// expected to refuse the same file as not regular, before any data moves.
files::AppendFailure expectedAppendFailure(const std::string& hostile) {
  if (hostile == "unreadable") return files::AppendFailure::CannotOpen;
  if (hostile == "oversized") return files::AppendFailure::TooLarge;
  return files::AppendFailure::NotRegularFile;
}

TEST(AppendFile, RefusesEachHostileFileAndWritesNothingThroughIt) {
  for (const auto& hostile : hostileFiles()) {
    testing_support::TempDir dir;
    const fs::path file = dir / "events.jsonl";
    hostile.make(file, kCap);
    const auto check = [&] {
      // The kind and size of the file have to be checked before writing. A FIFO or a device would
      // take the line without an error, and the caller would believe it was stored.
      const files::FileAppend a = files::appendFile(file, "{\"event\":1}\n", kCap);
      return a.failure == expectedAppendFailure(hostile.name) &&
             a.problem.find(file.string()) != std::string::npos;
    };
    const bool held = hostile.needsUnprivileged ? runWithoutRoot(check) : check();
    EXPECT_TRUE(held) << hostile.name << ": " << files::appendFile(file, "x", kCap).problem;
  }
  testing_support::TempDir dir;
  const fs::path oversized = dir / "events.jsonl";
  // Picks the one entry by its name to get a file of kCap + 1 bytes in a folder that outlives the
  // loop. The refusal reports that size, and the file must still have it afterwards.
  for (const auto& hostile : hostileFiles())
    if (std::string(hostile.name) == "oversized") hostile.make(oversized, kCap);
  EXPECT_EQ(files::appendFile(oversized, "x", kCap).size, kCap + 1) << "the refusal says how large it is";
  EXPECT_EQ(fs::file_size(oversized), kCap + 1);
}

TEST(AppendFile, ExtendsOnlyItsOwnRegularFileUpToTheCap) {
  testing_support::TempDir dir;
  const fs::path file = dir / "logs" / "events.jsonl";
  // The size in the result is the one before the append: 0 for the new file, then 4 after "one\n".
  // With a cap of 10, "three\n" would make 8 + 6 = 14 and is refused as a whole, while "xy" makes
  // exactly 10 and fits.
  const files::FileAppend first = files::appendFile(file, "one\n", 10);
  ASSERT_TRUE(first.ok()) << first.problem;
  EXPECT_EQ(first.size, 0u) << "created, with its folder";
  const files::FileAppend second = files::appendFile(file, "two\n", 10);
  EXPECT_TRUE(second.ok());
  EXPECT_EQ(second.size, 4u);
  EXPECT_EQ(files::appendFile(file, "three\n", 10).failure, files::AppendFailure::TooLarge);
  EXPECT_EQ(files::readText(file), "one\ntwo\n") << "a refused append writes nothing";
  EXPECT_TRUE(files::appendFile(file, "xy", 10).ok()) << "exactly the cap is allowed";

  // Another file reached through a link or a second name stays as it was.
  const fs::path save = dir / "SavedGame.json";
  ASSERT_TRUE(files::writeAtomic(save, std::string_view("{\"Level\": 3}")));
  const fs::path symlink = dir / "by-link.jsonl", hardlink = dir / "by-name.jsonl";
  fs::create_symlink(save, symlink);
  // A hard link is itself a regular file, so looking at the file type cannot reveal it. The
  // refusal has to come from the number of names the file has, and the message says so, because
  // the file looks ordinary in a listing.
  fs::create_hard_link(save, hardlink);
  EXPECT_EQ(files::appendFile(symlink, "x\n", kCap).failure, files::AppendFailure::NotRegularFile);
  const files::FileAppend named = files::appendFile(hardlink, "x\n", kCap);
  EXPECT_EQ(named.failure, files::AppendFailure::NotRegularFile);
  EXPECT_NE(named.problem.find("hard links"), std::string::npos) << named.problem;
  // Checked through the original name, as that is the file both links lead to.
  EXPECT_EQ(files::readText(save), "{\"Level\": 3}");
}

TEST(AppendFile, AWriteThatFailsPartWayIsCutBack) {
  testing_support::TempDir dir;
  const fs::path file = dir / "events.jsonl";
  ASSERT_TRUE(files::appendFile(file, "kept\n", kCap).ok());
  // A child whose file-size limit lets only part of the line through (a full disk
  // does the same): the write fails after a few bytes.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it neither goes on with the test run nor flushes output
  // buffers copied from the parent. Its exit code is the result: 0 for the expected failure, 1 for
  // another outcome and 3 if the limit could not be set.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The file already holds the 5 bytes of "kept\n", so a limit of 8 lets 3 more bytes in before
    // the write fails. SIGXFSZ is ignored above because its default action would kill the child
    // before appendFile could see the error and clean up.
    const rlimit limit{8, 8};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    const files::FileAppend a = files::appendFile(file, "a line far longer than the limit\n", kCap);
    ::_exit(a.failure == files::AppendFailure::IoError && a.size == 5 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code, so this is checked before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent reads the file itself: the 3 bytes that got through must be gone, or the next line
  // would be glued to a fragment.
  EXPECT_EQ(files::readText(file), "kept\n");
}

TEST(ReadFile, KeepsNoSpareCapacityAndReadsOnPastTheSizeItWasToldAt) {
  testing_support::TempDir dir;
  // Sounds and other files are kept as read: their strings are their size, not twice it.
  for (std::size_t size : {100u, 70000u, 300000u}) {
    SCOPED_TRACE(size);
    const fs::path file = dir / "clip.bin";
    ASSERT_TRUE(files::writeAtomic(file, std::string(size, 'a')));
    const auto read = files::readFile(file, 1 << 20);
    ASSERT_TRUE(read.ok()) << read.problem;
    EXPECT_EQ(read.bytes, std::string(size, 'a'));
    // The slack allowed is a sixteenth of the size plus 16 bytes: 122 for 100 bytes and 318766 for
    // 300000. A buffer that grows by doubling could end well above that.
    EXPECT_LT(read.bytes.capacity(), size + size / 16 + 16);
  }
  // A file longer than its size said (procfs gives 0) is read to its end, under the cap.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  // Also protects the last check of this test: with an empty text, size() - 1 would wrap round to
  // a huge cap and nothing would be too large.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(files::readFile("/proc/self/cmdline", 1 << 20).bytes, expected);
  // The reported size of 0 passes any check made beforehand, so the cap also has to be enforced
  // while bytes are coming in. One byte less than the content is enough to show it.
  EXPECT_EQ(files::readFile("/proc/self/cmdline", expected.size() - 1).failure, ReadFailure::TooLarge);
}

TEST(ReadFile, ReadsARegularFileUpToItsCapAndRefusesLinksWhenAsked) {
  testing_support::TempDir dir;
  const fs::path file = dir / "record.json";
  const std::string content(kCap, 'x');
  ASSERT_TRUE(files::writeAtomic(file, content));
  EXPECT_EQ(files::readFile(file, kCap).bytes, content) << "exactly the cap is allowed";
  EXPECT_EQ(files::readFile(file, kCap - 1).failure, ReadFailure::TooLarge);
  // A missing file has a failure of its own, so callers can tell a first start from a file that is
  // there but cannot be used.
  EXPECT_EQ(files::readFile(dir / "none.json", kCap).failure, ReadFailure::Missing);

  const fs::path link = dir / "link.json";
  fs::create_symlink(file, link);
  EXPECT_TRUE(files::readFile(link, kCap).ok()) << "resources may be links";
  // Links are followed unless the caller refuses them. The target is a regular file within the
  // cap, so the link is the only reason for this refusal.
  const auto refused = files::readFile(link, kCap, files::Links::Refuse);
  EXPECT_EQ(refused.failure, ReadFailure::NotRegularFile);
  EXPECT_NE(refused.problem.find("symbolic link"), std::string::npos) << refused.problem;
}

// One reader: where it expects its file, its cap, and a read that must come back
// with the safe value.
struct Reader {
  const char* name;
  // The reader's own limit, used to build an oversized file that is too large for this reader and
  // not just for some other one.
  std::uint64_t cap;
  std::function<fs::path(const fs::path& dir)> place;
  std::function<bool(const fs::path& dir)> readsSafely;
};

// The constructor does not report the failure, so it is awaited: 500 rounds of 10 ms, about 5
// seconds at most. A decoder that never sets an error then gives false instead of keeping the test
// waiting. It must not have produced a frame either.
bool videoFails(const fs::path& file) {
  eng::VideoDecoder decoder(file.string());
  for (int i = 0; i < 500 && !decoder.error(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return decoder.error().has_value() && !decoder.hasFrame();
}

// Built on the first call and kept, so the references taken in the test loop stay valid. Each
// entry pairs the path a reader derives from its folder with a check on that reader's own safe
// value. A new reader of files is covered by adding an entry here.
const std::vector<Reader>& readers() {
  static const std::vector<Reader> table = {
      {"preferences", files::caps::kRecord, [](const fs::path& d) { return d / "prefs.json"; },
       [](const fs::path& d) {
         // The capture comes before the preferences so that what they log while loading is seen.
         // The safe value is an empty set of preferences with a line that names the file, so the
         // loss does not go unnoticed.
         eng::LogCapture log;
         eng::Prefs prefs(d);
         return !prefs.hasKey("Level") && log.contains("prefs.json");
       }},
      {"scene file", files::caps::kScene, [](const fs::path& d) { return d / "scenes" / "Hostile.json"; },
       [](const fs::path& d) {
         // The root is shared by the whole process and the folder lasts for only one case. The
         // result is therefore kept in a variable, so that the root can be put back before
         // returning.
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
         // This reader hands its message to the caller, so the file name is looked for in the
         // error string and not in a log capture.
         std::string error;
         return !eng::ScriptedInput::load(d / "replay.json", &error) &&
                error.find("replay.json") != std::string::npos;
       }},
      {"sound", files::caps::kAudio, [](const fs::path& d) { return d / "Click.wav"; },
       [](const fs::path& d) {
         eng::LogCapture log;
         // Both are required: no clip to play, and a log line that names the sound.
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
      // Some readers look in a subfolder, such as "scenes". Without it the hostile file could not
      // be made, and the reader would be tested against a missing file.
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

namespace {

// A link left at the temporary name used to make a save write through it, into the
// file it points to outside the data folder.
TEST(AtomicWriteHostile, ALinkAtATemporaryNameIsNeitherFollowedNorAStopToTheWrite) {
  testing_support::TempDir dir;
  const fs::path outside = dir / "outside.txt";
  ASSERT_TRUE(files::writeAtomic(outside, std::string_view("keep me")));
  const fs::path file = dir / "data" / "notifications.json";
  fs::create_directories(file.parent_path());
  // The fixed name of older versions, and the next names this process would take.
  fs::create_symlink(outside, fs::path(file.string() + ".tmp"));
  // Temporary names contain the process id and a running number. Asking for the next number lets
  // the test put its links on the very names the coming writes would try.
  const unsigned next = files::nextWriteSequence();
  // Eight names in a row are occupied, so getting past a single taken name is not enough.
  for (unsigned n = next; n < next + 8; ++n)
    fs::create_symlink(outside, files::temporaryPathFor(file, static_cast<long>(::getpid()), n));
  // Each write has to succeed in spite of the links: a taken name must not be opened, since that
  // would write into the file outside, and must not make the save fail either.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(files::writeAtomic(file, std::string_view("{\"permission\": 1}")));
  EXPECT_EQ(files::readText(file), "{\"permission\": 1}");
  EXPECT_EQ(files::readText(outside), "keep me") << "nothing was written through a link";
  // symlink_status looks at the entry itself. The plain status would follow a link and report the
  // regular file behind it, hiding a link that had been moved into place.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the file itself is a regular file";
}

}  // namespace
