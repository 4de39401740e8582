// The sample backend's fixture folder: one reply file per endpoint, the project
// the backend knows (identity.json, optional) and the creative files under ads/.
// Reply files are read once at start, so a broken fixture stops the server at
// once; creative files are read per request.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace devbackend {

struct Reply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
};

// The registered project: requests naming another id or signature are refused.
struct Identity {
  std::string projectId;  // decimal, as the forms send it
  std::string signature;
};

class FixtureFolder {
 public:
  // The reply files, each checked to be what its endpoint sends (JSON, or lines of JSON).
  static std::optional<FixtureFolder> load(const std::filesystem::path& dir, std::string& error);

  const std::filesystem::path& dir() const { return dir_; }
  const std::optional<Identity>& identity() const { return identity_; }
  // A reply file's text, without its final line feed; `name` is one of the files
  // load() read (asserted).
  const std::string& text(std::string_view name) const;
  // The file that a creative link names below ads/, or nullopt when the link is
  // unsafe (absolute, "..", a backslash, an empty part) or names no regular file.
  std::optional<Reply> creative(std::string_view link) const;

 private:
  std::filesystem::path dir_;
  std::optional<Identity> identity_;
  std::map<std::string, std::string, std::less<>> texts_;
};

// Whether a creative link is a plain relative path that stays inside its folder.
bool isSafeLink(std::string_view link);

}  // namespace devbackend
