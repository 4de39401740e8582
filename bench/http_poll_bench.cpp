// What one frame's HttpClient::poll() costs while a huge or a slow reply arrives
// from a local server (127.0.0.1): a 500 MB download streamed to disk, 500 MB
// replies refused by the in-memory cap (by their length, or stopped where they pass
// it) and a download trickling in for a few seconds.
// Polls at 60 frames per second and prints name=value lines per case: the median,
// 99th percentile and worst poll in wall time and in the main thread's CPU time
// (wall time includes the moments the OS ran something else instead, counted as
// preempted polls), the frames and seconds it took, and memory.
//
// The server's threads run as batch threads: a remote server's sends never wake a
// thread on the game's CPU, but a local one's would preempt the polling thread
// each time a read frees room in the socket (BENCH_SERVER_NORMAL=1 shows that).
#include <httplib.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

void asRemoteServer() {
  if (std::getenv("BENCH_SERVER_NORMAL")) return;
  const sched_param normal{};
  ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &normal);
}

// Serves "/huge" (kHugeBytes with a Content-Length, written as fast as the socket
// takes it), "/huge-chunked" (the same without a length) and "/slow" (chunked, one
// piece every 20 ms).
class LocalServer {
 public:
  LocalServer() : piece_(kPiece, 'x') {
    server_.Get("/huge", [this](const httplib::Request&, httplib::Response& res) {
      asRemoteServer();
      res.set_content_provider(kHugeBytes, "application/octet-stream",
                               [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 (void)offset;
                                 return sink.write(piece_.data(), std::min(length, piece_.size()));
                               });
    });
    server_.Get("/huge-chunked", [this](const httplib::Request&, httplib::Response& res) {
      asRemoteServer();
      res.set_chunked_content_provider("application/octet-stream",
                                       [this](std::size_t offset, httplib::DataSink& sink) {
                                         if (offset >= kHugeBytes) {
                                           sink.done();
                                           return true;
                                         }
                                         return sink.write(piece_.data(), piece_.size());
                                       });
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      asRemoteServer();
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
  std::vector<double> cpuUs;    // the polling thread's CPU time within each poll
  std::vector<double> takenKb;  // body data each poll took in
  int preempted = 0;            // polls during which the OS switched the thread out
  double seconds = 0.0;
};

double threadCpuUs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

long involuntarySwitches() {
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return u.ru_nivcsw;
}

// Polls once per 60 Hz frame until the request is done, timing each poll.
Figures pollUntilDone(eng::HttpClient& http, const eng::HttpRequestPtr& req) {
  Figures f;
  const auto start = std::chrono::steady_clock::now();
  auto frameStart = start;
  while (!req->isDone() || http.activeCount() > 0) {
    const long switches = involuntarySwitches();
    const std::uint64_t before = req->receivedBytes();
    const double cpu0 = threadCpuUs();
    const auto t0 = std::chrono::steady_clock::now();
    http.poll();
    const auto t1 = std::chrono::steady_clock::now();
    f.cpuUs.push_back(threadCpuUs() - cpu0);
    f.pollUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    if (involuntarySwitches() != switches) ++f.preempted;
    f.takenKb.push_back(static_cast<double>(req->receivedBytes() - before) / 1024.0);
    frameStart += kFrame;
    std::this_thread::sleep_until(frameStart);
  }
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return f;
}

// Median, 99th percentile and worst, in milliseconds.
struct Spread {
  double median = 0.0, p99 = 0.0, max = 0.0;
};
Spread spread(std::vector<double> us) {
  if (us.empty()) return {};
  std::sort(us.begin(), us.end());
  const auto at = [&](double q) { return us[std::min(us.size() - 1, std::size_t(q * us.size()))] / 1000.0; };
  return {at(0.5), at(0.99), us.back() / 1000.0};
}

void report(const char* name, const eng::HttpRequestPtr& req, const Figures& f) {
  const Spread wall = spread(f.pollUs), cpu = spread(f.cpuUs);
  std::printf("%s: %s\n", name, req->succeeded() ? "success" : req->error().c_str());
  const auto line = [name](const char* figure, double value, const char* format = "%.3f") {
    std::printf("%s_%s=", name, figure);
    std::printf(format, value);
    std::printf("\n");
  };
  line("poll_median_ms", wall.median);
  line("poll_p99_ms", wall.p99);
  line("poll_max_ms", wall.max);
  line("poll_cpu_median_ms", cpu.median);
  line("poll_cpu_p99_ms", cpu.p99);
  line("poll_cpu_max_ms", cpu.max);
  line("polls_preempted", f.preempted, "%.0f");
  // The polls over 1 ms of CPU, and what the costliest one took in.
  const auto over = std::count_if(f.cpuUs.begin(), f.cpuUs.end(), [](double us) { return us > 1000.0; });
  line("polls_over_1ms_cpu", static_cast<double>(over), "%.0f");
  if (!f.cpuUs.empty()) {
    const auto worst = std::max_element(f.cpuUs.begin(), f.cpuUs.end()) - f.cpuUs.begin();
    line("costliest_poll_taken_kb", f.takenKb[static_cast<std::size_t>(worst)], "%.0f");
    line("poll_taken_median_kb", spread(f.takenKb).median * 1000.0, "%.0f");
  }
  line("frames", static_cast<double>(f.pollUs.size()), "%.0f");
  line("seconds", f.seconds, "%.2f");
  line("received_mb", static_cast<double>(req->receivedBytes()) / (1024.0 * 1024.0), "%.1f");
  line("rss_mb", bench_support::residentMb(), "%.1f");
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
    options.maxReplyBytes = 512ull << 20;
    auto req = http.download(server.url("/huge"), data / "huge.bin", options);
    report("huge_download", req, pollUntilDone(http, req));
    std::error_code ec;
    std::printf("huge_download_file_bytes=%lld\n",
                static_cast<long long>(fs::file_size(data / "huge.bin", ec)));
    fs::remove(data / "huge.bin", ec);
  }
  {
    auto req = http.get(server.url("/huge"));  // the in-memory cap refuses its length
    report("huge_get", req, pollUntilDone(http, req));
  }
  {
    auto req = http.get(server.url("/huge-chunked"));  // stopped where it passes the cap
    report("huge_chunked_get", req, pollUntilDone(http, req));
  }
  {
    auto req = http.download(server.url("/slow"), data / "slow.bin");
    report("slow_download", req, pollUntilDone(http, req));
  }
  fs::remove_all(data);
  return 0;
}
