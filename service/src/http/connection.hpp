// Our read path under the HTTP library: every connection is read through a
// stream that bounds the request head (bytes, header lines, time) and the
// body (bytes actually read, whatever the framing, and a minimum rate), and
// answers a breach itself and closes the connection. The library's own
// limits only look at Content-Length and single lines.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace sonvera::http {

struct ConnectionLimits {
  std::size_t max_head_bytes = 64 * 1024;
  std::size_t max_header_lines = 100;
  // From the first byte of a request to the end of its head.
  std::chrono::milliseconds head_deadline{10000};
  // After the head, a body must keep coming at this average rate.
  std::size_t min_body_bytes_per_s = 16 * 1024;
  // Largest body for a request path.
  std::function<std::size_t(std::string_view path)> max_body_bytes;
};

// A Content-Length value: digits only, and small enough to be a length.
std::optional<std::uint64_t> parse_length(std::string_view text);

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionLimits limits) : limits_(std::move(limits)) {}

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
};

}  // namespace sonvera::http
