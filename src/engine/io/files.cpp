// File and folder helpers.
#include "engine/io/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/log.hpp"

namespace eng::files {

bool exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}
bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}
bool isFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

namespace {

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

FileRead failed(ReadFailure failure, std::string problem) {
  FileRead r;
  r.failure = failure;
  r.problem = std::move(problem);
  return r;
}

FileRead fromOpenError(const fs::path& p, int error, Links links) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return failed(ReadFailure::Missing, quoted(p) + " does not exist");
    case ELOOP:
      if (links == Links::Refuse)
        return failed(ReadFailure::NotRegularFile,
                      quoted(p) + " is a symbolic link, which is not read here; put a regular file there");
      break;
    case EISDIR:
      return failed(ReadFailure::NotRegularFile, quoted(p) + " is a folder, not a file; remove or rename it");
    default:
      break;
  }
  return failed(ReadFailure::CannotOpen,
                quoted(p) + " cannot be opened: " + std::strerror(error) + " (check its permissions)");
}

// Closes the descriptor on every path out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string sizeText(std::uint64_t bytes) {
  if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

FileRead readFile(const fs::path& p, std::uint64_t maxBytes, Links links) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  Descriptor d{::open(p.c_str(), flags)};
  if (d.fd < 0) return fromOpenError(p, errno, links);
  struct stat st {};
  if (::fstat(d.fd, &st) != 0)
    return failed(ReadFailure::IoError, quoted(p) + " cannot be read: " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) {
    const char* what = S_ISDIR(st.st_mode)                          ? "a folder"
                       : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                       : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                    : "not a regular file";
    return failed(ReadFailure::NotRegularFile,
                  quoted(p) + " is " + what + ", not a regular file; remove or replace it");
  }
  const auto tooLarge = [&] {
    return failed(ReadFailure::TooLarge, quoted(p) + " is larger than the " + sizeText(maxBytes) +
                                             " this kind of file may have; it is not read");
  };
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return tooLarge();
  // Back to blocking reads: a regular file does not block, and EAGAIN is not an end.
  ::fcntl(d.fd, F_SETFL, ::fcntl(d.fd, F_GETFL) & ~O_NONBLOCK);
  FileRead r;
  r.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  for (;;) {
    // Read whole, the file may still have grown since fstat: read on, up to the cap,
    // through a probe, so the usual file keeps a string of its own size (growing the
    // string to look would double its capacity, kept as long as the bytes are).
    char probe[4096];
    const bool full = have == r.bytes.size();
    const ssize_t n =
        full ? ::read(d.fd, probe, sizeof probe) : ::read(d.fd, r.bytes.data() + have, r.bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(ReadFailure::IoError, quoted(p) + " could not be read: " + std::strerror(errno));
    if (n == 0) break;
    if (full) r.bytes.append(probe, static_cast<std::size_t>(n));
    have += static_cast<std::size_t>(n);
    if (have > maxBytes) return tooLarge();
  }
  if (have > maxBytes) return tooLarge();
  r.bytes.resize(have);
  return r;
}

std::optional<std::string> readText(const fs::path& p, std::uint64_t maxBytes) {
  FileRead r = readFile(p, maxBytes);
  if (!r.ok()) return std::nullopt;
  return std::move(r.bytes);
}

std::optional<std::vector<std::uint8_t>> readBytes(const fs::path& p, std::uint64_t maxBytes) {
  FileRead r = readFile(p, maxBytes);
  if (!r.ok()) return std::nullopt;
  return std::vector<std::uint8_t>(r.bytes.begin(), r.bytes.end());
}

fs::path temporaryPathFor(const fs::path& p, long pid, unsigned sequence) {
  fs::path t = p;
  t += "." + std::to_string(pid) + "." + std::to_string(sequence) + ".tmp";
  return t;
}

namespace {
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;  // a signal is not a failed write
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::atomic<unsigned> writeSequence{0};

// "<name>.<pid>.<n>.tmp" of `p`: the writer's process id, or nullopt when `file` is
// not one of them. The fixed "<name>.tmp" of older versions reads as pid 0.
std::optional<long> temporaryOwner(const fs::path& p, const fs::path& file) {
  const std::string base = p.filename().string();
  const std::string name = file.filename().string();
  if (name == base + ".tmp") return 0;
  if (name.size() <= base.size() + 5 || name.compare(0, base.size() + 1, base + ".") != 0 ||
      name.compare(name.size() - 4, 4, ".tmp") != 0)
    return std::nullopt;
  const std::string middle = name.substr(base.size() + 1, name.size() - base.size() - 5);  // "<pid>.<n>"
  const auto dot = middle.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == middle.size()) return std::nullopt;
  long pid = 0;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (i == dot) continue;
    if (middle[i] < '0' || middle[i] > '9') return std::nullopt;
    if (i < dot) pid = pid * 10 + (middle[i] - '0');
    if (pid > 1'000'000'000) return std::nullopt;
  }
  return pid;
}

bool processAlive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

unsigned nextWriteSequence() { return writeSequence.load(); }

void AtomicWriter::prepare(const fs::path& p) {
  if (isOpen()) return;
  if (target_.native() != p.native()) {
    target_ = p;
    folder_ = p.has_parent_path() ? p.parent_path() : fs::path();
  }
  // open() builds "<name>.<pid>.<n>.tmp" in it: room for the longest tail.
  temporary_.reserve(p.native().size() + 48);
}

bool AtomicWriter::open(const fs::path& p) {
  if (isOpen()) return false;
  problem_.clear();
  size_ = 0;
  if (target_.native() != p.native()) {
    target_ = p;
    folder_ = p.has_parent_path() ? p.parent_path() : fs::path();
  }
  if (!folder_.empty() && !createFolders(folder_))
    return fail("The folder of " + quoted(p) +
                " cannot be created; check that its parents are writable folders");
  // O_EXCL | O_NOFOLLOW: never write through a link someone left at the name. A
  // name already taken (a link, a file of a crashed run with our reused pid) is
  // left alone and the next one tried, so it can neither redirect nor stop a save.
  constexpr int kNamesTried = 64;
  int error = 0;
  for (int attempt = 0; attempt < kNamesTried; ++attempt) {
    // temporaryPathFor's name, built in the kept string.
    char tail[48];
    const int n =
        std::snprintf(tail, sizeof tail, ".%ld.%u.tmp", static_cast<long>(::getpid()), writeSequence++);
    temporary_.assign(p.native());
    temporary_.append(tail, static_cast<std::size_t>(n));
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ >= 0) return true;
    error = errno;
    if (error != EEXIST) break;
  }
  temporary_.clear();  // not ours: nothing to remove
  return fail("The temporary file for " + quoted(p) + " cannot be created: " + std::strerror(error));
}

bool AtomicWriter::append(std::string_view bytes) {
  if (!isOpen()) return false;
  if (!writeAll(fd_, bytes.data(), bytes.size()))
    return fail(quoted(fs::path(temporary_)) + " could not be written: " + std::strerror(errno));
  size_ += bytes.size();
  return true;
}

bool AtomicWriter::flush() {
  if (!isOpen()) return false;
  if (::fsync(fd_) != 0)
    return fail(quoted(fs::path(temporary_)) + " could not be flushed: " + std::strerror(errno));
  return true;
}

bool AtomicWriter::commit() {
  if (!flush()) return false;
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0)
    return fail(quoted(fs::path(temporary_)) + " could not be closed: " + std::strerror(errno));
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
    return fail(quoted(target_) + " cannot be replaced: " + std::strerror(errno));
  temporary_.clear();
  // The rename itself lives in the folder: flush it too, so a power cut after
  // returning cannot bring back the old content.
  const char* folder = folder_.empty() ? "." : folder_.c_str();
  if (const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void AtomicWriter::abort() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool AtomicWriter::fail(std::string problem) {
  problem_ = std::move(problem);
  abort();
  return false;
}

bool writeAtomic(const fs::path& p, std::string_view content) {
  AtomicWriter writer;
  return writer.open(p) && writer.append(content) && writer.commit();
}

bool writeAtomic(const fs::path& p, const std::vector<std::uint8_t>& content) {
  return writeAtomic(p, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

namespace {
FileAppend appendFailed(AppendFailure failure, std::string problem, std::uint64_t size = 0) {
  FileAppend a;
  a.failure = failure;
  a.size = size;
  a.problem = std::move(problem);
  return a;
}
}  // namespace

FileAppend appendFile(const fs::path& p, std::string_view content, std::uint64_t maxBytes, Folders folders) {
  if (folders == Folders::Create && p.has_parent_path() && !createFolders(p.parent_path()))
    return appendFailed(AppendFailure::CannotOpen, "the folder of " + quoted(p) + " cannot be created");
  // O_NOFOLLOW: a link at the name must not lead the write into another file;
  // O_NONBLOCK: a FIFO without a reader is refused at once instead of stalling.
  Descriptor d{::open(p.c_str(),
                      O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644)};
  if (d.fd < 0) {
    const int error = errno;
    if (error == ELOOP)
      return appendFailed(AppendFailure::NotRegularFile,
                          quoted(p) + " is a symbolic link, which is not written through; remove it");
    if (error == EISDIR || error == ENXIO)
      return appendFailed(AppendFailure::NotRegularFile,
                          quoted(p) + " is not a regular file (" + std::strerror(error) + "); remove it");
    return appendFailed(AppendFailure::CannotOpen,
                        quoted(p) + " cannot be opened for writing: " + std::strerror(error));
  }
  struct stat st {};
  if (::fstat(d.fd, &st) != 0)
    return appendFailed(AppendFailure::IoError, quoted(p) + " cannot be examined: " + std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    return appendFailed(AppendFailure::NotRegularFile,
                        quoted(p) + " is not a regular file; remove or replace it");
  if (st.st_nlink > 1)
    return appendFailed(AppendFailure::NotRegularFile,
                        quoted(p) +
                            " has other names (hard links); it is not written, so those files stay "
                            "as they are");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > maxBytes || content.size() > maxBytes - size)
    return appendFailed(AppendFailure::TooLarge,
                        quoted(p) + " would pass the " + sizeText(maxBytes) + " it may have", size);
  ::fcntl(d.fd, F_SETFL, ::fcntl(d.fd, F_GETFL) & ~O_NONBLOCK);
  if (!writeAll(d.fd, content.data(), content.size())) {
    const int error = errno;
    // Half a record would glue onto the next one: cut the file back to what it was.
    (void)::ftruncate(d.fd, static_cast<off_t>(size));
    return appendFailed(AppendFailure::IoError, quoted(p) + " could not be written: " + std::strerror(error),
                        size);
  }
  FileAppend a;
  a.size = size;
  return a;
}

std::vector<fs::path> listTemporaries(const fs::path& p) {
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (temporaryOwner(p, it->path())) out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

bool removeStaleTemporaries(const fs::path& p, std::chrono::seconds minAge) {
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  bool allRemoved = true;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const auto owner = temporaryOwner(p, it->path());
    if (!owner) continue;
    if (*owner == static_cast<long>(::getpid())) continue;  // one of our own writes, under way
    bool stale = *owner == 0 || !processAlive(*owner);
    if (!stale) {
      struct stat st {};
      if (::lstat(it->path().c_str(), &st) == 0)
        stale =
            std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime) > minAge;
    }
    if (!stale) continue;
    std::error_code removeError;
    fs::remove_all(it->path(), removeError);
    if (removeError) {
      allRemoved = false;
      log::warning("Could not remove the stale temporary file " + it->path().string() + ": " +
                   removeError.message() + "; saving goes on under new names");
    }
  }
  return allRemoved;
}

bool remove(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
  return !files::exists(p);
}

bool createFolders(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  return isFolder(p);
}

namespace {
std::vector<fs::path> list(const fs::path& p, bool folders) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(p, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    if (folders ? it->is_directory(e2) : it->is_regular_file(e2)) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

std::vector<fs::path> listSubfolders(const fs::path& p) { return list(p, true); }
std::vector<fs::path> listFiles(const fs::path& p) { return list(p, false); }

std::optional<std::chrono::system_clock::time_point> modificationTime(const fs::path& p) {
  std::error_code ec;
  const auto t = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  // g++ 12 has no clock_cast: shift by the offset between the two clocks now.
  const auto nowFile = fs::file_time_type::clock::now();
  const auto nowSys = std::chrono::system_clock::now();
  return nowSys + std::chrono::duration_cast<std::chrono::system_clock::duration>(t - nowFile);
}

}  // namespace eng::files
