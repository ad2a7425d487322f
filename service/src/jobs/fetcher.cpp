/*
 * Downloads web pages through libcurl and makes the shorter first check of an address. Both paths
 * begin in start_transfer, which sets the schemes, redirects and address rule, then add their own
 * time limits and body callback. During the transfer libcurl calls back into open_socket, which
 * may refuse an address, and into the body callback, which may end the transfer. These callbacks
 * leave the reason in AddressGuard or Sink on the caller's stack, and it is read after
 * curl_easy_perform to choose the error.
 */
#include "jobs/fetcher.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>

#include "jobs/address_rule.hpp"
#include "util/text.hpp"

namespace sonvera::jobs {

bool is_web_address(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return false;
  bool ok = false;
  // With no flags set, libcurl does not guess a missing scheme, so example.com/a is refused here.
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
      const std::string s = util::lower_ascii(scheme);
      ok = (s == "http" || s == "https") && host[0] != '\0';
    }
    // Either pointer may still be null if its lookup failed; curl_free accepts that.
    curl_free(scheme);
    curl_free(host);
  }
  curl_url_cleanup(u);
  return ok;
}

namespace {

struct Sink {
  std::string bytes;
  std::int64_t max_bytes;
  bool too_large = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  // The limit itself is allowed: with max_bytes 100 and 90 held, 10 more fit and 11 do not.
  // libcurl delivers the body already decompressed, so this bounds the unpacked size.
  if (static_cast<std::int64_t>(sink->bytes.size() + n) > sink->max_bytes) {
    sink->too_large = true;
    return 0;  // aborts the transfer
  }
  sink->bytes.append(data, n);
  return n;
}

// The quick check wants the status, not the page: the first body bytes end it.
size_t stop_at_body(char*, size_t, size_t, void*) { return 0; }

std::string numeric_address(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  return text;
}

// Every connection of a transfer (redirects and second tries at other
// addresses of a name included) opens its socket here, with the address
// resolved and about to be connected to: a name whose answer changes
// between a check and the connect cannot get around it.
struct AddressGuard {
  bool allow_private = false;
  std::optional<std::string_view> (*rule)(const sockaddr*) = local_address_kind;
  // Stays set when a later address of the same name connects, so it means a refusal only together
  // with a failed connect.
  std::string refused;  // the last address refused, as the user is told it
};

// Returning CURL_SOCKET_BAD fails this one address; libcurl may go on to the name's next one. If
// none connects, the transfer ends with CURLE_COULDNT_CONNECT, which fetch and check look for.
curl_socket_t open_socket(void* user, curlsocktype purpose, curl_sockaddr* address) {
  auto* guard = static_cast<AddressGuard*>(user);
  if (purpose == CURLSOCKTYPE_IPCXN && !guard->allow_private) {
    if (const auto kind = guard->rule(&address->addr)) {
      guard->refused = numeric_address(&address->addr) + " (" + std::string(*kind) + ")";
      return CURL_SOCKET_BAD;
    }
  }
  // SOCK_CLOEXEC keeps the socket from being inherited by programs the process starts.
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::string host_of(const std::string& url) {
  std::string host;
  if (CURLU* u = curl_url()) {
    char* h = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK)
      host = h;
    curl_free(h);
    curl_url_cleanup(u);
  }
  return host;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// What a download and the quick check share: schemes, redirects, the
// address rule.
Easy start_transfer(const std::string& url, const FetchLimits& limits, AddressGuard& guard) {
  if (!is_web_address(url)) throw FetchError("only http and https addresses can be converted");
  Easy curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw FetchError("cannot start a download");
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Redirects may not lead to file:, ftp: or any other scheme.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
  // Without this libcurl may use signals to time out name lookups, which does not work in a
  // process with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "sonvera-service/1.0");
  guard.allow_private = limits.allow_private_addresses;
  // With no rule in the limits, the guard keeps its default, local_address_kind.
  if (limits.address_rule != nullptr) guard.rule = limits.address_rule;
  curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, open_socket);
  // libcurl keeps only the pointer, so the guard must outlive the transfer. Both callers declare
  // it before the handle, which is therefore destroyed first.
  curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &guard);
  // Through a proxy the address connected to would be the proxy's, never
  // the page's: with the rule on, pages are fetched directly.
  if (!limits.allow_private_addresses) curl_easy_setopt(c, CURLOPT_PROXY, "");
  return curl;
}

FetchError not_allowed(const AddressGuard& guard) {
  return FetchError(
      "The service does not fetch pages from local or private networks: this address leads to " +
          guard.refused + ".",
      FetchError::Why::NotAllowed);
}

}  // namespace

CurlFetcher::CurlFetcher(FetchLimits limits) : limits_(limits) {
  static std::once_flag once;
  // The global setup runs once per process, however many fetchers are built, and before any of
  // them creates a handle.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Fetched CurlFetcher::fetch(const std::string& url) {
  AddressGuard guard;
  Easy curl = start_transfer(url, limits_, guard);
  CURL* c = curl.get();
  Sink sink{{}, limits_.max_bytes};
  curl_easy_setopt(c, CURLOPT_TIMEOUT, limits_.timeout_s);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits_.connect_timeout_s);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits_.min_bytes_per_s);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits_.slow_window_s);
  // Stops early when the server announces a larger size; on_data covers a size that is not
  // announced or grows on unpacking.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.max_bytes));
  // The empty string offers every encoding this libcurl supports and has it unpack the answer.
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  CURLcode rc = curl_easy_perform(c);
  // Tested first, since a refused address would otherwise end as a plain connection failure
  // without its reason.
  if (rc == CURLE_COULDNT_CONNECT && !guard.refused.empty()) throw not_allowed(guard);
  // An abort by on_data comes back as a write error, so the flag must be looked at before the
  // general failure below.
  if (sink.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    throw FetchError("the document is larger than the service accepts");
  }
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    double took = 0;
    curl_easy_getinfo(c, CURLINFO_TOTAL_TIME, &took);
    // Different time limits end with the same code, so the elapsed time picks the message: with a
    // limit of 120 s, a stop at 35 s gets the first text and one at 120 s the second.
    if (took < static_cast<double>(limits_.timeout_s)) {
      throw FetchError("the download was slower than " + std::to_string(limits_.min_bytes_per_s) +
                       " bytes a second for " + std::to_string(limits_.slow_window_s) +
                       " seconds, and was given up");
    }
    throw FetchError("the download took longer than " + std::to_string(limits_.timeout_s) +
                     " seconds, and was given up");
  }
  if (rc != CURLE_OK) throw FetchError(std::string("download failed: ") + curl_easy_strerror(rc));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // Redirects have been followed by now, so this is the last answer's status; a 3xx that led
  // nowhere is refused as well.
  if (status < 200 || status > 299) {
    throw FetchError("the address answered with status " + std::to_string(status));
  }
  Fetched out;
  out.bytes = std::move(sink.bytes);
  char* ct = nullptr;
  // The string belongs to the handle and is copied before that is freed. Without a Content-Type
  // header the pointer is null and the field stays empty.
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct) out.content_type = ct;
  char* eff = nullptr;
  if (curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &eff) == CURLE_OK && eff) out.final_url = eff;
  return out;
}

// Throws only for the outcomes tested below and returns normally for the rest. A page with a body
// usually ends in a write error, because stop_at_body takes nothing, so the result code alone does
// not mean failure.
void CurlFetcher::check(const std::string& url) {
  AddressGuard guard;
  Easy curl = start_transfer(url, limits_, guard);
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits_.check_timeout_ms);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits_.check_connect_timeout_ms);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, stop_at_body);
  const CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_COULDNT_CONNECT && !guard.refused.empty()) throw not_allowed(guard);
  const std::string host = host_of(url);
  if (rc == CURLE_COULDNT_RESOLVE_HOST)
    throw FetchError("The site " + host + " could not be found: no such host name is known.",
                     FetchError::Why::Unreachable);
  long os_error = 0;
  // CURLE_COULDNT_CONNECT covers several causes; the system's error number singles out a refused
  // connection.
  curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &os_error);
  if (rc == CURLE_COULDNT_CONNECT && os_error == ECONNREFUSED)
    throw FetchError("The site " + host + " refused the connection.", FetchError::Why::Unreachable);
  long status = 0;
  // Stays 0 when no answer arrived, for example on a timeout, and so passes the test below.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400)
    throw FetchError("The site answered this address with status " + std::to_string(status) + ".",
                     FetchError::Why::Unreachable);
  // Anything else (slow, cut off, a secure connection that failed) the
  // download itself may still meet or overcome; its card will tell.
}

}  // namespace sonvera::jobs
