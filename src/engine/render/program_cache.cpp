// Program binaries on disk: the file layout, the key check and the GL calls.
//
// A file: "PSPB", a format version, the key, the driver's binary format, the
// binary's length and its FNV-1a checksum (all little-endian), then the binary.
#include "engine/render/program_cache.hpp"

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"

namespace eng {

namespace {
// load() compares exactly these four bytes and store() copies exactly four, so the array needs no
// terminating zero.
constexpr char kMagic[4] = {'P', 'S', 'P', 'B'};
// Raise this whenever the layout below changes: load() refuses a file with any other number, so an
// old layout is never read as a new one.
constexpr std::uint32_t kVersion = 1;
// Magic, version, key, format, length and checksum make 32 bytes, so the binary starts at offset
// 32. load() reads the fields at the fixed offsets 4, 8, 16, 20 and 24, which must change along
// with this sum.
constexpr std::size_t kHeaderBytes = 4 + 4 + 8 + 4 + 4 + 8;
// Far above any program of ours; a larger file is not ours to read.
constexpr std::uint64_t kMaxFileBytes = 64ull << 20;

// A function-local static is made on first use, so the setting works even when it is reached
// during the start-up of another source file.
std::filesystem::path& folderSetting() {
  static std::filesystem::path p;
  return p;
}
std::optional<std::string>& driverSetting() {
  static std::optional<std::string> d;
  return d;
}

// Passing an earlier result as `h` continues that hash, as if the pieces were one run of bytes.
// With `n` of 0 the result is `h` unchanged.
std::uint64_t fnv1a(const void* data, std::size_t n, std::uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Lowest byte first whatever the machine's own order: put(out, 1, 4) appends 1, 0, 0, 0. Bits
// above the given number of bytes are dropped.
void put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint64_t get(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  // The byte is widened before the shift, because as a plain int it could not be shifted by the 32
  // to 56 bits an eight-byte field needs.
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

std::string glString(GLenum name) {
  const auto* s = reinterpret_cast<const char*>(glGetString(name));
  // glGetString gives null on an error, and a std::string must not be built from null.
  return s ? s : "";
}
}  // namespace

void ProgramCache::setFolder(const std::filesystem::path& folder) { folderSetting() = folder; }
const std::filesystem::path& ProgramCache::folder() { return folderSetting(); }
void ProgramCache::setDriverOverride(std::optional<std::string> driver) {
  driverSetting() = std::move(driver);
}

std::string ProgramCache::driver() {
  // An override set to an empty string still counts as set; only nullopt goes back to asking GL,
  // which needs a current context.
  if (driverSetting()) return *driverSetting();
  return glString(GL_VENDOR) + "|" + glString(GL_RENDERER) + "|" + glString(GL_VERSION);
}

std::uint64_t ProgramCache::keyOf(std::string_view driver, std::string_view vs, std::string_view fs) {
  // Lengths go in too, so text moved from one source to the other changes the key.
  std::uint64_t h = fnv1a(driver.data(), driver.size());
  for (std::string_view part : {vs, fs}) {
    const std::uint64_t n = part.size();
    // The length is a fixed 64-bit value, so the sources "ab" and "c" hash differently from "a"
    // and "bc" although their joined text is equal.
    h = fnv1a(&n, sizeof n, h);
    h = fnv1a(part.data(), part.size(), h);
  }
  return h;
}

std::filesystem::path ProgramCache::fileFor(std::string_view programName) {
  std::string file;
  // Anything but a-z and 0-9 becomes '-', capitals included: "lit_2" gives "lit-2.program". Names
  // that differ only in such characters share one file, so program names should differ in their
  // lower-case letters or digits.
  for (char c : programName) file.push_back((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '-');
  return folder() / (file + ".program");
}

ProgramCache::Counts& ProgramCache::counts() {
  static Counts c;
  return c;
}

bool ProgramCache::load(unsigned program, std::string_view name, std::uint64_t key) {
  if (folder().empty()) return false;
  const std::filesystem::path path = fileFor(name);
  std::error_code ec;
  // The error_code form does not throw; a path that cannot be examined counts as absent. A missing
  // file is the normal first start, so it returns without a log line.
  if (!std::filesystem::exists(path, ec)) return false;
  const auto bytes = files::readBytes(path, kMaxFileBytes);
  // Returns false itself, so each check below can log its reason and leave in one statement.
  const auto refuse = [&](const char* why) {
    log::info("Renderer: the cached program '" + std::string(name) + "' is " + why + "; compiling it anew");
    return false;
  };
  if (!bytes) return refuse("unreadable");
  // The size is tested first, since every read at a fixed offset below relies on a whole header
  // being there.
  if (bytes->size() < kHeaderBytes || std::memcmp(bytes->data(), kMagic, 4) != 0)
    return refuse("not a cache file");
  const std::uint8_t* h = bytes->data();
  if (get(h + 4, 4) != kVersion) return refuse("of another cache version");
  if (get(h + 8, 8) != key) return refuse("of another driver or shader source");
  const auto format = static_cast<GLenum>(get(h + 16, 4));
  const std::uint64_t length = get(h + 20, 4);
  const std::uint64_t checksum = get(h + 24, 8);
  // The size must match exactly, so extra bytes at the end are refused too: a binary of 1000 bytes
  // needs a file of 1032. This also keeps the checksum and the GL call below within the buffer.
  if (bytes->size() != kHeaderBytes + length) return refuse("cut short");
  if (fnv1a(h + kHeaderBytes, length) != checksum) return refuse("damaged");
  glProgramBinary(program, format, h + kHeaderBytes, static_cast<GLsizei>(length));
  GLint ok = 0;
  // glProgramBinary reports a refusal through the link status, and a driver may refuse a binary
  // even when the key matches.
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) return refuse("refused by the driver");
  ++counts().loaded;
  return true;
}

bool ProgramCache::store(unsigned program, std::string_view name, std::uint64_t key) {
  if (folder().empty()) return false;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) {
    log::info("Renderer: the driver gives no binary of program '" + std::string(name) +
              "'; it is not cached");
    return false;
  }
  std::vector<std::uint8_t> binary(static_cast<std::size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(program, length, &written, &format, binary.data());
  if (written <= 0) return false;
  // The driver may write less than it announced; trimming makes the stored length and checksum
  // cover just the real bytes.
  binary.resize(static_cast<std::size_t>(written));
  std::vector<std::uint8_t> file(kMagic, kMagic + 4);
  // The order and widths of these fields must match the offsets load() reads.
  put(file, kVersion, 4);
  put(file, key, 8);
  put(file, format, 4);
  put(file, binary.size(), 4);
  put(file, fnv1a(binary.data(), binary.size()), 8);
  file.insert(file.end(), binary.begin(), binary.end());
  if (!files::writeAtomic(fileFor(name), file)) {
    log::warning("Renderer: cannot write the program cache " + fileFor(name).string() +
                 "; the next start compiles the program again");
    return false;
  }
  ++counts().written;
  return true;
}

}  // namespace eng
