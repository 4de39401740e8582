// One HTTP transfer, shared between the caller and the HttpClient that drives it.
// A routine waits for it with `co_await *request;` (it has isDone()). Dropping the
// last handle or calling abort() mid-flight takes the transfer off the client.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace eng {

class HttpClient;
class DownloadSink;

// Largest reply bodies taken, by kind (HttpOptions::maxReplyBytes). A reply that
// grows past its cap is stopped there and fails; nothing of it is kept.
namespace reply_caps {
inline constexpr std::uint64_t kJson = 1ull << 20;       // backend records, pages: get() and post()
inline constexpr std::uint64_t kCreative = 64ull << 20;  // house-ad images and videos: download()
}  // namespace reply_caps

enum class HttpOutcome {
  InProgress,
  Success,
  ConnectionError,      // no reply: refused, unresolved, timed out, aborted, scheme refused
  ProtocolError,        // a reply with an HTTP error status (400 and above)
  DataProcessingError,  // a reply that could not be handled (bad encoding, over its size cap,
                        // file write failed)
};

struct HttpOptions {
  double connectTimeoutSeconds = 10.0;
  double timeoutSeconds = 30.0;  // whole transfer, connection included
  // Largest body taken (after any content decoding); unset: reply_caps::kJson for
  // get() and post(), reply_caps::kCreative for download() (set in
  // HttpClient::defaults, it holds for every kind). A download's body of an error
  // status is kept in memory instead of its file, so it gets at most kJson.
  std::optional<std::uint64_t> maxReplyBytes;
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
  // ("HTTP/1.1 404 Not Found") for error statuses, a line naming the URL and the
  // cap for a reply over its cap.
  const std::string& error() const { return error_; }

  // The body as received. A download's body goes to its file instead: here only
  // the body of an error status. Empty after a reply went over its cap.
  const std::string& text() const { return body_; }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }
  // Reply header by name, any letter case; empty when absent.
  std::string header(const std::string& name) const;

  // For downloads: where the body goes once it has arrived (empty otherwise).
  const std::filesystem::path& targetPath() const { return target_; }
  // The size cap this request's body is held to.
  std::uint64_t maxReplyBytes() const { return cap_; }
  // Body bytes taken in so far (written to the file, for a download).
  std::uint64_t receivedBytes() const { return received_; }

  // Stops the transfer now; the request completes as ConnectionError ("Request aborted").
  // A download's temporary file is removed by the client's next polls (it counts in
  // HttpClient::activeCount() until then); its target is left as it was.
  void abort();

 private:
  friend class HttpClient;
  friend struct HttpClientAccess;
  struct Token {};

 public:
  // Made by HttpClient only (the token keeps others out while make_shared still works).
  HttpRequest(Token, HttpClient* client, Method method, std::string url, HttpOptions options);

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
  std::uint64_t cap_ = reply_caps::kJson;
  std::uint64_t bodyLimit_ =
      reply_caps::kJson;      // of this reply: cap_, at most kJson for a download's error body
  bool bodyStarted_ = false;  // the first body bytes have come
  std::uint64_t received_ = 0;
  bool overCap_ = false;
  bool paused_ = false;                 // by the body callback: the poll's share is used or the disk lags
  std::unique_ptr<DownloadSink> sink_;  // a download's file, once a good reply's body starts
  HttpOutcome outcome_ = HttpOutcome::InProgress;
  long status_ = 0;
  std::string error_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

}  // namespace eng
