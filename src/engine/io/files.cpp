// File and folder helpers.
#include "engine/io/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>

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

std::optional<std::string> readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return s;
}

std::optional<std::vector<std::uint8_t>> readBytes(const fs::path& p) {
  auto text = readText(p);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

fs::path temporaryPathFor(const fs::path& p) {
  fs::path t = p;
  t += ".tmp";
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
}  // namespace

bool writeAtomic(const fs::path& p, std::string_view content) {
  if (p.has_parent_path() && !createFolders(p.parent_path())) return false;
  const fs::path tmp = temporaryPathFor(p);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeAll(fd, content.data(), content.size());
  ok = (::fsync(fd) == 0) && ok;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), p.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself lives in the folder: flush it too, so a power cut after
  // returning cannot bring back the old content.
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool writeAtomic(const fs::path& p, const std::vector<std::uint8_t>& content) {
  return writeAtomic(p, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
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
