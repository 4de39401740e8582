// Transfers on libcurl's multi handle; completion, status text and downloads.
#include "engine/net/http_client.hpp"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"

namespace eng {

namespace {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

bool hasAllowedScheme(const std::string& url) {
  const std::string head = lower(url.substr(0, 8));
  return head.starts_with("http://") || head.starts_with("https://");
}

// Reason phrases for replies that carry none (HTTP/2 has no reason phrase).
const char* standardReason(long status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 413:
      return "Payload Too Large";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return status >= 500 ? "Server Error" : "Client Error";
  }
}

// "HTTP/1.1 404 Not Found": the status line as received, completed with the
// standard reason when the server sent none.
std::string statusText(const std::string& statusLine, long status) {
  std::string line = trim(statusLine);
  const std::string code = std::to_string(status);
  if (line.empty()) return "HTTP/1.1 " + code + " " + standardReason(status);
  if (line.ends_with(code)) line += std::string(" ") + standardReason(status);
  return line;
}

// A reply arrived but could not be taken in.
bool isDataError(CURLcode code) {
  return code == CURLE_BAD_CONTENT_ENCODING || code == CURLE_WRITE_ERROR || code == CURLE_FILESIZE_EXCEEDED ||
         code == CURLE_OUT_OF_MEMORY;
}

std::string schemeOf(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon > 16) return "none";
  return url.substr(0, colon);
}

}  // namespace

// ---- request -------------------------------------------------------------------
HttpRequest::~HttpRequest() {
  if (client_) client_->release(*this);
  if (write_.valid()) write_.wait();  // a download's file write must not outlive its data
}

std::string HttpRequest::header(const std::string& name) const {
  auto it = headers_.find(lower(name));
  return it == headers_.end() ? std::string() : it->second;
}

void HttpRequest::abort() {
  if (isDone()) return;
  if (client_) client_->release(*this);
  finish(HttpOutcome::ConnectionError, status_, "Request aborted");
}

void HttpRequest::finish(HttpOutcome outcome, long status, std::string error) {
  outcome_ = outcome;
  status_ = status;
  error_ = std::move(error);
}

// ---- client --------------------------------------------------------------------
namespace {

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  body->append(data, size * count);
  return size * count;
}

}  // namespace

struct HttpClientAccess {
  // Each reply (a redirect, a 100 Continue) starts with its status line: headers
  // before it belong to an earlier reply.
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& r = *static_cast<HttpRequest*>(user);
    const std::string line = trim(std::string_view(data, size * count));
    if (line.starts_with("HTTP/")) {
      r.statusLine_ = line;
      r.headers_.clear();
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
      r.headers_[lower(trim(std::string_view(line).substr(0, colon)))] =
          trim(std::string_view(line).substr(colon + 1));
    }
    return size * count;
  }
};

HttpClient::HttpClient() {
  initCurlOnce();
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  for (HttpRequest* r : std::vector<HttpRequest*>(active_)) {
    release(*r);
    r->finish(HttpOutcome::ConnectionError, 0, "HTTP client shut down");
  }
  for (HttpRequest* r : std::vector<HttpRequest*>(writing_)) {
    const bool written = r->write_.get();
    release(*r);
    if (written)
      r->finish(HttpOutcome::Success, r->status_, "");
    else
      r->finish(HttpOutcome::DataProcessingError, r->status_,
                "Could not write the download to " + r->target_.string());
  }
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient& HttpClient::of(Engine& engine) {
  if (auto* c = engine.service<HttpClient>()) return *c;
  HttpClient& c = engine.setService(std::make_unique<HttpClient>());
  engine.hook(FramePhase::BeginFrame, [&c] { c.poll(); });
  return c;
}

HttpRequestPtr HttpClient::get(const std::string& url, const HttpOptions& options) {
  return start(HttpRequest::Method::Get, url, options, {}, {});
}

HttpRequestPtr HttpClient::post(const std::string& url, const Form& form, const HttpOptions& options) {
  return start(HttpRequest::Method::Post, url, options, form.encode(), {});
}

HttpRequestPtr HttpClient::download(const std::string& url, const std::filesystem::path& path,
                                    const HttpOptions& options) {
  return start(HttpRequest::Method::Get, url, options, {}, path);
}

namespace {

std::atomic<int>& loopbackSwitch() {
  static std::atomic<int> on{[] {
    const char* env = std::getenv("PERFECT_SPOT_LOOPBACK_ONLY");
    return env && std::string(env) == "1" ? 1 : 0;
  }()};
  return on;
}

// The host of an http(s) URL, without brackets or port ("" when there is none).
std::string hostOf(const std::string& url) {
  const auto start = url.find("://");
  if (start == std::string::npos) return {};
  std::string rest = url.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') return rest.substr(1, rest.find(']') - 1);
  return rest.substr(0, rest.find(':'));
}

bool isLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Curl opens every connection through this while loopback-only is on: a name that
// resolves elsewhere, or a redirect to another host, gets no socket.
curl_socket_t openLoopbackSocket(void*, curlsocktype, struct curl_sockaddr* address) {
  bool loopback = false;
  if (address->family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
    loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  } else if (address->family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
    loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
  }
  if (!loopback) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype, address->protocol);
}

}  // namespace

bool HttpClient::loopbackOnly() { return loopbackSwitch().load() != 0; }
void HttpClient::setLoopbackOnly(bool on) { loopbackSwitch().store(on ? 1 : 0); }

HttpRequestPtr HttpClient::start(HttpRequest::Method method, const std::string& url,
                                 const HttpOptions& options, std::string postBody,
                                 std::filesystem::path target) {
  auto r = std::make_shared<HttpRequest>(HttpRequest::Token{}, this, method, url, options);
  r->target_ = std::move(target);
  if (!hasAllowedScheme(url)) {
    r->client_ = nullptr;
    r->finish(HttpOutcome::ConnectionError, 0,
              "Refused URL scheme '" + schemeOf(url) + "': only http and https are allowed");
    return r;
  }
  if (loopbackOnly() && !isLoopbackHost(hostOf(url))) {
    r->client_ = nullptr;
    r->finish(HttpOutcome::ConnectionError, 0,
              "Refused " + url + ": this run reaches loopback addresses only (PERFECT_SPOT_LOOPBACK_ONLY)");
    return r;
  }
  CURL* easy = multi_ ? curl_easy_init() : nullptr;
  if (!easy) {
    r->client_ = nullptr;
    r->finish(HttpOutcome::ConnectionError, 0, "Could not set up an HTTP transfer (libcurl)");
    return r;
  }
  r->easy_ = easy;
  r->errorBuffer_.assign(CURL_ERROR_SIZE, '\0');
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, r.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_.data());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Redirects stay on http/https too.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  if (loopbackOnly()) curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &openLoopbackSocket);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::max(0.001, options.connectTimeoutSeconds) * 1000.0));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::max(0.001, options.timeoutSeconds) * 1000.0));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, PS_PRODUCT_NAME "/" PS_VERSION);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r->body_);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, HttpClientAccess::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, r.get());
  if (method == HttpRequest::Method::Post) {
    // COPYPOSTFIELDS: curl keeps its own copy, so the body needs no owner here.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, postBody.c_str());
  }
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    r->easy_ = nullptr;
    r->client_ = nullptr;
    r->finish(HttpOutcome::ConnectionError, 0, "Could not start an HTTP transfer (libcurl)");
    return r;
  }
  active_.push_back(r.get());
  return r;
}

void HttpClient::release(HttpRequest& r) {
  if (r.easy_) {
    auto* easy = static_cast<CURL*>(r.easy_);
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    curl_easy_cleanup(easy);
    r.easy_ = nullptr;
  }
  std::erase(active_, &r);
  std::erase(writing_, &r);
  r.client_ = nullptr;
}

void HttpClient::poll() {
  if (multi_ && !active_.empty()) {
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(multi_), &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      HttpRequest* r = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
      if (r) complete(*r, msg->data.result);
    }
  }
  checkWrites();
}

void HttpClient::complete(HttpRequest& r, int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  long status = 0;
  curl_easy_getinfo(static_cast<CURL*>(r.easy_), CURLINFO_RESPONSE_CODE, &status);
  std::string curlMessage = r.errorBuffer_.c_str();
  if (curlMessage.empty()) curlMessage = curl_easy_strerror(code);
  // The handle goes now; the request keeps only its results.
  auto* easy = static_cast<CURL*>(r.easy_);
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
  curl_easy_cleanup(easy);
  r.easy_ = nullptr;
  std::erase(active_, &r);

  if (code != CURLE_OK) {
    r.client_ = nullptr;
    r.finish(isDataError(code) ? HttpOutcome::DataProcessingError : HttpOutcome::ConnectionError, status,
             curlMessage);
    return;
  }
  if (status >= 400) {
    r.client_ = nullptr;
    r.finish(HttpOutcome::ProtocolError, status, statusText(r.statusLine_, status));
    return;
  }
  r.status_ = status;
  if (r.target_.empty()) {
    r.client_ = nullptr;
    r.finish(HttpOutcome::Success, status, "");
    return;
  }
  // Large creatives must not stall the frame: the write runs on a worker thread.
  // It reads body_ and target_, which nothing changes until the write is done.
  HttpRequest* req = &r;
  r.write_ = std::async(std::launch::async, [req] { return files::writeAtomic(req->target_, req->body_); });
  writing_.push_back(&r);
}

void HttpClient::checkWrites() {
  for (HttpRequest* r : std::vector<HttpRequest*>(writing_)) {
    if (r->write_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
    const bool written = r->write_.get();
    std::erase(writing_, r);
    r->client_ = nullptr;
    if (written)
      r->finish(HttpOutcome::Success, r->status_, "");
    else
      r->finish(HttpOutcome::DataProcessingError, r->status_,
                "Could not write the download to " + r->target_.string() +
                    ": check that the folder is writable and the disk has room");
  }
}

}  // namespace eng
