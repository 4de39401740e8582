// perfect-spot-devbackend: the studio backend's stand-in for local play and
// integration tests. Listens on 127.0.0.1 only and answers from a fixture folder;
// fault switches come from --fault, --faults FILE or POST /__control.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "fault_switches.hpp"
#include "fixture_folder.hpp"
#include "server.hpp"

namespace {

// Starts the server in a fixed order: options, fixtures, faults, signal mask, port, signal thread,
// then run(), which holds the main thread until serving ends. Bad fixtures or fault settings exit
// with 2 before a port is taken; a failure to bind or serve exits with 1.
constexpr int kUsageError = 2;
constexpr int kServeError = 1;

// {"faults": {PATH: {switches}}}, the control endpoint's form.
bool loadFaultFile(const std::string& file, devbackend::FaultTable& faults, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = file + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Exceptions are off, so broken JSON comes back as a discarded value and fails the object test
  // below with the same message as a missing "faults" key.
  const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!doc.is_object() || !doc.contains("faults")) {
    error = file + ": expected {\"faults\": {\"/path\": {\"status\": 500}}}";
    return false;
  }
  if (!faults.replaceFromJson(doc["faults"], error)) {
    error = file + ": " + error;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Sample studio backend for local play and integration tests (127.0.0.1 only)",
               "perfect-spot-devbackend"};
  int port = 0;
  std::string fixtures = DEVBACKEND_FIXTURES;
  std::vector<std::string> faultTexts;
  std::string faultFile;
  app.add_option("--port", port, "port to listen on; 0 picks a free one (printed)")
      ->check(CLI::Range(0, 65535));
  app.add_option("--fixtures", fixtures, "fixture folder")->capture_default_str();
  app.add_option("--fault", faultTexts,
                 "PATH:SWITCH[=VALUE], repeatable: latency=MS, status=CODE, refusal=TEXT, body=TEXT, "
                 "malformed, truncate, drop, count=N; PATH is a path, a prefix ending in / or *");
  app.add_option("--faults", faultFile, "JSON file {\"faults\": {PATH: {switch: value}}}");
  // Returns from main by itself after --help or a bad option, so nothing below runs then.
  CLI11_PARSE(app, argc, argv);

  std::string error;
  auto folder = devbackend::FixtureFolder::load(fixtures, error);
  if (!folder) {
    std::fprintf(stderr, "devbackend: fixture folder %s: %s\n", fixtures.c_str(), error.c_str());
    return kUsageError;
  }
  devbackend::Server server(std::move(*folder));
  // The file goes first because it replaces a path's switches, while --fault adds to them. With
  // status 500 for "/a" in the file and --fault /a:latency=200, both hold; in the other order the
  // latency would be lost.
  if (!faultFile.empty() && !loadFaultFile(faultFile, server.faults(), error)) {
    std::fprintf(stderr, "devbackend: --faults %s\n", error.c_str());
    return kUsageError;
  }
  for (const auto& text : faultTexts) {
    if (!server.faults().addFromText(text, error)) {
      std::fprintf(stderr, "devbackend: --fault %s: %s\n", text.c_str(), error.c_str());
      return kUsageError;
    }
  }

  // A client that hangs up must not end the server; stop signals are taken by a
  // thread of their own so the server stops cleanly.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask, so it must be set before any are started. Otherwise a stop
  // signal could reach a thread that does not block it and end the process at once.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // With port 0 this is the port the system picked, which is why `bound` and not `port` is printed
  // below.
  const int bound = server.bind(port);
  if (bound < 0) {
    std::fprintf(stderr, "devbackend: cannot listen on 127.0.0.1:%d (in use?)\n", port);
    return kServeError;
  }
  // Detached because it may still be waiting in sigwait when run() returns without a signal. The
  // signal set is copied, the server is used by reference.
  std::thread([&server, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
  }).detach();

  std::printf("devbackend: fixtures from %s\n", fixtures.c_str());
  const auto faultsInForce = server.faults().toJson();
  if (!faultsInForce.empty()) std::printf("devbackend: faults %s\n", faultsInForce.dump().c_str());
  std::printf("devbackend: listening on http://127.0.0.1:%d\n", bound);
  // Output to a pipe is buffered and run() blocks next, so without the flush a program waiting for
  // the port line might not see it.
  std::fflush(stdout);
  const bool served = server.run();
  std::printf("devbackend: stopped\n");
  return served ? 0 : kServeError;
}
