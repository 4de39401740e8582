// What one frame's HttpClient::poll() costs while a huge or a slow reply arrives
// from a local server (127.0.0.1): a 500 MB download streamed to disk, a 500 MB
// reply refused by the in-memory cap, and a reply trickling in for a few seconds.
// Polls at 60 frames per second and prints name=value lines per case: the median,
// 99th percentile and worst poll, the frames and seconds it took, and memory.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/net/http_client.hpp"
#include "game_run.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::size_t kHugeBytes = 500'000'000;
constexpr std::size_t kPiece = 64 * 1024;
constexpr std::size_t kSlowBytes = 8 * 1024 * 1024;  // 128 pieces, one every 20 ms: about 2.6 s
constexpr auto kFrame = std::chrono::microseconds(16667);

// Serves "/huge" (kHugeBytes with a Content-Length, written as fast as the socket
// takes it) and "/slow" (chunked, one piece every 20 ms).
class LocalServer {
 public:
  LocalServer() : piece_(kPiece, 'x') {
    server_.Get("/huge", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kHugeBytes, "application/octet-stream",
                               [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 (void)offset;
                                 return sink.write(piece_.data(), std::min(length, piece_.size()));
                               });
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [this](std::size_t offset, httplib::DataSink& sink) {
                                         if (offset >= kSlowBytes) {
                                           sink.done();
                                           return true;
                                         }
                                         std::this_thread::sleep_for(20ms);
                                         return sink.write(piece_.data(), piece_.size());
                                       });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LocalServer() {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  std::string piece_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

struct Figures {
  std::vector<double> pollUs;
  double seconds = 0.0;
};

// Polls once per 60 Hz frame until the request is done, timing each poll.
Figures pollUntilDone(eng::HttpClient& http, const eng::HttpRequestPtr& req) {
  Figures f;
  const auto start = std::chrono::steady_clock::now();
  auto frameStart = start;
  while (!req->isDone() || http.activeCount() > 0) {
    const auto t0 = std::chrono::steady_clock::now();
    http.poll();
    const auto t1 = std::chrono::steady_clock::now();
    f.pollUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    frameStart += kFrame;
    std::this_thread::sleep_until(frameStart);
  }
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return f;
}

void report(const char* name, const eng::HttpRequestPtr& req, Figures f) {
  std::sort(f.pollUs.begin(), f.pollUs.end());
  const auto at = [&](double q) {
    return f.pollUs.empty() ? 0.0 : f.pollUs[std::min(f.pollUs.size() - 1, std::size_t(q * f.pollUs.size()))];
  };
  std::printf(
      "%s: outcome=%s frames=%zu seconds=%.2f poll_median_ms=%.3f poll_p99_ms=%.3f poll_max_ms=%.3f "
      "rss_mb=%.1f peak_rss_mb=%.1f\n",
      name, req->succeeded() ? "success" : req->error().c_str(), f.pollUs.size(), f.seconds, at(0.5) / 1000.0,
      at(0.99) / 1000.0, f.pollUs.empty() ? 0.0 : f.pollUs.back() / 1000.0, bench_support::residentMb(),
      bench_support::peakResidentMb());
  std::fflush(stdout);
}

}  // namespace

int main() {
  eng::log::setEcho(false);
  const fs::path data = fs::path(PS_SOURCE_DIR) / "build" / "bench-data" / "http";
  fs::remove_all(data);
  fs::create_directories(data);
  LocalServer server;
  eng::HttpClient http;

  {
    eng::HttpOptions options;
    options.timeoutSeconds = 120.0;
    auto req = http.download(server.url("/huge"), data / "huge.bin", options);
    report("huge_download", req, pollUntilDone(http, req));
    std::error_code ec;
    std::printf("huge_download_file_bytes=%lld\n",
                static_cast<long long>(fs::file_size(data / "huge.bin", ec)));
    fs::remove(data / "huge.bin", ec);
  }
  {
    eng::HttpOptions options;
    options.timeoutSeconds = 120.0;
    auto req = http.get(server.url("/huge"), options);
    report("huge_get", req, pollUntilDone(http, req));
  }
  {
    auto req = http.download(server.url("/slow"), data / "slow.bin");
    report("slow_download", req, pollUntilDone(http, req));
  }
  fs::remove_all(data);
  return 0;
}
