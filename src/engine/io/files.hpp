// File and folder helpers over std::filesystem. Failures return false / nullopt
// and never throw; writes go to a temporary file that is renamed into place.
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
std::optional<std::string> readText(const fs::path& p);
std::optional<std::vector<std::uint8_t>> readBytes(const fs::path& p);

// Writes to "<name>.tmp" in the same folder, flushes it to disk, then renames it
// over `p`, so readers see either the old or the new content, never a mix.
// Creates missing parent folders. Returns false (file untouched) on failure.
bool writeAtomic(const fs::path& p, std::string_view content);
bool writeAtomic(const fs::path& p, const std::vector<std::uint8_t>& content);

bool remove(const fs::path& p);                           // file or whole folder; true if gone afterwards
bool createFolders(const fs::path& p);                    // true if it exists afterwards
std::vector<fs::path> listSubfolders(const fs::path& p);  // sorted by name
std::vector<fs::path> listFiles(const fs::path& p);       // sorted by name
// Last modification time, or nullopt when the file does not exist.
std::optional<std::chrono::system_clock::time_point> modificationTime(const fs::path& p);

// The temporary name writeAtomic uses for `p` (tests simulate a crash with it).
fs::path temporaryPathFor(const fs::path& p);

}  // namespace eng::files
