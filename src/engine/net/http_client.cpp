// Transfers on libcurl's multi handle; completion, status text, size caps, the
// per-poll share of body bytes and downloads streamed to disk.
#include "engine/net/http_client.hpp"
#include "engine/net/curl_library.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "engine/net/download_sink.hpp"

namespace eng {

namespace {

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

// The URL for a message, without its query: backend queries carry signatures.
std::string urlForMessage(const std::string& url) {
  const auto query = url.find_first_of("?#");
  return query == std::string::npos ? url : url.substr(0, query) + "?...";
}

std::string overCapText(const HttpRequest& r, std::uint64_t cap) {
  return "The reply from " + urlForMessage(r.url()) + " is larger than its cap of " + files::sizeText(cap) +
         "; it was stopped and nothing of it kept (HttpOptions::maxReplyBytes sets a larger cap)";
}

}  // namespace

// ---- request -------------------------------------------------------------------
HttpRequest::HttpRequest(Token, HttpClient* client, Method method, std::string url, HttpOptions options)
    : client_(client), method_(method), url_(std::move(url)), options_(options) {}

// A sink still here has finished: the client hands unfinished ones over before it
// lets go of a request.
HttpRequest::~HttpRequest() {
  if (client_) client_->release(*this);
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
struct HttpClientAccess {
  // Every body byte passes here, on the main thread inside poll(). Returning less
  // than `size * count` stops the transfer (a write error), returning
  // CURL_WRITEFUNC_PAUSE keeps this data in curl until the transfer is resumed.
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& r = *static_cast<HttpRequest*>(user);
    HttpClient& client = *r.client_;
    const std::size_t n = size * count;
    if (!r.bodyStarted_) startBody(r);
    if (r.received_ + n > r.bodyLimit_) {
      r.overCap_ = true;
      return 0;
    }
    if (r.sink_ && r.sink_->failed()) return 0;
    if (client.pollShareUsed() || (r.sink_ && r.sink_->full())) {
      r.paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    if (r.sink_)
      r.sink_->append(data, n);
    else
      r.body_.append(data, n);
    r.received_ += n;
    client.takenThisPoll_ += n;
    return n;
  }

  // The status is known once the body starts: a good reply of a download goes to
  // its file, anything else to memory.
  static void startBody(HttpRequest& r) {
    r.bodyStarted_ = true;
    long status = 0;
    curlLibrary().easy_getinfo(static_cast<CURL*>(r.easy_), CURLINFO_RESPONSE_CODE, &status);
    const bool download = !r.target_.empty();
    const bool toFile = download && status < 400;
    // A download's error body is held in memory, like a JSON reply.
    r.bodyLimit_ = download && !toFile ? std::min(r.cap_, reply_caps::kJson) : r.cap_;
    if (toFile) {
      r.sink_ = std::make_unique<DownloadSink>(r.target_);
      return;
    }
    // One allocation when the length is known, instead of copies as the body grows.
    curl_off_t length = -1;
    curlLibrary().easy_getinfo(static_cast<CURL*>(r.easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0 && static_cast<std::uint64_t>(length) <= r.bodyLimit_)
      r.body_.reserve(static_cast<std::size_t>(length));
  }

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
  // libcurl opens here, with the first client (after the first frame of a run).
  const CurlLibrary& curl = curlLibrary();
  multi_ = curl.ok() ? curl.multi_init() : nullptr;
}

HttpClient::~HttpClient() {
  for (HttpRequest* r : std::vector<HttpRequest*>(active_)) {
    release(*r);
    r->finish(HttpOutcome::ConnectionError, 0, "HTTP client shut down");
  }
  // Files whose whole body arrived are still put in place.
  for (HttpRequest* r : writing_) r->sink_->wait();
  checkWrites();
  closing_.clear();  // each waits for its temporary to go
  if (multi_) curlLibrary().multi_cleanup(static_cast<CURLM*>(multi_));
}

std::size_t HttpClient::activeCount() const {
  const auto removing = std::count_if(closing_.begin(), closing_.end(),
                                      [](const std::unique_ptr<DownloadSink>& s) { return !s->finished(); });
  return active_.size() + writing_.size() + static_cast<std::size_t>(removing);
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

// While loopback-only is on, no name is sent to a resolver unless the URL in use
// (a redirect's included) names a loopback host: even the lookup stays on the machine.
int startLoopbackResolve(void*, void*, void* easy) {
  char* url = nullptr;
  curlLibrary().easy_getinfo(static_cast<CURL*>(easy), CURLINFO_EFFECTIVE_URL, &url);
  return url && isLoopbackHost(hostOf(url)) ? 0 : 1;
}

}  // namespace

bool HttpClient::loopbackOnly() { return loopbackSwitch().load() != 0; }
void HttpClient::setLoopbackOnly(bool on) { loopbackSwitch().store(on ? 1 : 0); }

HttpRequestPtr HttpClient::start(HttpRequest::Method method, const std::string& url,
                                 const HttpOptions& options, std::string postBody,
                                 std::filesystem::path target) {
  auto r = std::make_shared<HttpRequest>(HttpRequest::Token{}, this, method, url, options);
  r->target_ = std::move(target);
  r->cap_ = options.maxReplyBytes.value_or(r->target_.empty() ? reply_caps::kJson : reply_caps::kCreative);
  r->bodyLimit_ = r->cap_;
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
  CURL* easy = multi_ ? curlLibrary().easy_init() : nullptr;
  if (!easy) {
    r->client_ = nullptr;
    const std::string& problem = curlLibrary().problem;
    r->finish(
        HttpOutcome::ConnectionError, 0,
        "Could not set up an HTTP transfer (" + (problem.empty() ? std::string("libcurl") : problem) + ")");
    return r;
  }
  r->easy_ = easy;
  r->errorBuffer_.assign(CURL_ERROR_SIZE, '\0');
  curlLibrary().easy_setopt(easy, CURLOPT_URL, url.c_str());
  curlLibrary().easy_setopt(easy, CURLOPT_PRIVATE, r.get());
  curlLibrary().easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorBuffer_.data());
  curlLibrary().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Redirects stay on http/https too.
  curlLibrary().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curlLibrary().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curlLibrary().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  if (loopbackOnly()) {
    curlLibrary().easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &openLoopbackSocket);
    curlLibrary().easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, &startLoopbackResolve);
    curlLibrary().easy_setopt(easy, CURLOPT_RESOLVER_START_DATA, easy);
  }
  curlLibrary().easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curlLibrary().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curlLibrary().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curlLibrary().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                            static_cast<long>(std::max(0.001, options.connectTimeoutSeconds) * 1000.0));
  curlLibrary().easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                            static_cast<long>(std::max(0.001, options.timeoutSeconds) * 1000.0));
  curlLibrary().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curlLibrary().easy_setopt(easy, CURLOPT_USERAGENT, PS_PRODUCT_NAME "/" PS_VERSION);
  // A Content-Length over the cap is refused before any body; the body callback
  // holds replies without one, or whose decoded body outgrows it, to the cap too.
  curlLibrary().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->cap_));
  curlLibrary().easy_setopt(easy, CURLOPT_WRITEFUNCTION, HttpClientAccess::onBody);
  curlLibrary().easy_setopt(easy, CURLOPT_WRITEDATA, r.get());
  curlLibrary().easy_setopt(easy, CURLOPT_HEADERFUNCTION, HttpClientAccess::onHeader);
  curlLibrary().easy_setopt(easy, CURLOPT_HEADERDATA, r.get());
  if (method == HttpRequest::Method::Post) {
    // COPYPOSTFIELDS: curl keeps its own copy, so the body needs no owner here.
    curlLibrary().easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody.size()));
    curlLibrary().easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, postBody.c_str());
  }
  if (curlLibrary().multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    curlLibrary().easy_cleanup(easy);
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
    curlLibrary().multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    curlLibrary().easy_cleanup(easy);
    r.easy_ = nullptr;
  }
  std::erase(active_, &r);
  std::erase(writing_, &r);
  dropSink(r);
  r.client_ = nullptr;
}

void HttpClient::dropSink(HttpRequest& r) {
  if (!r.sink_) return;
  r.sink_->abort();
  closing_.push_back(std::move(r.sink_));
}

void HttpClient::poll() {
  takenThisPoll_ = 0;
  pollDeadline_ = std::chrono::steady_clock::now() + timePerPoll;
  if (multi_ && !active_.empty()) {
    resumePaused();
    int running = 0;
    curlLibrary().multi_perform(static_cast<CURLM*>(multi_), &running);
    int queued = 0;
    while (CURLMsg* msg = curlLibrary().multi_info_read(static_cast<CURLM*>(multi_), &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      HttpRequest* r = nullptr;
      curlLibrary().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
      if (r) complete(*r, msg->data.result);
    }
  }
  checkWrites();
  std::erase_if(closing_, [](const std::unique_ptr<DownloadSink>& s) { return s->finished(); });
}

// Transfers paused for want of this poll's share, or for a disk that lagged, go
// on; each poll starts with another one, so that one transfer cannot take every
// poll's share. Resuming hands curl's held data to onBody at once.
void HttpClient::resumePaused() {
  const std::vector<HttpRequest*> order(active_);
  for (std::size_t i = 0; i < order.size() && !pollShareUsed(); ++i) {
    HttpRequest& r = *order[(resumeFrom_ + i) % order.size()];
    if (!r.paused_ || (r.sink_ && r.sink_->full())) continue;
    r.paused_ = false;
    const CURLcode code = curlLibrary().easy_pause(static_cast<CURL*>(r.easy_), CURLPAUSE_CONT);
    // The held data may have met a failed file: the transfer ends here, since curl
    // does not end it on its own then.
    if (code != CURLE_OK) complete(r, code);
  }
  ++resumeFrom_;
}

void HttpClient::complete(HttpRequest& r, int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  long status = 0;
  curlLibrary().easy_getinfo(static_cast<CURL*>(r.easy_), CURLINFO_RESPONSE_CODE, &status);
  std::string curlMessage = r.errorBuffer_.c_str();
  if (curlMessage.empty()) curlMessage = curlLibrary().easy_strerror(code);
  // The handle goes now; the request keeps only its results.
  auto* easy = static_cast<CURL*>(r.easy_);
  curlLibrary().multi_remove_handle(static_cast<CURLM*>(multi_), easy);
  curlLibrary().easy_cleanup(easy);
  r.easy_ = nullptr;
  std::erase(active_, &r);

  if (code != CURLE_OK && r.sink_ && r.sink_->failed() && !r.overCap_) {
    // The file's open or a write failed: checkWrites reports it once the worker has
    // stopped and removed the temporary.
    r.sink_->abort();
    r.status_ = status;
    writing_.push_back(&r);
    return;
  }
  if (code != CURLE_OK || status >= 400) {
    r.client_ = nullptr;
    dropSink(r);
    if (r.overCap_ || code == CURLE_FILESIZE_EXCEEDED) {
      std::string().swap(r.body_);  // nothing partial is kept, in memory or on disk
      r.finish(HttpOutcome::DataProcessingError, status, overCapText(r, r.bodyLimit_));
    } else if (code != CURLE_OK) {
      r.finish(isDataError(code) ? HttpOutcome::DataProcessingError : HttpOutcome::ConnectionError, status,
               curlMessage);
    } else {
      r.finish(HttpOutcome::ProtocolError, status, statusText(r.statusLine_, status));
    }
    return;
  }
  r.status_ = status;
  if (r.target_.empty()) {
    r.client_ = nullptr;
    r.finish(HttpOutcome::Success, status, "");
    return;
  }
  // The rest of the file, its flush and rename happen on the sink's worker; an
  // empty body never started one.
  if (!r.sink_) r.sink_ = std::make_unique<DownloadSink>(r.target_);
  r.sink_->commit();
  writing_.push_back(&r);
}

void HttpClient::checkWrites() {
  for (HttpRequest* r : std::vector<HttpRequest*>(writing_)) {
    if (!r->sink_->finished()) continue;
    std::erase(writing_, r);
    r->client_ = nullptr;
    const bool written = r->sink_->committed();
    const std::string problem = r->sink_->problem();
    r->sink_.reset();
    if (written)
      r->finish(HttpOutcome::Success, r->status_, "");
    else
      r->finish(HttpOutcome::DataProcessingError, r->status_,
                "Could not write the download to " + r->target_.string() + ": " + problem +
                    " (check that the folder is writable and the disk has room)");
  }
}

}  // namespace eng
