// The requests the sample backend received, in arrival order, with their form
// fields in wire order, for tests that assert what a client sent.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "form_fields.hpp"

namespace devbackend {

struct RecordedRequest {
  std::string method;
  std::string path;
  FormFields fields;  // the POST form, or the GET query
  int status = 0;     // the status answered; 0 when the connection was dropped
};

class RequestLog {
 public:
  // Past this many the log stops growing (and says so in its JSON).
  static constexpr std::size_t kMaxEntries = 100000;

  void add(RecordedRequest request);
  void clear();
  // {"requests": [{"method", "path", "fields": [[name, value], ...], "status"}], "dropped": n}
  std::string toJsonText() const;

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> entries_;
  std::size_t dropped_ = 0;
};

}  // namespace devbackend
