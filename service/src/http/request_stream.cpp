#include "http/request_stream.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sonvera::http {

using std::chrono::milliseconds;

namespace {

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

}  // namespace

ssize_t GuardedStream::read(char* ptr, std::size_t size) {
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

ssize_t GuardedStream::write(const char* ptr, std::size_t size) {
  if (answered_) return static_cast<ssize_t>(size);
  return send_all(ptr, size) ? static_cast<ssize_t>(size) : -1;
}

void GuardedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    address_of(addr, len, ip, port);
  }
}

void GuardedStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    address_of(addr, len, ip, port);
  }
}

void GuardedStream::begin_request(std::string bytes, Clock::time_point start) {
  buf_ = std::move(bytes);
  pos_ = 0;
  in_head_ = true;
  head_bytes_ = 0;
  lines_ = 0;
  line_len_ = 0;
  request_line_.clear();
  body_bytes_ = 0;
  start_ = start;
}

std::string GuardedStream::take_unread() {
  std::string rest = buf_.substr(pos_);
  buf_.clear();
  pos_ = 0;
  return rest;
}

Clock::time_point GuardedStream::deadline() const {
  if (in_head_) return start_ + limits_.head_deadline;
  auto rate = std::max<std::size_t>(1, limits_.min_body_bytes_per_s);
  return body_start_ + limits_.head_deadline + milliseconds(body_bytes_ * 1000 / rate);
}

bool GuardedStream::fill() {
  auto wait =
      std::min(read_timeout_, std::chrono::duration_cast<milliseconds>(deadline() - Clock::now()));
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

std::size_t GuardedStream::scan_head(std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    char c = buf_[pos_ + i];
    ++head_bytes_;
    if (c == '\n') {
      if (line_len_ == 0) {
        in_head_ = false;
        body_start_ = Clock::now();
        max_body_ =
            limits_.max_body_bytes ? limits_.max_body_bytes(request_path(request_line_)) : SIZE_MAX;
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

bool GuardedStream::send_all(const char* p, std::size_t size) {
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

void GuardedStream::answer(int status, const char* type, const char* reason) {
  if (answered_) return;
  const std::string text = error_answer(status, type, reason);
  send_all(text.data(), text.size());
  answered_ = true;
}

}  // namespace sonvera::http
