// libcurl is opened by the first HTTP client, not at the process start.
#include "engine/net/curl_library.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/net/http_client.hpp"

extern char** environ;

namespace {

bool curlLoaded() {
  void* h = ::dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

// Runs one disabled case of this binary in a fresh process: what a process loads
// at start is only seen before any other case has opened anything.
int runAlone(const std::string& test) {
  const std::string filter = "--gtest_filter=CurlLibrary." + test;
  char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()),
                  const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(CurlLibrary, DISABLED_OpensWithTheFirstClient) {
  eng::log::setEcho(false);
  ASSERT_FALSE(curlLoaded()) << "libcurl was loaded at the process start";
  eng::Engine engine;
  EXPECT_FALSE(curlLoaded()) << "an engine without a client has no use for it";
  eng::HttpClient::of(engine);
  EXPECT_TRUE(curlLoaded());
  EXPECT_TRUE(eng::curlLibrary().ok()) << eng::curlLibrary().problem;
}

TEST(CurlLibrary, IsNotLoadedBeforeTheFirstClient) {
  EXPECT_EQ(runAlone("DISABLED_OpensWithTheFirstClient"), 0);
}

TEST(CurlLibrary, EveryFunctionIsFound) {
  const eng::CurlLibrary& curl = eng::curlLibrary();
  ASSERT_TRUE(curl.ok()) << curl.problem;
#define X(member, function) EXPECT_NE(reinterpret_cast<void*>(curl.member), nullptr) << #function;
  PS_CURL_FUNCTIONS
#undef X
}

}  // namespace
