// Form encoding through libcurl's escaping, which leaves only A-Z a-z 0-9 - . _ ~ as is.
#include "engine/net/form.hpp"

#include <curl/curl.h>

namespace eng {

namespace {
std::string escape(const std::string& text) {
  if (text.empty()) return {};
  // A null handle is accepted by curl_easy_escape since 7.82; no transfer needed.
  char* out = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!out) return {};
  std::string result(out);
  curl_free(out);
  return result;
}
}  // namespace

std::string Form::encode() const {
  std::string body;
  for (const auto& [key, value] : fields_) {
    if (!body.empty()) body += '&';
    body += escape(key);
    body += '=';
    body += escape(value);
  }
  return body;
}

}  // namespace eng
