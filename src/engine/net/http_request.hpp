// One HTTP transfer, shared between the caller and the HttpClient that drives it.
// A routine waits for it with `co_await *request;` (it has isDone()). Dropping the
// last handle or calling abort() mid-flight takes the transfer off the client.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <span>
#include <string>

namespace eng {

class HttpClient;

enum class HttpOutcome {
  InProgress,
  Success,
  ConnectionError,      // no reply: refused, unresolved, timed out, aborted, scheme refused
  ProtocolError,        // a reply with an HTTP error status (400 and above)
  DataProcessingError,  // a reply that could not be handled (bad encoding, file write failed)
};

struct HttpOptions {
  double connectTimeoutSeconds = 10.0;
  double timeoutSeconds = 30.0;  // whole transfer, connection included
};

class HttpRequest {
 public:
  enum class Method { Get, Post };

  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  const std::string& url() const { return url_; }
  Method method() const { return method_; }

  bool isDone() const { return outcome_ != HttpOutcome::InProgress; }
  HttpOutcome outcome() const { return outcome_; }
  bool succeeded() const { return outcome_ == HttpOutcome::Success; }
  // 0 until a reply arrived (and for connection errors).
  long statusCode() const { return status_; }
  // Empty on success; curl's message for connection failures, the status line
  // ("HTTP/1.1 404 Not Found") for error statuses.
  const std::string& error() const { return error_; }

  const std::string& text() const { return body_; }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }
  // Reply header by name, any letter case; empty when absent.
  std::string header(const std::string& name) const;

  // For downloads: where the body goes once it has arrived (empty otherwise).
  const std::filesystem::path& targetPath() const { return target_; }

  // Stops the transfer now; the request completes as ConnectionError ("Request aborted").
  void abort();

 private:
  friend class HttpClient;
  friend struct HttpClientAccess;
  struct Token {};

 public:
  // Made by HttpClient only (the token keeps others out while make_shared still works).
  HttpRequest(Token, HttpClient* client, Method method, std::string url, HttpOptions options)
      : client_(client), method_(method), url_(std::move(url)), options_(options) {}

 private:
  void finish(HttpOutcome outcome, long status, std::string error);

  HttpClient* client_;
  Method method_;
  std::string url_;
  HttpOptions options_;
  void* easy_ = nullptr;  // CURL*, owned while in flight
  std::string postBody_;
  std::string body_;
  std::map<std::string, std::string> headers_;  // lower-case names
  std::string statusLine_;                      // last status line received
  std::string errorBuffer_;                     // curl's detailed message
  std::filesystem::path target_;
  std::future<bool> write_;  // background file write of a download
  HttpOutcome outcome_ = HttpOutcome::InProgress;
  long status_ = 0;
  std::string error_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

}  // namespace eng
