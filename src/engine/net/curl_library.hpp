// libcurl, opened on first use (dlopen) rather than linked: the process start then
// does not load and relocate it and the thirty-odd libraries it brings (TLS,
// Kerberos, LDAP, SSH...), none of which the first screen needs.
#pragma once

// The type-checking macros of curl.h would turn a call through a pointer named
// like the function into a call of the linked function itself.
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>

#include <string>

#define PS_CURL_FUNCTIONS                          \
  X(global_init, curl_global_init)                 \
  X(free, curl_free)                               \
  X(easy_init, curl_easy_init)                     \
  X(easy_cleanup, curl_easy_cleanup)               \
  X(easy_setopt, curl_easy_setopt)                 \
  X(easy_getinfo, curl_easy_getinfo)               \
  X(easy_pause, curl_easy_pause)                   \
  X(easy_escape, curl_easy_escape)                 \
  X(easy_strerror, curl_easy_strerror)             \
  X(multi_init, curl_multi_init)                   \
  X(multi_cleanup, curl_multi_cleanup)             \
  X(multi_add_handle, curl_multi_add_handle)       \
  X(multi_remove_handle, curl_multi_remove_handle) \
  X(multi_perform, curl_multi_perform)             \
  X(multi_info_read, curl_multi_info_read)

namespace eng {

struct CurlLibrary {
#define X(member, function) decltype(&::function) member = nullptr;
  PS_CURL_FUNCTIONS
#undef X
  // Empty when the library and every function were found (and curl_global_init
  // has run); otherwise what is missing, and every pointer above is null.
  std::string problem;
  bool ok() const { return problem.empty(); }
};

// Opens libcurl once per process, on the first call (thread-safe).
const CurlLibrary& curlLibrary();

}  // namespace eng
