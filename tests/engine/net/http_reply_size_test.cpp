// Reply sizes in HttpClient, against local servers on 127.0.0.1: the size cap of
// in-memory replies (with and without a Content-Length, chunked, compressed) and
// of downloads, downloads streamed to disk with every failure leaving the target
// as it was and no temporary, and the per-poll share of body bytes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/net/http_client.hpp"
#include "support/temp_dir.hpp"

namespace {

using eng::HttpOutcome;
using namespace std::chrono_literals;
namespace files = eng::files;
namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1 << 20;
constexpr std::size_t kPiece = 64 * 1024;

// Body bytes that change with the offset, so that a lost, doubled or misplaced
// piece shows.
char patternAt(std::size_t i) { return static_cast<char>((i * 131 + i / 65536) % 251); }
std::string pattern(std::size_t offset, std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = patternAt(offset + i);
  return s;
}

std::size_t sizeIn(const httplib::Request& req) { return std::stoul(req.matches[1]); }

// "/sized/N": N bytes with a Content-Length (GET or POST); "/chunked/N": N bytes chunked, no
// length; "/gzip/N": N letters the server compresses (its Content-Length is the
// compressed size); "/held/N": N bytes with a length, the second half only once
// release() is called; "/endless": chunked, up to 1 GiB, counting what it sent.
// Bodies are application/octet-stream, which the server does not compress.
class LocalServer {
 public:
  LocalServer() {
    const auto sized = [](const httplib::Request& req, httplib::Response& res) {
      // A provider of length 0 would never end the reply.
      if (sizeIn(req) == 0) return res.set_content("", "application/octet-stream");
      res.set_content_provider(sizeIn(req), "application/octet-stream",
                               [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 const std::string s = pattern(offset, std::min(length, kPiece));
                                 return sink.write(s.data(), s.size());
                               });
    };
    server_.Get(R"(/sized/(\d+))", sized);
    server_.Post(R"(/sized/(\d+))", sized);
    server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t total = sizeIn(req);
      res.set_chunked_content_provider(
          "application/octet-stream", [total](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
              sink.done();
              return true;
            }
            const std::string s = pattern(offset, std::min(kPiece, total - offset));
            return sink.write(s.data(), s.size());
          });
    });
    server_.Get(R"(/gzip/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(sizeIn(req), 'a'), "text/plain");
    });
    server_.Get(R"(/held/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::size_t total = sizeIn(req);
      res.set_content_provider(
          total, "application/octet-stream",
          [this, total](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            if (offset >= total / 2) {
              std::unique_lock lock(mutex_);
              released_.wait_for(lock, 10s, [this] { return release_; });
            }
            const std::string s = pattern(offset, std::min(length, kPiece));
            return sink.write(s.data(), s.size());
          });
    });
    server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider(
          "application/octet-stream",
          [this](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= 1024 * kMiB) {
              sink.done();
              return true;
            }
            const std::string s = pattern(offset, kPiece);
            if (!sink.write(s.data(), s.size())) return false;
            endlessSent_ += s.size();
            return true;
          },
          [this](bool) { endlessEnded_ = true; });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LocalServer() {
    release();
    server_.stop();
    thread_.join();
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::size_t endlessSent() const { return endlessSent_; }
  bool endlessEnded() const { return endlessEnded_; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::atomic<std::size_t> endlessSent_{0};
  std::atomic<bool> endlessEnded_{false};
};

// Answers every connection with `head` and `bodyBytes` of the pattern, then closes
// it: replies cpp-httplib does not send, a body that only the close ends and a
// Content-Length that does not match the body.
class RawServer {
 public:
  RawServer(std::string head, std::size_t bodyBytes) : head_(std::move(head)), bodyBytes_(bodyBytes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      ADD_FAILURE() << "raw server: no socket on 127.0.0.1";
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      const timeval patience{2, 0};  // a client that stops reading cannot hold the test
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      bool open = ::send(fd, head_.data(), head_.size(), MSG_NOSIGNAL) >= 0;
      for (std::size_t sent = 0; open && sent < bodyBytes_ && !stop_; sent += kPiece) {
        const std::string s = pattern(sent, std::min(kPiece, bodyBytes_ - sent));
        open = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
      }
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
    }
  }

  std::string head_;
  std::size_t bodyBytes_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class HttpReplySizeTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::log::setEcho(false); }

  // Runs frames until `done` holds; the bound only keeps a broken build from hanging.
  template <typename Pred>
  bool runFramesUntil(Pred done) {
    for (int i = 0; i < 4000 && !done(); ++i) {
      engine.frame(1.0 / 60.0);
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }
  bool finish(const eng::HttpRequestPtr& r) {
    return runFramesUntil([&] { return r->isDone(); });
  }
  // Done, and any temporary of a download removed.
  bool settle(const eng::HttpRequestPtr& r) {
    return runFramesUntil([&] { return r->isDone() && http.activeCount() == 0; });
  }
  static eng::HttpOptions capOf(std::uint64_t bytes) {
    eng::HttpOptions o;
    o.maxReplyBytes = bytes;
    return o;
  }
  // The failure of a reply over its cap: named with its URL and cap, nothing kept.
  static void expectOverCap(const eng::HttpRequest& r, const std::string& url, const std::string& cap) {
    EXPECT_EQ(r.outcome(), HttpOutcome::DataProcessingError);
    EXPECT_NE(r.error().find(url), std::string::npos) << r.error();
    EXPECT_NE(r.error().find("cap of " + cap), std::string::npos) << r.error();
    EXPECT_TRUE(r.text().empty()) << r.text().size() << " bytes of it kept";
  }

  LocalServer server;
  eng::Engine engine;
  eng::HttpClient& http = eng::HttpClient::of(engine);
};

TEST_F(HttpReplySizeTest, InMemoryRepliesAreHeldToTheirCap) {
  struct Case {
    const char* what;
    std::string path;
    std::optional<std::uint64_t> cap;  // unset: the default
    std::size_t bodyBytes;             // what arrives on success
    const char* capText;               // set: the reply fails over this cap
  };
  const std::string overDefault = std::to_string(kMiB + 1);
  const Case cases[] = {
      {"exactly the default cap, with a length", "/sized/" + std::to_string(kMiB), {}, kMiB, nullptr},
      {"one byte over, with a length", "/sized/" + overDefault, {}, 0, "1 MiB"},
      {"exactly the default cap, chunked", "/chunked/" + std::to_string(kMiB), {}, kMiB, nullptr},
      {"one byte over, chunked", "/chunked/" + overDefault, {}, 0, "1 MiB"},
      {"a larger cap of its own, with a length", "/sized/" + std::to_string(6 * kMiB), 8 * kMiB, 6 * kMiB,
       nullptr},
      {"a larger cap of its own, chunked", "/chunked/" + std::to_string(6 * kMiB), 8 * kMiB, 6 * kMiB,
       nullptr},
      {"over a larger cap of its own", "/chunked/" + std::to_string(6 * kMiB), 4 * kMiB, 0, "4 MiB"},
      {"a smaller cap of its own", "/sized/5000", 4096, 0, "4096 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto req = c.cap ? http.get(server.url(c.path), capOf(*c.cap)) : http.get(server.url(c.path));
    ASSERT_TRUE(finish(req));
    if (c.capText) {
      expectOverCap(*req, server.url(c.path), c.capText);
      EXPECT_LE(req->receivedBytes(), req->maxReplyBytes());
    } else {
      ASSERT_EQ(req->outcome(), HttpOutcome::Success) << req->error();
      EXPECT_EQ(req->text().size(), c.bodyBytes);
      EXPECT_TRUE(req->text() == pattern(0, c.bodyBytes)) << "the body differs from what was sent";
    }
  }
  // A post's reply is held to the same default.
  auto posted = http.post(server.url("/sized/" + overDefault), eng::Form{});
  ASSERT_TRUE(finish(posted));
  expectOverCap(*posted, server.url("/sized/"), "1 MiB");
}

TEST_F(HttpReplySizeTest, RepliesWhoseLengthSaysLessThanTheyAreAreHeldToTheCapToo) {
  // Compressed: the Content-Length is the few kilobytes on the wire, the body 4 MiB.
  auto compressed = http.get(server.url("/gzip/" + std::to_string(4 * kMiB)));
  ASSERT_TRUE(finish(compressed));
  EXPECT_FALSE(compressed->header("Content-Encoding").empty()) << "the server did not compress";
  expectOverCap(*compressed, server.url("/gzip/"), "1 MiB");

  // No length at all: the body ends when the server closes the connection.
  RawServer untilClose("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 3 * kMiB);
  auto unbounded = http.get(untilClose.url("/any"));
  ASSERT_TRUE(finish(unbounded));
  expectOverCap(*unbounded, untilClose.url("/any"), "1 MiB");

  // A length that stops short of what is sent: nothing past it is taken in.
  RawServer lying("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n", 3 * kMiB);
  auto shortLength = http.get(lying.url("/any"));
  ASSERT_TRUE(finish(shortLength));
  EXPECT_EQ(shortLength->outcome(), HttpOutcome::Success) << shortLength->error();
  EXPECT_TRUE(shortLength->text() == pattern(0, 1000));
}

TEST_F(HttpReplySizeTest, AReplyOverItsCapStopsThereNotAtItsEnd) {
  auto req = http.get(server.url("/endless?Signature=not-for-logs"));
  ASSERT_TRUE(finish(req));
  expectOverCap(*req, server.url("/endless?..."), "1 MiB");
  EXPECT_EQ(req->error().find("not-for-logs"), std::string::npos) << "the query may carry secrets";
  // The server learns of the closed connection on its next writes.
  ASSERT_TRUE(runFramesUntil([&] { return server.endlessEnded(); }));
  EXPECT_LT(server.endlessSent(), 64 * kMiB) << "of the 1 GiB the server would send";
}

TEST_F(HttpReplySizeTest, DownloadsStreamToTheTemporaryAndReplaceTheTargetWhenWhole) {
  testing_support::TempDir dir;
  const fs::path target = dir / "cache/ads/clip.webm";
  ASSERT_TRUE(files::writeAtomic(target, std::string_view("the old clip")));
  const std::size_t size = 8 * kMiB;  // over the in-memory cap, under the download's
  auto req = http.download(server.url("/held/" + std::to_string(size)), target);
  EXPECT_EQ(req->maxReplyBytes(), eng::reply_caps::kCreative);

  // The first half is on disk, in the temporary, while the server holds the rest.
  const auto onDisk = [&] {
    const auto temporaries = files::listTemporaries(target);
    std::error_code ec;
    return temporaries.size() == 1 && fs::file_size(temporaries[0], ec) == size / 2;
  };
  ASSERT_TRUE(runFramesUntil(onDisk));
  EXPECT_EQ(files::readText(target), "the old clip");
  EXPECT_TRUE(req->text().empty()) << "a download's body is not kept in memory";

  server.release();
  ASSERT_TRUE(finish(req));
  ASSERT_EQ(req->outcome(), HttpOutcome::Success) << req->error();
  EXPECT_EQ(req->receivedBytes(), size);
  const auto written = files::readFile(target, size);
  ASSERT_TRUE(written.ok()) << written.problem;
  EXPECT_TRUE(written.bytes == pattern(0, size)) << "the file differs from what was sent";
  EXPECT_TRUE(files::listTemporaries(target).empty());
  EXPECT_EQ(http.activeCount(), 0u);

  // A chunked download, and an empty body, land the same way.
  auto chunked = http.download(server.url("/chunked/" + std::to_string(3 * kMiB)), dir / "chunked.bin");
  auto empty = http.download(server.url("/sized/0"), dir / "empty.bin");
  ASSERT_TRUE(finish(chunked));
  ASSERT_TRUE(finish(empty));
  ASSERT_EQ(chunked->outcome(), HttpOutcome::Success) << chunked->error();
  EXPECT_TRUE(files::readFile(dir / "chunked.bin", 4 * kMiB).bytes == pattern(0, 3 * kMiB));
  ASSERT_EQ(empty->outcome(), HttpOutcome::Success) << empty->error();
  EXPECT_EQ(files::readText(dir / "empty.bin"), "");
}

TEST_F(HttpReplySizeTest, AFailedDownloadLeavesTheTargetAsItWasAndNoTemporary) {
  enum class Ending { Abort, Drop, Timeout, OverCapChunked, OverCapByLength, ConnectionCut };
  struct Case {
    const char* what;
    Ending ending;
    HttpOutcome outcome;
    const char* error;  // a part of the error text
  };
  const Case cases[] = {
      {"aborted mid-body", Ending::Abort, HttpOutcome::ConnectionError, "Request aborted"},
      {"dropped mid-body", Ending::Drop, HttpOutcome::InProgress, ""},
      {"timed out mid-body", Ending::Timeout, HttpOutcome::ConnectionError, "timed out"},
      {"over its cap, chunked", Ending::OverCapChunked, HttpOutcome::DataProcessingError, "cap of 4 MiB"},
      {"over its cap by its length", Ending::OverCapByLength, HttpOutcome::DataProcessingError,
       "cap of 4 MiB"},
      {"connection cut mid-body", Ending::ConnectionCut, HttpOutcome::ConnectionError, "closed"},
  };
  // Promises 8 MiB, sends 2 MiB and closes.
  RawServer cut("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(8 * kMiB) + "\r\n\r\n", 2 * kMiB);
  const std::string held = server.url("/held/" + std::to_string(8 * kMiB));
  for (const Case& c : cases) {
    for (const bool targetExists : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (targetExists ? ", over an old file" : ", no old file"));
      testing_support::TempDir dir;
      const fs::path target = dir / "icon.png";
      if (targetExists) {
        ASSERT_TRUE(files::writeAtomic(target, std::string_view("the old icon")));
      }
      eng::HttpOptions options = capOf(4 * kMiB);
      eng::HttpRequestPtr req;
      switch (c.ending) {
        case Ending::Abort:
        case Ending::Drop:
          req = http.download(held, target, capOf(16 * kMiB));
          break;
        case Ending::Timeout:
          options.maxReplyBytes = 16 * kMiB;
          options.timeoutSeconds = 0.5;
          req = http.download(held, target, options);
          break;
        case Ending::OverCapChunked:
          req = http.download(server.url("/chunked/" + std::to_string(6 * kMiB)), target, options);
          break;
        case Ending::OverCapByLength:
          req = http.download(server.url("/sized/" + std::to_string(6 * kMiB)), target, options);
          break;
        case Ending::ConnectionCut:
          req = http.download(cut.url("/icon.png"), target, capOf(16 * kMiB));
          break;
      }
      if (c.ending == Ending::Abort || c.ending == Ending::Drop) {
        // Stopped while part of the body sits in the temporary.
        ASSERT_TRUE(runFramesUntil(
            [&] { return req->receivedBytes() > 0 && files::listTemporaries(target).size() == 1; }));
        if (c.ending == Ending::Abort) {
          req->abort();
        } else {
          req.reset();
        }
      }
      ASSERT_TRUE(runFramesUntil([&] { return (!req || req->isDone()) && http.activeCount() == 0; }));
      if (req) {
        EXPECT_EQ(req->outcome(), c.outcome);
        EXPECT_NE(req->error().find(c.error), std::string::npos) << req->error();
      }
      EXPECT_TRUE(files::listTemporaries(target).empty());
      EXPECT_EQ(files::readText(target),
                targetExists ? std::optional<std::string>("the old icon") : std::nullopt);
    }
  }
}

TEST_F(HttpReplySizeTest, AFailingDiskWriteStopsTheDownloadAndRemovesTheTemporary) {
  testing_support::TempDir dir;
  const fs::path target = dir / "clip.webm";
  ASSERT_TRUE(files::writeAtomic(target, std::string_view("the old clip")));
  // Files of this process may not grow past 2 MiB: writes past it fail (EFBIG).
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = 2 * kMiB;
  auto* const oldSignal = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  auto req = http.download(server.url("/sized/" + std::to_string(8 * kMiB)), target);
  const bool settled = settle(req);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::signal(SIGXFSZ, oldSignal);

  ASSERT_TRUE(settled);
  EXPECT_EQ(req->outcome(), HttpOutcome::DataProcessingError);
  EXPECT_NE(req->error().find("Could not write the download to " + target.string()), std::string::npos)
      << req->error();
  EXPECT_LT(req->receivedBytes(), 8 * kMiB) << "the transfer went on after the write failed";
  EXPECT_TRUE(files::listTemporaries(target).empty());
  EXPECT_EQ(files::readText(target), "the old clip");
}

TEST_F(HttpReplySizeTest, EachPollTakesInABoundedShareOfTheBody) {
  struct Case {
    const char* what;
    std::size_t bytesPerPoll;
    std::chrono::microseconds timePerPoll;
    std::size_t mostPerPoll;
  };
  // One read of curl's hands over at most 16 KiB; a poll passes its share by at
  // most one (two, for slack: unbounded, a poll takes whatever has arrived).
  constexpr std::size_t kRead = 16 * 1024;
  const Case cases[] = {
      {"by bytes", 256 * 1024, std::chrono::microseconds(1'000'000), 256 * 1024 + 2 * kRead},
      {"by time: none left after the first piece", 64 * kMiB, std::chrono::microseconds(0), 2 * kRead},
  };
  testing_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    http.bytesPerPoll = c.bytesPerPoll;
    http.timePerPoll = c.timePerPoll;
    auto inMemory = http.get(server.url("/sized/" + std::to_string(kMiB)));
    auto toFile = http.download(server.url("/chunked/" + std::to_string(4 * kMiB)), dir / "share.bin");
    std::uint64_t last = 0, mostInOnePoll = 0;
    int polls = 0;
    while ((!inMemory->isDone() || !toFile->isDone()) && polls < 20000) {
      http.poll();
      ++polls;
      const std::uint64_t now = inMemory->receivedBytes() + toFile->receivedBytes();
      mostInOnePoll = std::max(mostInOnePoll, now - last);
      last = now;
      std::this_thread::sleep_for(1ms);  // time for more to arrive than a poll may take
    }
    ASSERT_EQ(inMemory->outcome(), HttpOutcome::Success) << inMemory->error();
    ASSERT_EQ(toFile->outcome(), HttpOutcome::Success) << toFile->error();
    EXPECT_EQ(last, 5 * kMiB);
    EXPECT_LE(mostInOnePoll, c.mostPerPoll);
  }
}

}  // namespace
