// HTTP client of the engine: libcurl's multi interface, driven once per frame on
// FramePhase::BeginFrame, so no transfer ever blocks a frame. Only http and https
// URLs are fetched; TLS peers and host names are verified.
//
//   auto req = HttpClient::of(engine).get(url);
//   co_await *req;
//   if (req->succeeded()) use(req->text()); else log(req->error());
//
// Failures are reported through the request's outcome and error text; logging
// them (with what to fix) is the caller's job, since only it knows the context.
#pragma once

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

  HttpRequestPtr get(const std::string& url) { return get(url, defaults); }
  HttpRequestPtr get(const std::string& url, const HttpOptions& options);
  // POST of an application/x-www-form-urlencoded body built from the form's fields.
  HttpRequestPtr post(const std::string& url, const Form& form) { return post(url, form, defaults); }
  HttpRequestPtr post(const std::string& url, const Form& form, const HttpOptions& options);
  // GET whose body, on success, is written atomically to `path` (off the main
  // thread); the request is done once the file is in place. A failed write
  // completes as DataProcessingError; an error status writes nothing.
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

  // Transfers still running (downloads being written included).
  std::size_t activeCount() const { return active_.size() + writing_.size(); }

 private:
  friend class HttpRequest;
  HttpRequestPtr start(HttpRequest::Method method, const std::string& url, const HttpOptions& options,
                       std::string postBody, std::filesystem::path target);
  void release(HttpRequest& request);  // takes a transfer off the multi handle
  void complete(HttpRequest& request, int curlCode);
  void checkWrites();

  void* multi_ = nullptr;              // CURLM*
  std::vector<HttpRequest*> active_;   // in the multi handle
  std::vector<HttpRequest*> writing_;  // downloads whose file is being written
};

}  // namespace eng
