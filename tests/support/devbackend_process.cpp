// Child-process runs of the sample backend for tests.
#include "support/devbackend_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace testing_support {

namespace {

// Runs the sample backend as a child process and collects what it prints. The constructor forks,
// starts a reader thread on the pipe and waits until the listening line gives the port or the
// output ends. The thread shares output_ and outputClosed_ with the callers under mutex_ and
// signals changed_ at each change. stop() ends the child, reaps it and joins the thread; the
// destructor calls it too.
constexpr std::string_view kListening = "devbackend: listening on http://127.0.0.1:";
constexpr auto kStartLimit = std::chrono::seconds(30);

// A child ended by a signal has no exit code of its own and counts as -1.
int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

DevBackendProcess::DevBackendProcess(const std::filesystem::path& binary,
                                     const std::vector<std::string>& args) {
  std::vector<std::string> words = {binary.string()};
  // Port 0 lets the system pick a free one, which is then read from the output.
  if (std::find(args.begin(), args.end(), "--port") == args.end()) words.insert(words.end(), {"--port", "0"});
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change from here on.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // Close-on-exec, so a server started later does not hold this one's pipe open.
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // no server outlives a crashed test
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::dup2(pipeFds[1], STDERR_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (pid_ < 0) {
    ::close(pipeFds[0]);
    return;
  }
  reader_ = std::thread([this, fd = pipeFds[0]] { readOutput(fd); });

  std::unique_lock lock(mutex_);
  // Waits for the whole line: a read may end in the middle of the port, and "80" of "8080" would
  // pass for a number.
  changed_.wait_for(lock, kStartLimit, [this] {
    const std::size_t at = output_.find(kListening);
    return outputClosed_ || (at != std::string::npos && output_.find('\n', at) != std::string::npos);
  });
  if (const std::size_t at = output_.find(kListening); at != std::string::npos)
    port_ = std::atoi(output_.c_str() + at + kListening.size());
  // No port and a closed output mean the child gave up, so it is reaped here. pid_ becomes -1 so
  // that stop() does not signal or wait for it again.
  if (port_ <= 0 && outputClosed_) {
    lock.unlock();
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) exitCode_ = exitCodeOf(status);
    pid_ = -1;
  }
}

DevBackendProcess::~DevBackendProcess() {
  stop();
  if (reader_.joinable()) reader_.join();
}

void DevBackendProcess::readOutput(int fd) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Taken only after read() returns, so a silent server does not block output() or the waiting
    // calls.
    std::lock_guard lock(mutex_);
    if (n <= 0) {
      outputClosed_ = true;
      changed_.notify_all();
      break;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    changed_.notify_all();
  }
  ::close(fd);
}

std::string DevBackendProcess::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string DevBackendProcess::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

bool DevBackendProcess::waitForOutput(std::string_view text, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return output_.find(text) != std::string::npos; });
}

int DevBackendProcess::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) exitCode_ = exitCodeOf(status);
    pid_ = -1;
  }
  // With the child gone its end of the pipe is closed, so the reader meets the end of the output
  // and finishes.
  if (reader_.joinable()) reader_.join();
  return exitCode_.value_or(-1);
}

std::optional<int> DevBackendProcess::exitCode() const { return exitCode_; }

}  // namespace testing_support
