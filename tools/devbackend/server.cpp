// Request handling of the sample backend: faults, fixtures, logs and control.
#include "server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "endpoints.hpp"

namespace devbackend {

namespace {

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr std::size_t kMaxRequestBytes = 1u << 20;

// One stdout line at a time, flushed, so a test reading the pipe sees it at once.
void say(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// cpp-httplib gives a handler no way to close its connection without a reply, so
// the socket is found by its two ports among our open descriptors and shut down;
// the client then reads end-of-stream before any byte, as when a server dies.
bool dropConnection(int localPort, int remotePort) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = -1;
    const std::string name = entry.path().filename().string();
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    sockaddr_in local{}, peer{};
    socklen_t size = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET)
      continue;
    size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;
    if (ntohs(local.sin_port) == localPort && ntohs(peer.sin_port) == remotePort)
      return ::shutdown(fd, SHUT_RDWR) == 0;
  }
  return false;
}

// JSON that no reader accepts, line by line (a two-line reply stays two lines):
// each line is cut before its last closing bracket.
std::string malformed(const std::string& body) {
  std::string out;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    if (const std::size_t close = line.find_last_of("}]"); close != std::string::npos) line.resize(close);
    out += line;
    if (end == body.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string queryOf(const std::string& target) {
  const std::size_t q = target.find('?');
  return q == std::string::npos ? std::string() : target.substr(q + 1);
}

std::string shortened(const std::string& secret) {
  if (secret.size() <= 8) return std::string(secret.size(), '*');
  return secret.substr(0, 6) + "...(" + std::to_string(secret.size()) + " chars)";
}

}  // namespace

std::string describeRequest(const RecordedRequest& request, const FaultSwitches& applied) {
  std::string line = "devbackend: " + request.method + " " + request.path;
  for (const auto& [name, value] : request.fields)
    line += " " + name + "=" + (name == "Signature" ? shortened(value) : value);
  line += request.status == 0 ? " -> dropped" : " -> " + std::to_string(request.status);
  if (applied.any()) line += " (faults " + applied.toJson().dump() + ")";
  return line;
}

Server::Server(FixtureFolder fixtures) : fixtures_(std::move(fixtures)) {
  http_.set_payload_max_length(kMaxRequestBytes);
  // cpp-httplib's default adds SO_REUSEPORT, which would let a second server share
  // a port in use and split the clients between them; a busy port is an error.
  http_.set_socket_options([](int sock) {
    const int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    if (req.path == kRequestsPath || req.path == kControlPath)
      handleControl(req, res);
    else
      handle(req, res);
  };
  http_.Get(".*", handler);
  http_.Post(".*", handler);
  http_.Put(".*", handler);
  http_.Patch(".*", handler);
  http_.Delete(".*", handler);
}

int Server::bind(int port) {
  if (port == 0) return http_.bind_to_any_port("127.0.0.1");
  return http_.bind_to_port("127.0.0.1", port) ? port : -1;
}

bool Server::run() { return http_.listen_after_bind(); }

void Server::handle(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest record{req.method, req.path,
                         parseFormFields(req.method == "POST" ? req.body : queryOf(req.target)), 0};
  const FaultSwitches f = faults_.take(req.path);
  if (f.latencyMs) std::this_thread::sleep_for(std::chrono::milliseconds(*f.latencyMs));

  if (f.drop.value_or(false)) {
    // What httplib writes after this goes to a closed socket and is lost.
    res.status = 500;
    if (!dropConnection(req.local_port, req.remote_port)) {
      say("devbackend: could not find the connection to drop; answering 500 instead");
      record.status = 500;
    }
    log_.add(record);
    say(describeRequest(record, f));
    return;
  }

  Reply reply;
  if (f.status) {
    reply = Reply{*f.status, kText, "devbackend: fault status " + std::to_string(*f.status) + "\n"};
  } else {
    const auto answered = answer(req.method, req.path, record.fields, fixtures_);
    reply = answered ? *answered : Reply{404, kText, "devbackend: nothing at " + req.path + "\n"};
    if (f.refusal)
      reply = Reply{200, kText, *f.refusal};
    else if (f.body)
      reply = Reply{200, reply.status == 200 ? reply.contentType : kText, *f.body};
    if (f.malformed.value_or(false)) reply.body = malformed(reply.body);
  }

  res.status = reply.status;
  if (f.truncate.value_or(false)) {
    // The whole length is announced; half is written, then the provider fails,
    // which makes the server close the connection mid-body.
    const std::string body = reply.body;
    res.set_content_provider(body.size(), reply.contentType,
                             [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset == 0 && body.size() > 1) sink.write(body.data(), body.size() / 2);
                               return false;
                             });
  } else {
    res.set_content(reply.body, reply.contentType);
  }
  record.status = reply.status;
  log_.add(record);
  say(describeRequest(record, f));
}

void Server::handleControl(const httplib::Request& req, httplib::Response& res) {
  // The port is bound to 127.0.0.1 alone; the check keeps it so if that changes.
  if (req.remote_addr != "127.0.0.1") {
    res.status = 403;
    res.set_content("devbackend: control requests are accepted from 127.0.0.1 only\n", kText);
    return;
  }
  const auto faultsReply = [this](httplib::Response& r) {
    nlohmann::json out;
    out["faults"] = faults_.toJson();
    r.set_content(out.dump(), "application/json");
  };
  if (req.path == kRequestsPath && req.method == "GET") {
    res.set_content(log_.toJsonText(), "application/json");
    return;
  }
  if (req.path == kControlPath && req.method == "GET") return faultsReply(res);
  if (req.path != kControlPath || req.method != "POST") {
    res.status = 405;
    res.set_content("devbackend: GET " + std::string(kRequestsPath) + ", GET or POST " + kControlPath + "\n",
                    kText);
    return;
  }

  const auto doc = nlohmann::json::parse(req.body, nullptr, false);
  std::string error;
  const auto refuse = [&res](const std::string& why) {
    res.status = 400;
    res.set_content("devbackend: " + why + "\n", kText);
    say("devbackend: control request refused: " + why);
  };
  if (!doc.is_object()) return refuse("the control body is a JSON object");
  for (const auto& [key, value] : doc.items()) {
    if (key != "faults" && key != "clearFaults" && key != "clearRequests")
      return refuse("unknown control key \"" + key + "\" (faults, clearFaults, clearRequests)");
    if (key != "faults" && !value.is_boolean()) return refuse(key + " must be true or false");
  }
  // A trial table first, so a wrong entry changes nothing.
  FaultTable trial;
  if (doc.contains("faults") && !trial.replaceFromJson(doc["faults"], error)) return refuse(error);

  if (doc.value("clearFaults", false)) faults_.clear();
  if (doc.value("clearRequests", false)) log_.clear();
  if (doc.contains("faults")) faults_.replaceFromJson(doc["faults"], error);
  say("devbackend: control: " + doc.dump());
  faultsReply(res);
}

}  // namespace devbackend
