// Fault switches of the sample backend: for a path, what happens to its replies
// (added latency, an HTTP error status, a refusal text, a replaced body, broken
// JSON, a cut body, a dropped connection), set from the command line, a JSON file
// or the control endpoint while the server runs.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace devbackend {

// One path's switches; an unset switch leaves the reply alone. When several are
// set, latency comes first, then a drop ends the request, a status replaces the
// reply, and otherwise the body (refusal, replacement or fixture) is broken and/or
// cut as asked.
struct FaultSwitches {
  std::optional<int> latencyMs;        // "latency": wait this long before answering
  std::optional<int> status;           // "status": answer this HTTP status instead
  std::optional<std::string> refusal;  // "refusal": a 200 with this plain-text body
  std::optional<std::string> body;     // "body": a 200 with this body instead of the fixture's
  std::optional<bool> malformed;       // "malformed": every line loses its last closing bracket
  std::optional<bool> truncate;        // "truncate": the full length is announced, half is sent
  std::optional<bool> drop;            // "drop": the connection closes before any reply byte
  std::optional<int> count;            // "count": applies to this many more requests, then clears

  bool any() const;
  // `other`'s set switches over this one's.
  void overlay(const FaultSwitches& other);
  nlohmann::json toJson() const;
  // One switch from text: "latency=200", "drop", "refusal=Sorry, invalid signature".
  bool setFromText(std::string_view text, std::string& error);
  // A whole set from {"latency":200,"drop":true}; unknown keys and wrong types are errors.
  static std::optional<FaultSwitches> fromJson(const nlohmann::json& doc, std::string& error);
};

// The switches of every path. A key is an exact path ("/ovl/fetchproject.php"), a
// prefix ending in "/" ("/voskads/ads/") or "*" (every path); a request gets "*",
// then its prefixes from the shortest, then its own path, each over the last.
// Thread-safe: the server's handlers run on several threads.
class FaultTable {
 public:
  // "PATH:switch[=value]" from the command line; adds to that path's switches.
  bool addFromText(std::string_view text, std::string& error);
  // {"PATH": {switches}, ...}: each named path's switches are replaced; an empty
  // object or null clears that path. Nothing changes when any entry is wrong.
  bool replaceFromJson(const nlohmann::json& doc, std::string& error);
  void clear();
  // The switches for one request to `path`; counts it against limited switches.
  FaultSwitches take(const std::string& path);
  nlohmann::json toJson() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, FaultSwitches> byPath_;
};

}  // namespace devbackend
