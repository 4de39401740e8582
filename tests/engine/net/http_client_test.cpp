// HttpClient against a local server on 127.0.0.1: outcomes, form bodies on the
// wire, timeouts, aborts, downloads and a routine awaiting a request.
#include "engine/net/http_client.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/io/files.hpp"
#include "support/temp_dir.hpp"

namespace {

using eng::HttpOutcome;
using namespace std::chrono_literals;

// Serves a few fixed routes; "/slow" holds its reply until the test ends.
class LocalServer {
 public:
  LocalServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello body", "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nothing here", "text/plain");
    });
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("", "text/plain");
    });
    server_.Get("/garbled", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");  // but the body is no gzip stream
      res.set_content("plain text, not compressed", "text/plain");
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    server_.Get("/to-hello",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    // A reserved name: neither looked up nor connected to while loopback-only is on.
    server_.Get("/to-elsewhere", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://example.com:9/hello");
    });
    server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      lastContentType_ = req.get_header_value("Content-Type");
      lastParams_ = req.params;
      res.set_content(req.body, "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++slowEntered_;
      released_.wait_for(lock, 10s, [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the accept loop runs would be lost and join() would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LocalServer() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int slowEntered() {
    std::lock_guard lock(mutex_);
    return slowEntered_;
  }
  std::string lastContentType() {
    std::lock_guard lock(mutex_);
    return lastContentType_;
  }
  std::multimap<std::string, std::string> lastParams() {
    std::lock_guard lock(mutex_);
    return lastParams_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  int slowEntered_ = 0;
  std::string lastContentType_;
  std::multimap<std::string, std::string> lastParams_;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::log::setEcho(false); }

  // Runs frames until `done` holds; the bound only keeps a broken build from hanging.
  template <typename Pred>
  bool runFramesUntil(Pred done) {
    for (int i = 0; i < 4000 && !done(); ++i) {
      engine.frame(1.0 / 60.0);
      std::this_thread::sleep_for(2ms);
    }
    return done();
  }
  bool finish(const eng::HttpRequestPtr& r) {
    return runFramesUntil([&] { return r->isDone(); });
  }

  LocalServer server;
  eng::Engine engine;
  eng::HttpClient& http = eng::HttpClient::of(engine);
};

TEST_F(HttpClientTest, GetReportsOutcomeStatusErrorTextAndBody) {
  struct Case {
    const char* path;
    HttpOutcome outcome;
    long status;
    const char* error;  // the error text ("" = none)
    const char* body;   // nullptr: whatever arrived
  };
  const Case cases[] = {
      {"/hello", HttpOutcome::Success, 200, "", "hello body"},
      {"/to-hello", HttpOutcome::Success, 200, "", "hello body"},
      {"/missing", HttpOutcome::ProtocolError, 404, "HTTP/1.1 404 Not Found", "nothing here"},
      {"/broken", HttpOutcome::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error", ""},
      {"/garbled", HttpOutcome::DataProcessingError, 200, "unencoding", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto req = http.get(server.url(c.path));
    EXPECT_FALSE(req->isDone()) << "a request must not complete inside the call that makes it";
    ASSERT_TRUE(finish(req));
    EXPECT_EQ(req->outcome(), c.outcome);
    EXPECT_EQ(req->statusCode(), c.status);
    if (c.outcome == HttpOutcome::DataProcessingError)  // curl's wording, in part
      EXPECT_NE(req->error().find(c.error), std::string::npos) << req->error();
    else
      EXPECT_EQ(req->error(), c.error);
    if (!c.body) continue;
    EXPECT_EQ(req->text(), c.body);
    EXPECT_EQ(std::string(req->bytes().begin(), req->bytes().end()), c.body);
  }
  EXPECT_EQ(http.activeCount(), 0u);
}

TEST_F(HttpClientTest, PostSendsFieldsInInsertionOrderPercentEncoded) {
  eng::Form form;
  form.add("zeta", "1").add("alpha", "two words").add("Signature", "a&b=c/d+e%f?ü").add("zeta", 7);
  auto req = http.post(server.url("/echo"), form);
  ASSERT_TRUE(finish(req));
  ASSERT_EQ(req->outcome(), HttpOutcome::Success) << req->error();
  EXPECT_EQ(req->text(), "zeta=1&alpha=two%20words&Signature=a%26b%3Dc%2Fd%2Be%25f%3F%C3%BC&zeta=7");
  EXPECT_EQ(server.lastContentType(), "application/x-www-form-urlencoded");
  // The server decodes exactly what was added.
  auto params = server.lastParams();
  EXPECT_EQ(params.find("Signature")->second, "a&b=c/d+e%f?ü");
  EXPECT_EQ(params.find("alpha")->second, "two words");
  EXPECT_EQ(params.count("zeta"), 2u);
}

TEST_F(HttpClientTest, EmptyFormPostsAnEmptyBody) {
  auto req = http.post(server.url("/echo"), eng::Form{});
  ASSERT_TRUE(finish(req));
  EXPECT_EQ(req->outcome(), HttpOutcome::Success) << req->error();
  EXPECT_EQ(req->text(), "");
}

TEST_F(HttpClientTest, RefusedConnectionCarriesCurlsMessage) {
  // Port 1 needs root to listen on; nothing serves it here.
  auto req = http.get("http://127.0.0.1:1/hello");
  ASSERT_TRUE(finish(req));
  EXPECT_EQ(req->outcome(), HttpOutcome::ConnectionError);
  EXPECT_EQ(req->statusCode(), 0);
  EXPECT_NE(req->error().find("127.0.0.1"), std::string::npos) << req->error();
  EXPECT_NE(req->error().find("connect"), std::string::npos) << req->error();
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
  for (const std::string url :
       {"ftp://127.0.0.1/x", "file:///etc/hostname", "gopher://127.0.0.1/", "127.0.0.1/hello", ""}) {
    SCOPED_TRACE(url);
    auto req = http.get(url);
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->outcome(), HttpOutcome::ConnectionError);
    EXPECT_NE(req->error().find("only http and https"), std::string::npos) << req->error();
    EXPECT_EQ(http.activeCount(), 0u);
  }
  // A redirect off http is refused by the transfer itself.
  auto redirected = http.get(server.url("/to-file"));
  ASSERT_TRUE(finish(redirected));
  EXPECT_EQ(redirected->outcome(), HttpOutcome::ConnectionError);
  EXPECT_EQ(redirected->text(), "");
  // Upper-case schemes are still http.
  auto upper = http.get("HTTP://127.0.0.1:" + server.url("/hello").substr(17));
  ASSERT_TRUE(finish(upper));
  EXPECT_EQ(upper->outcome(), HttpOutcome::Success) << upper->error();
}

TEST_F(HttpClientTest, TotalTimeoutEndsASlowReply) {
  eng::HttpOptions quick;
  quick.timeoutSeconds = 0.3;
  auto req = http.get(server.url("/slow"), quick);
  ASSERT_TRUE(finish(req));
  EXPECT_EQ(req->outcome(), HttpOutcome::ConnectionError);
  EXPECT_NE(req->error().find("timed out"), std::string::npos) << req->error();
  EXPECT_EQ(req->text(), "");
}

TEST_F(HttpClientTest, AbortedAndDroppedRequestsLeaveTheClient) {
  auto aborted = http.get(server.url("/slow"));
  auto dropped = http.get(server.url("/slow"));
  ASSERT_TRUE(runFramesUntil([&] { return server.slowEntered() == 2; }));
  EXPECT_EQ(http.activeCount(), 2u);

  aborted->abort();
  EXPECT_TRUE(aborted->isDone());
  EXPECT_EQ(aborted->outcome(), HttpOutcome::ConnectionError);
  EXPECT_EQ(aborted->error(), "Request aborted");
  dropped.reset();
  EXPECT_EQ(http.activeCount(), 0u);

  // Later frames and later requests are unaffected.
  for (int i = 0; i < 5; ++i) engine.frame(1.0 / 60.0);
  auto next = http.get(server.url("/hello"));
  ASSERT_TRUE(finish(next));
  EXPECT_EQ(next->text(), "hello body");
  aborted->abort();  // a second abort changes nothing
  EXPECT_EQ(aborted->error(), "Request aborted");
}

TEST(HttpClientShutdown, RequestsInFlightCompleteWhenTheEngineGoes) {
  LocalServer server;
  eng::HttpRequestPtr req;
  {
    eng::Engine engine;
    req = eng::HttpClient::of(engine).get(server.url("/slow"));
    for (int i = 0; i < 3; ++i) engine.frame(1.0 / 60.0);
  }
  EXPECT_TRUE(req->isDone());
  EXPECT_EQ(req->outcome(), HttpOutcome::ConnectionError);
  req->abort();  // the client is gone: must not touch it
}

TEST_F(HttpClientTest, DownloadWritesTheBodyAtomically) {
  testing_support::TempDir dir;
  auto ok = http.download(server.url("/hello"), dir / "cache/p1/icon.png");
  auto missing = http.download(server.url("/missing"), dir / "cache/p1/gone.png");
  // A regular file where the folder should be: the write cannot succeed.
  ASSERT_TRUE(eng::files::writeAtomic(dir / "blocker", std::string("x")));
  auto unwritable = http.download(server.url("/hello"), dir / "blocker/icon.png");
  ASSERT_TRUE(finish(ok) && finish(missing) && finish(unwritable));

  EXPECT_EQ(ok->outcome(), HttpOutcome::Success) << ok->error();
  EXPECT_EQ(eng::files::readText(dir / "cache/p1/icon.png").value_or("<none>"), "hello body");
  EXPECT_TRUE(eng::files::listTemporaries(dir / "cache/p1/icon.png").empty());

  EXPECT_EQ(missing->outcome(), HttpOutcome::ProtocolError);
  EXPECT_FALSE(eng::files::exists(dir / "cache/p1/gone.png"));

  EXPECT_EQ(unwritable->outcome(), HttpOutcome::DataProcessingError);
  EXPECT_NE(unwritable->error().find("blocker"), std::string::npos) << unwritable->error();
  EXPECT_EQ(http.activeCount(), 0u);
}

// Waits for a reply inside a routine, the way game components use the client.
class Fetcher : public eng::Component {
 public:
  std::string url;
  std::string result;
  HttpOutcome outcome = HttpOutcome::InProgress;
  int framesWaited = 0;

 protected:
  void onStarted() override { startRoutine(fetch()); }
  void onFrame() override {
    if (outcome == HttpOutcome::InProgress) ++framesWaited;
  }

 private:
  eng::Routine fetch() {
    auto req = eng::HttpClient::of(engine()).get(url);
    co_await *req;
    result = req->text();
    outcome = req->outcome();
  }
};

TEST_F(HttpClientTest, RoutineResumesWhenItsRequestCompletes) {
  auto* fetcher = engine.createObject("Fetcher")->addComponent<Fetcher>();
  fetcher->url = server.url("/hello");
  ASSERT_TRUE(runFramesUntil([&] { return fetcher->outcome != HttpOutcome::InProgress; }));
  EXPECT_EQ(fetcher->outcome, HttpOutcome::Success);
  EXPECT_EQ(fetcher->result, "hello body");
  EXPECT_GE(fetcher->framesWaited, 1);
  EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

// Test programs reach loopback addresses only, which is what keeps every test off
// the network: a test that tried another address fails here.
TEST_F(HttpClientTest, ATestRunReachesLoopbackAddressesOnly) {
  ASSERT_TRUE(eng::HttpClient::loopbackOnly()) << "the test support turns it on for every test program";
  for (const char* url :
       {"https://www.example.com/", "http://example.org/", "http://user@example.net:80/x"}) {
    auto req = http.get(url);
    ASSERT_TRUE(req->isDone()) << url << ": refused at once, nothing was sent";
    EXPECT_EQ(req->outcome(), HttpOutcome::ConnectionError) << url;
    EXPECT_NE(req->error().find("loopback addresses only"), std::string::npos) << req->error();
  }
  // A redirect cannot lead a loopback request elsewhere: the name is not even looked
  // up (checked by hand with strace: no packet to a resolver) nor connected to.
  auto redirected = http.get(server.url("/to-elsewhere"));
  ASSERT_TRUE(finish(redirected));
  EXPECT_EQ(redirected->outcome(), HttpOutcome::ConnectionError) << redirected->error();
  // By name too: localhost is looked up and reached.
  auto byName =
      http.get("http://localhost:" + server.url("/hello").substr(std::string("http://127.0.0.1:").size()));
  ASSERT_TRUE(finish(byName));
  EXPECT_TRUE(byName->succeeded()) << byName->error();
  // Loopback itself works, by address and by name.
  auto local = http.get(server.url("/hello"));
  ASSERT_TRUE(finish(local));
  EXPECT_TRUE(local->succeeded()) << local->error();
}

}  // namespace
