// Form encoding through libcurl's escaping, which leaves only A-Z a-z 0-9 - . _ ~ as is.
#include "engine/net/form.hpp"

#include "engine/net/curl_library.hpp"

namespace eng {

namespace {
std::string escape(const std::string& text) {
  const CurlLibrary& curl = curlLibrary();
  if (text.empty() || !curl.ok()) return {};
  // A null handle is accepted by curl_easy_escape since 7.82; no transfer needed.
  char* out = curl.easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!out) return {};
  std::string result(out);
  curl.free(out);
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
