/*
 * Waits on sockets, writes error answers by hand as raw HTTP text, and judges when enough of a
 * request head has arrived. The functions share no state.
 */
#include "http/socket_io.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>

namespace sonvera::http {

using std::chrono::milliseconds;

int poll_socket(socket_t sock, short events, milliseconds timeout) {
  pollfd p{sock, events, 0};
  // poll() takes a negative timeout as "wait for ever", so a deadline already passed is raised to
  // 0 and returns at once.
  int ms = static_cast<int>(std::max<milliseconds::rep>(0, timeout.count()));
  int r;
  do {
    r = ::poll(&p, 1, ms);
  } while (r < 0 && errno == EINTR);
  return r;
}

std::string error_answer(int status, const char* type, const char* reason) {
  std::string body = nlohmann::json({{"error_reason", reason}, {"error_type", type}}).dump();
  // Any status but 400, 408 and 413 gets the text for 431.
  const char* text = status == 400   ? "Bad Request"
                     : status == 408 ? "Request Timeout"
                     : status == 413 ? "Payload Too Large"
                                     : "Request Header Fields Too Large";
  return "HTTP/1.1 " + std::to_string(status) + " " + text +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

bool head_ready(std::string_view bytes, const ConnectionLimits& limits) {
  if (bytes.size() > limits.max_head_bytes) return true;
  const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  // The one extra line is the request line, which is no header.
  if (lines > limits.max_header_lines + 1) return true;
  // "\n\r\n" also matches the end of "\r\n\r\n"; the second search accepts bare line feeds.
  return bytes.find("\n\r\n") != std::string_view::npos ||
         bytes.find("\n\n") != std::string_view::npos;
}

}  // namespace sonvera::http
