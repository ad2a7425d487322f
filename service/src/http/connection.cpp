#include "http/connection.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

namespace sonvera::http {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int poll_socket(socket_t sock, short events, milliseconds timeout) {
  pollfd p{sock, events, 0};
  int ms = static_cast<int>(std::max<milliseconds::rep>(0, timeout.count()));
  int r;
  do {
    r = ::poll(&p, 1, ms);
  } while (r < 0 && errno == EINTR);
  return r;
}

std::string_view request_path(std::string_view request_line) {
  auto sp = request_line.find(' ');
  if (sp == std::string_view::npos) return {};
  std::string_view target = request_line.substr(sp + 1);
  return target.substr(0, target.find_first_of(" ?"));
}

void address_of(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
  char host[NI_MAXHOST];
  char serv[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, serv,
                  sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = host;
    port = std::atoi(serv);
  }
}

class GuardedStream final : public httplib::Stream {
 public:
  GuardedStream(socket_t sock, const ConnectionLimits& limits, milliseconds read_timeout,
                milliseconds write_timeout)
      : sock_(sock), limits_(limits), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

  bool is_readable() const override {
    return pos_ < buf_.size() || poll_socket(sock_, POLLIN, read_timeout_) > 0;
  }
  bool is_writable() const override {
    return answered_ || poll_socket(sock_, POLLOUT, write_timeout_) > 0;
  }

  ssize_t read(char* ptr, std::size_t size) override {
    if (answered_ || size == 0) return answered_ ? -1 : 0;
    if (pos_ == buf_.size() && !fill()) return -1;
    std::size_t n = std::min(size, buf_.size() - pos_);
    if (in_head_)
      n = scan_head(n);
    else
      body_bytes_ += n;
    if (!in_head_ && body_bytes_ > max_body_) {
      answer(413, "PAYLOAD_TOO_LARGE", "The request is too large.");
      return -1;
    }
    if (answered_) return -1;
    std::memcpy(ptr, buf_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  // Once we have answered a breach ourselves, whatever the library writes
  // after it is dropped.
  ssize_t write(const char* ptr, std::size_t size) override {
    if (answered_) return static_cast<ssize_t>(size);
    return send_all(ptr, size) ? static_cast<ssize_t>(size) : -1;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      address_of(addr, len, ip, port);
    }
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      address_of(addr, len, ip, port);
    }
  }
  socket_t socket() const override { return sock_; }

  // True when a request has started to arrive within the keep-alive time.
  bool wait_for_request(time_t keep_alive_s, const std::atomic<socket_t>& listener) {
    if (pos_ < buf_.size()) return true;
    const auto end = Clock::now() + std::chrono::seconds(keep_alive_s);
    while (listener != INVALID_SOCKET) {
      int r = poll_socket(sock_, POLLIN, milliseconds(50));
      if (r < 0) return false;
      if (r > 0) return true;
      if (Clock::now() > end) return false;
    }
    return false;
  }

  void begin_request() {
    in_head_ = true;
    head_bytes_ = 0;
    lines_ = 0;
    line_len_ = 0;
    request_line_.clear();
    body_bytes_ = 0;
    start_ = Clock::now();
  }

  bool answered() const { return answered_; }

  // After our own answer: stop sending, and read what the client still sends
  // for a moment, so closing does not reset the connection before the client
  // has read the answer.
  void linger() {
    if (!answered_) return;
    ::shutdown(sock_, SHUT_WR);
    const auto end = Clock::now() + milliseconds(2000);
    char sink[16 * 1024];
    while (Clock::now() < end && poll_socket(sock_, POLLIN, milliseconds(100)) >= 0) {
      if (::recv(sock_, sink, sizeof sink, MSG_DONTWAIT) == 0) return;
    }
  }

 private:
  Clock::time_point deadline() const {
    if (in_head_) return start_ + limits_.head_deadline;
    auto rate = std::max<std::size_t>(1, limits_.min_body_bytes_per_s);
    return body_start_ + limits_.head_deadline + milliseconds(body_bytes_ * 1000 / rate);
  }

  bool fill() {
    auto wait = std::min(read_timeout_,
                         std::chrono::duration_cast<milliseconds>(deadline() - Clock::now()));
    if (wait.count() <= 0 || poll_socket(sock_, POLLIN, wait) <= 0) {
      if (Clock::now() >= deadline()) {
        answer(408, "REQUEST_TIMEOUT", "The request arrived too slowly.");
      }
      return false;
    }
    char tmp[16 * 1024];
    ssize_t got = ::recv(sock_, tmp, sizeof tmp, 0);
    if (got <= 0) return false;
    buf_.assign(tmp, static_cast<std::size_t>(got));
    pos_ = 0;
    return true;
  }

  // Counts head bytes and lines up to n; returns how many belong to the head
  // (the rest, if any, is body).
  std::size_t scan_head(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      char c = buf_[pos_ + i];
      ++head_bytes_;
      if (c == '\n') {
        if (line_len_ == 0) {
          in_head_ = false;
          body_start_ = Clock::now();
          max_body_ = limits_.max_body_bytes ? limits_.max_body_bytes(request_path(request_line_))
                                             : SIZE_MAX;
          return i + 1;
        }
        ++lines_;
        line_len_ = 0;
      } else if (c != '\r') {
        ++line_len_;
        if (lines_ == 0 && request_line_.size() < 8192) request_line_ += c;
      }
      if (head_bytes_ > limits_.max_head_bytes || lines_ > limits_.max_header_lines + 1) {
        answer(431, "HEADERS_TOO_LARGE", "The request headers are too large.");
        return i + 1;
      }
    }
    return n;
  }

  bool send_all(const char* p, std::size_t size) {
    while (size > 0) {
      if (poll_socket(sock_, POLLOUT, write_timeout_) <= 0) return false;
      ssize_t n = ::send(sock_, p, size, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  void answer(int status, const char* type, const char* reason) {
    if (answered_) return;
    std::string body = nlohmann::json({{"error_reason", reason}, {"error_type", type}}).dump();
    const char* text = status == 408   ? "Request Timeout"
                       : status == 413 ? "Payload Too Large"
                                       : "Request Header Fields Too Large";
    std::string head =
        "HTTP/1.1 " + std::to_string(status) + " " + text +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n";
    send_all(head.data(), head.size()) && send_all(body.data(), body.size());
    answered_ = true;
  }

  socket_t sock_;
  const ConnectionLimits& limits_;
  milliseconds read_timeout_;
  milliseconds write_timeout_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool answered_ = false;

  bool in_head_ = true;
  std::size_t head_bytes_ = 0;
  std::size_t lines_ = 0;
  std::size_t line_len_ = 0;
  std::string request_line_;
  std::size_t body_bytes_ = 0;
  std::size_t max_body_ = SIZE_MAX;
  Clock::time_point start_ = Clock::now();
  Clock::time_point body_start_ = Clock::now();
};

}  // namespace

std::optional<std::uint64_t> parse_length(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;  // 18 digits cannot overflow
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  auto ms = [](time_t s, time_t us) { return milliseconds(s * 1000 + us / 1000); };
  GuardedStream strm(sock, limits_, ms(read_timeout_sec_, read_timeout_usec_),
                     ms(write_timeout_sec_, write_timeout_usec_));
  bool ret = false;
  for (std::size_t count = keep_alive_max_count_;
       count > 0 && strm.wait_for_request(keep_alive_timeout_sec_, svr_sock_); --count) {
    bool connection_closed = false;
    strm.begin_request();
    ret = process_request(strm, count == 1, connection_closed, nullptr);
    if (!ret || connection_closed || strm.answered()) break;
  }
  strm.linger();
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ret;
}

}  // namespace sonvera::http
