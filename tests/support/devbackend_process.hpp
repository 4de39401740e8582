// The sample backend (tools/devbackend) run as a child process for a test: started
// on a free port of 127.0.0.1, its printed port read, its output collected, and
// stopped when the object goes (or the test process dies).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

class DevBackendProcess {
 public:
  // Runs `binary` with `args` (and `--port 0` unless they name a port) and waits
  // for its "listening" line.
  // When it exits first (a refused command line), exitCode() says how.
  DevBackendProcess(const std::filesystem::path& binary, const std::vector<std::string>& args = {});
  ~DevBackendProcess();
  DevBackendProcess(const DevBackendProcess&) = delete;
  DevBackendProcess& operator=(const DevBackendProcess&) = delete;

  bool listening() const { return port_ > 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:PORT" followed by `path`.
  std::string url(std::string_view path = "") const;
  // Standard output and error so far.
  std::string output() const;
  // Waits until the output holds `text`; false after `timeout`.
  bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout) const;
  // Stops the server (SIGTERM) and returns its exit code (-1: killed or never ran).
  int stop();
  // The exit code once it has ended, by itself or by stop().
  std::optional<int> exitCode() const;

 private:
  void readOutput(int fd);

  pid_t pid_ = -1;
  int port_ = 0;
  std::thread reader_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string output_;
  bool outputClosed_ = false;
  std::optional<int> exitCode_;
};

}  // namespace testing_support
