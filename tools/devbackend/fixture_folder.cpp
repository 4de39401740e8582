// Loading and checking the fixture folder; serving creative files from it.
#include "fixture_folder.hpp"

#include <cassert>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace devbackend {

namespace {

// Loads a fixture folder in one pass and serves its files. Each reply file is read under a size
// cap, loses its final line end, is checked as JSON and is stored under its file name; the
// optional identity file follows. The first failure fills `error` and ends the load, so a loaded
// folder holds every name in the reply table, which text() relies on. Creative files take another
// path: the link is checked, then the file is read from disk on each call, under a larger cap.
constexpr std::uintmax_t kMaxReplyFileBytes = 1u << 20;
constexpr std::uintmax_t kMaxCreativeBytes = 16u << 20;

// A regular file's bytes, up to `cap`; nullopt (and `error`) otherwise.
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::uintmax_t cap,
                                           std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = file.string() + ": missing or not a regular file";
    return std::nullopt;
  }
  // A file of exactly `cap` bytes still passes. The size is checked before any byte is read, so an
  // oversized file is never pulled into memory.
  if (std::filesystem::file_size(file, ec) > cap || ec) {
    error = file.string() + ": larger than " + std::to_string(cap) + " bytes";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // Catches a file that could not be opened. An empty file is no error: inserting nothing sets the
  // fail bit on `bytes`, not on `in`, so the result is an empty string.
  if (!in && !in.eof()) {
    error = file.string() + ": could not be read";
    return std::nullopt;
  }
  return bytes.str();
}

// Takes off at most one line end, in this order so that "{}\r\n" becomes "{}"; "a\n\n" keeps its
// first line feed.
std::string withoutFinalLineFeed(std::string text) {
  if (text.ends_with('\n')) text.pop_back();
  if (text.ends_with('\r')) text.pop_back();
  return text;
}

// How a reply file is checked: one JSON value, or at least `lines` lines of JSON.
struct ReplyFile {
  const char* name;
  int jsonLines;  // 0: the whole file is one JSON value
};
// load() reads exactly these files and uses the names as keys, so a name passed to text() must
// stand here.
constexpr ReplyFile kReplyFiles[] = {
    {"fetchproject.json", 0},  {"fetchadplacements.json", 0}, {"fetchServerAdIds.txt", 2},
    {"fetchcpproject.txt", 2}, {"fetchcpadurl.json", 0},      {"pubvendors.json", 0},
};

bool checkJsonLines(const std::string& name, const std::string& text, int lines, std::string& error) {
  std::istringstream in(text);
  int count = 0;
  // Lines past the first `lines` are not parsed. With `lines` 2, a blank second line fails,
  // because empty text is not JSON.
  for (std::string line; std::getline(in, line) && count < lines; ++count) {
    if (nlohmann::json::parse(line, nullptr, false).is_discarded()) {
      error = name + ": line " + std::to_string(count + 1) + " is not JSON";
      return false;
    }
  }
  if (count < lines) {
    error = name + ": needs " + std::to_string(lines) + " lines of JSON, has " + std::to_string(count);
    return false;
  }
  return true;
}

// The creative-links reply is filtered by project, so its rows must say theirs.
bool checkCreativeLinks(const nlohmann::json& doc, std::string& error) {
  // The order matters: on a const value, operator[] needs the key to exist, so contains() must
  // come first here and in the row checks below.
  if (!doc.is_object() || !doc.contains("Data") || !doc["Data"].is_array()) {
    error = "fetchcpadurl.json: expected {\"Data\": [rows]}";
    return false;
  }
  for (const auto& row : doc["Data"]) {
    if (!row.is_object() || !row.contains("Project") || !row["Project"].is_number_integer()) {
      error = "fetchcpadurl.json: every row needs a whole-number \"Project\"";
      return false;
    }
    // The link is optional, but one that is present must pass the same test creative() applies, so
    // a link that could never be served stops the load.
    if (row.contains("FileLink") &&
        (!row["FileLink"].is_string() || !isSafeLink(row["FileLink"].get<std::string>()))) {
      error = "fetchcpadurl.json: a \"FileLink\" is not a plain relative path: " + row["FileLink"].dump();
      return false;
    }
  }
  return true;
}

// The match is case-sensitive, so "a.PNG" is sent as application/octet-stream.
std::string contentTypeOf(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".webm") return "video/webm";
  if (ext == ".mp4") return "video/mp4";
  if (ext == ".json") return "application/json";
  return "application/octet-stream";
}

}  // namespace

bool isSafeLink(std::string_view link) {
  if (link.empty() || link.front() == '/' || link.find('\\') != std::string_view::npos ||
      link.find('\0') != std::string_view::npos)
    return false;
  // Checks whole parts from left to right: "img/../x" passes "img" and fails at "..", "img//x"
  // fails at the empty part, while "a..b" is an ordinary name.
  while (!link.empty()) {
    const std::size_t slash = link.find('/');
    const std::string_view part = link.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    // The last part ends the walk here; without this, npos + 1 would wrap to 0, nothing would be
    // removed and the loop would not end.
    if (slash == std::string_view::npos) break;
    link.remove_prefix(slash + 1);
    if (link.empty()) return false;  // a trailing slash names a folder
  }
  return true;
}

std::optional<FixtureFolder> FixtureFolder::load(const std::filesystem::path& dir, std::string& error) {
  FixtureFolder folder;
  folder.dir_ = dir;
  for (const ReplyFile& file : kReplyFiles) {
    auto bytes = readRegularFile(dir / file.name, kMaxReplyFileBytes, error);
    if (!bytes) return std::nullopt;
    std::string text = withoutFinalLineFeed(std::move(*bytes));
    if (file.jsonLines > 0) {
      if (!checkJsonLines(file.name, text, file.jsonLines, error)) return std::nullopt;
    } else {
      const auto doc = nlohmann::json::parse(text, nullptr, false);
      if (doc.is_discarded()) {
        error = std::string(file.name) + ": not JSON";
        return std::nullopt;
      }
      if (std::string_view(file.name) == "fetchcpadurl.json" && !checkCreativeLinks(doc, error))
        return std::nullopt;
    }
    folder.texts_.emplace(file.name, std::move(text));
  }

  const auto identityFile = dir / "identity.json";
  std::error_code ec;
  if (std::filesystem::exists(identityFile, ec)) {
    auto bytes = readRegularFile(identityFile, kMaxReplyFileBytes, error);
    if (!bytes) return std::nullopt;
    const auto doc = nlohmann::json::parse(*bytes, nullptr, false);
    // Broken JSON parses to a discarded value, which is not an object, so this one test covers
    // syntax errors too.
    if (!doc.is_object() || !doc.contains("ProjectId") || !doc["ProjectId"].is_number_integer() ||
        !doc.contains("Signature") || !doc["Signature"].is_string()) {
      error = "identity.json: expected {\"ProjectId\": 1042, \"Signature\": \"...\"}";
      return std::nullopt;
    }
    // The number becomes text, 1042 to "1042", so that it can be compared with form fields.
    folder.identity_ =
        Identity{std::to_string(doc["ProjectId"].get<long long>()), doc["Signature"].get<std::string>()};
  }
  return folder;
}

const std::string& FixtureFolder::text(std::string_view name) const {
  // The map's transparent comparison looks up the view without building a string. The returned
  // reference points into the map and lasts only as long as the folder.
  const auto it = texts_.find(name);
  assert(it != texts_.end());
  return it->second;
}

std::optional<Reply> FixtureFolder::creative(std::string_view link) const {
  // Must run before the paths are joined, since joining an absolute path would discard `dir_`.
  if (!isSafeLink(link)) return std::nullopt;
  const auto file = dir_ / "ads" / std::filesystem::path(std::string(link));
  std::string error;
  auto bytes = readRegularFile(file, kMaxCreativeBytes, error);
  // The reason in `error` is dropped; missing and oversized files look the same to the caller.
  if (!bytes) return std::nullopt;
  return Reply{200, contentTypeOf(file), std::move(*bytes)};
}

}  // namespace devbackend
