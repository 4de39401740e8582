// HTTP client of the engine: libcurl's multi interface, driven once per frame on
// FramePhase::BeginFrame, so no transfer ever blocks a frame. Only http and https
// URLs are fetched; TLS peers and host names are verified. Every reply has a size
// cap (HttpOptions::maxReplyBytes), and each poll takes in a bounded number of
// bytes, so neither a huge nor a slow reply costs a frame more than a sliver.
//
//   auto req = HttpClient::of(engine).get(url);
//   co_await *req;
//   if (req->succeeded()) use(req->text()); else log(req->error());
//
// Failures are reported through the request's outcome and error text; logging
// them (with what to fix) is the caller's job, since only it knows the context.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/form.hpp"
#include "engine/net/http_request.hpp"

namespace eng {

class Engine;

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The engine's client, created on first use and polled every frame from then on.
  static HttpClient& of(Engine& engine);

  HttpOptions defaults;  // applied to requests made without their own options
  // One poll()'s share of body data, over all transfers: it stops taking data at
  // whichever comes first (after at least one piece), and the transfers go on at
  // the next poll. Bounds the main thread's part of a big reply per frame (curl's
  // reads and one copy).
  std::size_t bytesPerPoll = kBytesPerPoll;
  std::chrono::microseconds timePerPoll = kTimePerPoll;
  static constexpr std::size_t kBytesPerPoll = 1 << 20;
  static constexpr std::chrono::microseconds kTimePerPoll{500};

  HttpRequestPtr get(const std::string& url) { return get(url, defaults); }
  HttpRequestPtr get(const std::string& url, const HttpOptions& options);
  // POST of an application/x-www-form-urlencoded body built from the form's fields.
  HttpRequestPtr post(const std::string& url, const Form& form) { return post(url, form, defaults); }
  HttpRequestPtr post(const std::string& url, const Form& form, const HttpOptions& options);
  // GET whose body streams to an exclusive temporary file next to `path` as it
  // arrives (written off the main thread), then is flushed and renamed over `path`;
  // the request is done once the file is in place. Any failure (the transfer, the
  // size cap, the write, an abort) removes the temporary and leaves `path` as it
  // was; a failed write completes as DataProcessingError; an error status writes
  // nothing (its body is in text()).
  HttpRequestPtr download(const std::string& url, const std::filesystem::path& path) {
    return download(url, path, defaults);
  }
  HttpRequestPtr download(const std::string& url, const std::filesystem::path& path,
                          const HttpOptions& options);

  // Advances every transfer without waiting; completes the finished ones.
  void poll();

  // While on, only loopback addresses are reached (127.0.0.0/8, ::1): a request for
  // any other host fails at once, and a connection that a redirect or a name would
  // take elsewhere is refused. Tests and local runs turn it on; the environment
  // variable PERFECT_SPOT_LOOPBACK_ONLY=1 turns it on from the start.
  static bool loopbackOnly();
  static void setLoopbackOnly(bool on);

  // Transfers still running (downloads being written, and temporaries of ended
  // downloads still being removed, included).
  std::size_t activeCount() const;

 private:
  friend class HttpRequest;
  friend struct HttpClientAccess;
  HttpRequestPtr start(HttpRequest::Method method, const std::string& url, const HttpOptions& options,
                       std::string postBody, std::filesystem::path target);
  void release(HttpRequest& request);  // takes a transfer off the multi handle and drops its file
  void complete(HttpRequest& request, int curlCode);
  void resumePaused();
  void checkWrites();
  void dropSink(HttpRequest& request);  // aborts its file; the removal finishes in closing_
  // Each poll takes at least one piece, so that every transfer moves on.
  bool pollShareUsed() const {
    return takenThisPoll_ > 0 &&
           (takenThisPoll_ >= bytesPerPoll || std::chrono::steady_clock::now() >= pollDeadline_);
  }

  void* multi_ = nullptr;                               // CURLM*
  std::vector<HttpRequest*> active_;                    // in the multi handle
  std::vector<HttpRequest*> writing_;                   // downloads whose file is being put in place
  std::vector<std::unique_ptr<DownloadSink>> closing_;  // aborted files being removed
  std::size_t takenThisPoll_ = 0;                       // body bytes this poll, over all transfers
  std::chrono::steady_clock::time_point pollDeadline_;
  std::size_t resumeFrom_ = 0;  // the first paused transfer resumed next
};

}  // namespace eng
