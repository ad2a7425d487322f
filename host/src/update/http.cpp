/*
 * Performs blocking GET requests with libcurl and turns status codes into readable text. Each call
 * uses its own handle, header list and response, so calls share nothing but the one-time library
 * setup. A result holds a response whenever the transfer completed, whatever its HTTP status;
 * `error` is for transfers that did not.
 */
#include "update/http.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace sonvera::update {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl calls this for each piece of the body as it arrives. Returning any number other than the
// bytes received would make it abort the transfer.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Global setup should happen once, before handles are used. call_once makes simultaneous first
// requests wait until it has finished.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpResult http_get(const HttpRequest& request) {
  init_curl_once();
  HttpResult result;
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    result.error = "could not create an HTTP session";
    return result;
  }
  // libcurl does not copy the header list, so it has to stay alive until the transfer is over.
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& header : request.headers) {
    // Appending to a non-empty list returns the same head pointer. The old pointer is therefore
    // released before reset, which would otherwise free the list it is about to hold. On failure
    // the old list is untouched and still owned by `headers`.
    curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
    if (grown == nullptr) {
      result.error = "out of memory";
      return result;
    }
    (void)headers.release();
    headers.reset(grown);
  }
  HttpResponse response;
  // Starts zeroed, so an empty buffer after a failure means libcurl left no detail and the generic
  // text for the code is used.
  char error_buffer[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, request.max_redirects);
  // Limits both the first request and any redirect to http and https, so a redirect cannot lead to
  // another scheme such as file.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Keeps libcurl from using signals for timeouts, which matters because requests can run on a
  // background thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
  CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    result.error = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
    return result;
  }
  // A 404 also arrives here, since libcurl treats it as a completed transfer. Callers must check
  // the status themselves.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  result.response = std::move(response);
  return result;
}

std::string status_with_reason(long status) {
  struct Phrase {
    long code;
    const char* text;
  };
  static constexpr Phrase kPhrases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non-Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  // The number is kept as the fallback: 404 finds its phrase and gives `404 Not Found`, while 299
  // matches no row and stays `299`.
  std::string out = std::to_string(status);
  for (const auto& phrase : kPhrases) {
    if (phrase.code == status) return out + " " + phrase.text;
  }
  return out;
}

}  // namespace sonvera::update
