// File and folder helpers over std::filesystem. Failures return false / nullopt
// or an error value and never throw. Every file the game reads goes through
// readFile (regular files only, a size cap, no blocking open); every file it
// writes through writeAtomic or, piece by piece, AtomicWriter (an exclusive
// temporary name, renamed into place), except a log that only grows, which
// appendFile extends in place.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::files {

namespace fs = std::filesystem;

bool exists(const fs::path& p);
bool isFile(const fs::path& p);
bool isFolder(const fs::path& p);

// Size caps by kind of file: a reader refuses anything larger (a link to
// /dev/zero or a runaway file must not take the memory).
namespace caps {
inline constexpr std::uint64_t kRecord = 1ull << 20;    // save file, preferences, notifications
inline constexpr std::uint64_t kSettings = 4ull << 20;  // settings assets, templates
inline constexpr std::uint64_t kScene = 64ull << 20;    // scene files
inline constexpr std::uint64_t kScript = 16ull << 20;   // input scripts
inline constexpr std::uint64_t kImage = 32ull << 20;    // PNG / JPEG
inline constexpr std::uint64_t kAudio = 64ull << 20;    // sounds and music
inline constexpr std::uint64_t kVideo = 256ull << 20;   // video clips
inline constexpr std::uint64_t kDefault = kSettings;
}  // namespace caps

enum class ReadFailure {
  None,
  Missing,         // nothing at that path
  NotRegularFile,  // a folder, FIFO, device, socket, or (with Links::Refuse) a link
  CannotOpen,      // permissions and the like: the file may be fine
  TooLarge,        // over the cap
  IoError,         // the read itself failed part-way
};

// Whether a symbolic link at the path is followed. Files the game also writes
// (data folder) refuse links; read-only resources may be links (installed trees).
enum class Links { Follow, Refuse };

struct FileRead {
  std::string bytes;  // the whole content when ok()
  ReadFailure failure = ReadFailure::None;
  std::string problem;  // one line naming the file and what failed; empty when ok()
  bool ok() const { return failure == ReadFailure::None; }
};

// The one reader: refuses anything but a regular file, opens without blocking (a
// FIFO never stalls the game), caps the size, and reports every failure as a value.
FileRead readFile(const fs::path& p, std::uint64_t maxBytes, Links links = Links::Follow);

// readFile with the default cap, content or nothing (callers that only need to know
// whether there is a usable file).
std::optional<std::string> readText(const fs::path& p, std::uint64_t maxBytes = caps::kDefault);
std::optional<std::vector<std::uint8_t>> readBytes(const fs::path& p,
                                                   std::uint64_t maxBytes = caps::kDefault);

// Writes to a temporary file in the same folder, created exclusively and never
// through a link ("<name>.<pid>.<n>.tmp"), flushes it to disk, renames it over `p`
// and flushes the folder, so readers see either the old or the new content, never
// a mix, and two processes writing one file never share a temporary.
// Creates missing parent folders. Returns false (file untouched) on failure.
bool writeAtomic(const fs::path& p, std::string_view content);
bool writeAtomic(const fs::path& p, const std::vector<std::uint8_t>& content);

enum class AppendFailure {
  None,
  NotRegularFile,  // a folder, FIFO, device, socket, a symbolic link, or a file with other names
  CannotOpen,      // permissions and the like
  TooLarge,        // the file would pass the cap: nothing was written (size says how large it is)
  IoError,         // the write failed part-way; what it had written was cut off again
};

struct FileAppend {
  AppendFailure failure = AppendFailure::None;
  std::uint64_t size = 0;  // the file's size before the call (when it could be opened)
  std::string problem;     // one line naming the file and what failed; empty when ok()
  bool ok() const { return failure == AppendFailure::None; }
};

// Appends `content` at the end of the regular file at `p` (created, with its parent
// folders, when missing), in one write. Only ever extends that one file: a
// symbolic link at the name is refused, not followed, and so is a file that has
// other names (a hard link to the save would be changed through them), a FIFO or a
// device. Refuses, writing nothing, when the file would grow past `maxBytes`. A
// write that fails part-way is cut back, so the file never keeps half a record.
// Not atomic across a power cut: meant for logs whose readers skip a broken line.
// Folders::Existing skips making the parent folders (a writer that made them once
// appends without looking again; a missing folder then fails as CannotOpen).
enum class Folders { Create, Existing };
FileAppend appendFile(const fs::path& p, std::string_view content, std::uint64_t maxBytes,
                      Folders folders = Folders::Create);

// writeAtomic in pieces, for content that arrives over time (a download): open()
// creates the exclusive temporary, append() adds to it, commit() flushes it and
// renames it over `p`. Nothing at `p` changes before commit(); abort(), a failed
// step or destruction without commit() removes the temporary. One thread at a time.
// One writer may write the same file again and again (a save at each level's end).
class AtomicWriter {
 public:
  AtomicWriter() = default;
  ~AtomicWriter() { abort(); }
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;

  // Creates missing parent folders and the temporary "<name>.<pid>.<n>.tmp" (never
  // through a link). False when either fails, or when already open.
  bool open(const fs::path& p);
  // Keeps the names for `p` ready without touching the disk, so that the first
  // write to it allocates nothing (a writer readied before the frames that save).
  void prepare(const fs::path& p);
  bool append(std::string_view bytes);
  // Flushes what was appended so far to disk; commit() does it too. Lets a caller
  // do the slow part first and still decide between commit() and abort().
  bool flush();
  // Puts the file in place (flushed, renamed, folder flushed). False: `p` is untouched.
  bool commit();
  void abort();

  bool isOpen() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }  // bytes appended so far
  fs::path temporaryPath() const { return temporary_; }
  // After a failed step: one line naming the file and what failed.
  const std::string& problem() const { return problem_; }

 private:
  bool fail(std::string problem);  // records it, removes the temporary, returns false

  // A writer reused for the same file keeps these, so its next write allocates nothing.
  fs::path target_;
  fs::path folder_;        // target_'s folder (empty: the working folder)
  std::string temporary_;  // the temporary's name (empty: none of ours)
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string problem_;
};

// "1 MiB" for whole mebibytes, else "1234 bytes" (sizes and caps in messages).
std::string sizeText(std::uint64_t bytes);

// Removes the temporary files writeAtomic left for `p` in earlier runs, whatever
// their type: those of a process that is gone, any older than `minAge`, and the
// fixed "<name>.tmp" of older versions. A live writer's file is left alone. A removal
// that fails is logged and returns false; saving goes on either way.
bool removeStaleTemporaries(const fs::path& p, std::chrono::seconds minAge = std::chrono::seconds(60));

bool remove(const fs::path& p);                           // file or whole folder; true if gone afterwards
bool createFolders(const fs::path& p);                    // true if it exists afterwards
std::vector<fs::path> listSubfolders(const fs::path& p);  // sorted by name
std::vector<fs::path> listFiles(const fs::path& p);       // sorted by name
// Last modification time, or nullopt when the file does not exist.
std::optional<std::chrono::system_clock::time_point> modificationTime(const fs::path& p);

// A temporary name of writeAtomic for `p` as process `pid` writes it (tests make
// the file a crashed run left with it).
fs::path temporaryPathFor(const fs::path& p, long pid, unsigned sequence = 0);
// The sequence number this process's next write will try first (tests place
// obstacles at the names it will take).
unsigned nextWriteSequence();
// Every temporary file of writeAtomic for `p` now in its folder, of any process.
std::vector<fs::path> listTemporaries(const fs::path& p);

}  // namespace eng::files
