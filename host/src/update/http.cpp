/*
 * Performs blocking HTTP requests through libcurl, which is loaded at run time, and formats status
 * codes for messages. http_get builds a new session for each call, collects the body in a string
 * through append_body and returns either a response or an error text. The function table from
 * curl_api is shared between calls; handles, header lists and buffers belong to a single call.
 */
#include "update/http.hpp"

#include <curl/curl.h>

#include <memory>

#include "update/shared_library.hpp"

namespace sonvera::update {
namespace {

// The functions of libcurl the updater calls (see shared_library.hpp).
struct CurlApi {
  // Only the types come from curl.h, so the program builds without linking libcurl. Calls have to
  // go through this table.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// Loaded and initialised once; nothing when the library is missing.
const CurlApi* curl_api() {
  return load_once<CurlApi>("libcurl.so.4", [](const SharedLibrary& library, CurlApi& api) {
    // Global initialisation comes last because its pointer must be bound first, and libcurl
    // requires it before sessions are used. If it fails, the lambda yields false just as for an
    // absent symbol.
    return library.bind("curl_global_init", api.global_init) &&
           library.bind("curl_easy_init", api.easy_init) &&
           library.bind("curl_easy_setopt", api.easy_setopt) &&
           library.bind("curl_easy_perform", api.easy_perform) &&
           library.bind("curl_easy_getinfo", api.easy_getinfo) &&
           library.bind("curl_easy_strerror", api.easy_strerror) &&
           library.bind("curl_easy_cleanup", api.easy_cleanup) &&
           library.bind("curl_slist_append", api.slist_append) &&
           library.bind("curl_slist_free_all", api.slist_free_all) &&
           api.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  });
}

// libcurl calls this once per received piece, so it appends. Returning any number other than the
// bytes handed in would make libcurl abort the transfer.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

HttpResult http_get(const HttpRequest& request) {
  HttpResult result;
  const CurlApi* api = curl_api();
  if (!api) {
    result.error = "the HTTP library (libcurl.so.4) could not be loaded";
    return result;
  }
  const auto cleanup = [api](CURL* handle) { api->easy_cleanup(handle); };
  // The deleter runs on each return below, but not for a null handle, so a failed easy_init needs
  // no cleanup.
  std::unique_ptr<CURL, decltype(cleanup)> curl(api->easy_init(), cleanup);
  if (!curl) {
    result.error = "could not create an HTTP session";
    return result;
  }
  const auto free_list = [api](curl_slist* list) { api->slist_free_all(list); };
  std::unique_ptr<curl_slist, decltype(free_list)> headers(nullptr, free_list);
  for (const auto& header : request.headers) {
    // On failure slist_append returns null and leaves the old list intact; `headers` still owns it
    // and frees it on return.
    curl_slist* grown = api->slist_append(headers.get(), header.c_str());
    if (grown == nullptr) {
      result.error = "out of memory";
      return result;
    }
    (void)headers.release();
    // Appending to a non-empty list returns the same head. Without the release above, reset would
    // free the list it is about to hold.
    headers.reset(grown);
  }
  HttpResponse response;
  // Starts zeroed so that an empty first character later means libcurl left no detailed message.
  char error_buffer[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  // easy_setopt is variadic and called through a pointer, so the compiler does not check argument
  // types: numeric options must be passed as long, hence 1L. NOSIGNAL keeps libcurl from using
  // signals, which matters because the update flow can run on a background thread. The header
  // list, error buffer and body string are passed by address and must stay alive during the
  // transfer.
  const auto set = api->easy_setopt;
  set(h, CURLOPT_URL, request.url.c_str());
  set(h, CURLOPT_HTTPHEADER, headers.get());
  set(h, CURLOPT_FOLLOWLOCATION, 1L);
  set(h, CURLOPT_MAXREDIRS, request.max_redirects);
  set(h, CURLOPT_PROTOCOLS_STR, "http,https");
  set(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(h, CURLOPT_ACCEPT_ENCODING, "");
  set(h, CURLOPT_NOSIGNAL, 1L);
  set(h, CURLOPT_ERRORBUFFER, error_buffer);
  set(h, CURLOPT_WRITEFUNCTION, append_body);
  set(h, CURLOPT_WRITEDATA, &response.body);
  // CURLE_OK means the transfer worked, not that the server agreed: a 404 also arrives as a
  // response, and callers must look at its status. On a transfer error the partly received body is
  // dropped.
  CURLcode code = api->easy_perform(h);
  if (code != CURLE_OK) {
    result.error = error_buffer[0] != '\0' ? error_buffer : api->easy_strerror(code);
    return result;
  }
  // Writes a long through the pointer. After redirects it is the code of the last response
  // received.
  api->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  result.response = std::move(response);
  return result;
}

// Gives 404 as `404 Not Found`. A code without a table entry, such as 599, comes back as the bare
// number.
std::string status_with_reason(long status) {
  struct Phrase {
    long code;
    const char* text;
  };
  // Searched from the top, so order does not affect the result as long as each code appears once.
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
  std::string out = std::to_string(status);
  for (const auto& phrase : kPhrases) {
    if (phrase.code == status) return out + " " + phrase.text;
  }
  return out;
}

}  // namespace sonvera::update
