// libcurl is opened by the first HTTP client, not at the process start.
#include "engine/net/curl_library.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/net/http_client.hpp"
#include "support/fresh_process.hpp"

namespace {

// Checks when libcurl gets loaded and that its function table is filled. Loading shows only once
// per process, so the load-order test runs in a process of its own, started by a wrapper test.
bool curlLoaded() { return testing_support::libraryLoaded("libcurl.so.4"); }
int runAlone(const std::string& test) {
  return testing_support::runAloneInFreshProcess("CurlLibrary." + test);
}

// The DISABLED_ prefix keeps it out of normal runs, where an earlier test may already have loaded
// libcurl and the first assertion would fail.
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
// The cast gives function pointers of differing types one type to compare, and #function names the
// missing one.
#define X(member, function) EXPECT_NE(reinterpret_cast<void*>(curl.member), nullptr) << #function;
  PS_CURL_FUNCTIONS
#undef X
}

}  // namespace
