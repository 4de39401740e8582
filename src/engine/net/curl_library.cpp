// libcurl through dlopen: its functions from the installed libcurl.so.4.
#include "engine/net/curl_library.hpp"

#include <dlfcn.h>

namespace eng {

const CurlLibrary& curlLibrary() {
  static const CurlLibrary loaded = [] {
    CurlLibrary c;
    // The soname has been 4 since libcurl 7.16; the headers carry no soname.
    void* h = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* why = ::dlerror();
      c.problem = "libcurl is not installed (" + std::string(why ? why : "libcurl.so.4") +
                  "): install libcurl4 (scripts/setup)";
      return c;
    }
#define X(member, function)                                                  \
  c.member = reinterpret_cast<decltype(&::function)>(::dlsym(h, #function)); \
  if (!c.member && c.problem.empty()) c.problem = "libcurl lacks " #function ": install a newer libcurl4";
    PS_CURL_FUNCTIONS
#undef X
    if (c.ok() && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      c.problem = "libcurl did not start (curl_global_init)";
    if (!c.ok()) {
      const std::string why = c.problem;
      c = CurlLibrary{};
      c.problem = why;
      ::dlclose(h);
    }
    return c;
  }();
  return loaded;
}

}  // namespace eng
