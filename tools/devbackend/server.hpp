// The sample backend's HTTP server: the contract's endpoints answered from the
// fixture folder through the fault switches, every request logged to stdout and
// recorded, and the control endpoints (127.0.0.1 only):
//   GET  /__requests  the recorded requests as JSON
//   GET  /__control   the fault switches in force
//   POST /__control   {"clearFaults": bool, "clearRequests": bool, "faults": {PATH: {switches}}}
#pragma once

#include <string>

#include <httplib.h>

#include "fault_switches.hpp"
#include "fixture_folder.hpp"
#include "request_log.hpp"

namespace devbackend {

inline constexpr const char* kRequestsPath = "/__requests";
inline constexpr const char* kControlPath = "/__control";

class Server {
 public:
  explicit Server(FixtureFolder fixtures);
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  FaultTable& faults() { return faults_; }
  // Binds 127.0.0.1:port (0: a free port); the port bound, or -1.
  int bind(int port);
  // Serves until stop(); false when the server could not run.
  bool run();
  void stop() { http_.stop(); }

 private:
  void handle(const httplib::Request& req, httplib::Response& res);
  void handleControl(const httplib::Request& req, httplib::Response& res);

  FixtureFolder fixtures_;
  FaultTable faults_;
  RequestLog log_;
  httplib::Server http_;
};

// A request line for the log: method, path, fields (signatures shortened), status.
std::string describeRequest(const RecordedRequest& request, const FaultSwitches& applied);

}  // namespace devbackend
