// The received-requests log and its JSON form.
#include "request_log.hpp"

#include <nlohmann/json.hpp>

namespace devbackend {

// Keeps requests in a vector that add(), clear() and toJsonText() share under one mutex. Once the
// log is full, new requests are only counted and the oldest entries stay.
void RequestLog::add(RecordedRequest request) {
  std::lock_guard lock(mutex_);
  if (entries_.size() >= kMaxEntries) {
    ++dropped_;
    return;
  }
  entries_.push_back(std::move(request));
}

void RequestLog::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  dropped_ = 0;
}

std::string RequestLog::toJsonText() const {
  std::lock_guard lock(mutex_);
  nlohmann::ordered_json requests = nlohmann::ordered_json::array();
  for (const auto& r : entries_) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    // Each field becomes a two-element array such as ["a","1"], not an object key, so order and
    // duplicate names survive.
    for (const auto& [name, value] : r.fields) fields.push_back({name, value});
    requests.push_back({{"method", r.method}, {"path", r.path}, {"fields", fields}, {"status", r.status}});
  }
  nlohmann::ordered_json out;
  out["requests"] = requests;
  out["dropped"] = dropped_;
  return out.dump();
}

}  // namespace devbackend
