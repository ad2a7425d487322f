/*
 * Passes request bytes from a socket to the HTTP library and answers back, policing size and pace
 * on the way. begin_request() seeds buf_ and clears the counters; read() then serves buf_, calling
 * fill() when it is used up, and scan_head() follows the head to its blank line, after which bytes
 * count as body. The first real write() compares those counts with the announced length to decide
 * whether the connection must end. answered_ and closing_ are not cleared between requests: once
 * set, they hold for the object's life.
 */
#include "http/request_stream.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "util/text.hpp"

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
  // fill() overwrites buf_, so it may run only once all of buf_ has been handed out.
  if (pos_ == buf_.size() && !fill()) return -1;
  std::size_t n = std::min(size, buf_.size() - pos_);
  // scan_head() cuts n at the end of the head, so one read never mixes head and body, and
  // body_bytes_ starts counting with the next read.
  if (in_head_)
    n = scan_head(n);
  else
    body_bytes_ += n;
  // Tested before the copy, so bytes that break the limit do not reach the library; a body of
  // exactly max_body_ bytes passes.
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
  const std::string_view data(ptr, size);
  // "100 Continue" comes before the body is read and is not the answer.
  if (!answer_started_ && !data.starts_with("HTTP/1.1 1")) {
    answer_started_ = true;
    if (!read_whole()) {
      closing_ = true;
      const std::string head = closing_head(data);
      return send_all(head.data(), head.size()) ? static_cast<ssize_t>(size) : -1;
    }
  }
  return send_all(ptr, size) ? static_cast<ssize_t>(size) : -1;
}

bool GuardedStream::read_whole() const {
  // Without a Content-Length the body counts as empty. A length that does not parse also leaves
  // content_length_ empty, but unknown_framing_ keeps that from passing as zero.
  return !in_head_ && !unknown_framing_ && body_bytes_ == content_length_.value_or(0);
}

std::string GuardedStream::closing_head(std::string_view head) {
  const auto end = head.find("\r\n\r\n");
  if (!head.starts_with("HTTP/1.") || end == std::string_view::npos) return std::string(head);
  std::string out;
  std::size_t at = 0;
  // end + 2 takes in the line break of the last header line. For "HTTP/1.1 200 OK" alone, end is
  // 15: the line is copied, at becomes 17 and the loop stops.
  while (at < end + 2) {
    const auto eol = head.find("\r\n", at);
    const std::string_view line = head.substr(at, eol + 2 - at);
    const std::string name = util::lower_ascii(line.substr(0, line.find(':')));
    if (name != "connection" && name != "keep-alive") out += line;
    at = eol + 2;
  }
  out += "Connection: close\r\n\r\n";
  out += head.substr(end + 4);
  return out;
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
  line_.clear();
  content_length_.reset();
  unknown_framing_ = false;
  answer_started_ = false;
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
  // Each body byte read buys more time: at 1000 bytes per second, 5000 bytes put the deadline 5 s
  // past the base allowance. The floor of 1 above avoids a division by zero.
  return body_start_ + limits_.head_deadline + milliseconds(body_bytes_ * 1000 / rate);
}

bool GuardedStream::fill() {
  auto wait =
      std::min(read_timeout_, std::chrono::duration_cast<milliseconds>(deadline() - Clock::now()));
  if (wait.count() <= 0 || poll_socket(sock_, POLLIN, wait) <= 0) {
    // Only a missed deadline earns a 408; a read_timeout_ that runs out earlier just fails the
    // read.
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
        // max_body_ keeps the previous request's value until this point; the limit is chosen by
        // path, without the query.
        max_body_ =
            limits_.max_body_bytes ? limits_.max_body_bytes(request_path(request_line_)) : SIZE_MAX;
        return i + 1;
      }
      // Must run before lines_ goes up: end_of_line() knows the request line by lines_ being 0.
      end_of_line();
      if (answered_) return i + 1;
      ++lines_;
      line_len_ = 0;
    } else if (c != '\r') {
      ++line_len_;
      line_ += c;
    }
    // The extra 1 is the request line: with a limit of 100, the request line and 100 headers pass
    // and one more gets a 431. Tested per byte, which also bounds line_.
    if (head_bytes_ > limits_.max_head_bytes || lines_ > limits_.max_header_lines + 1) {
      answer(431, "HEADERS_TOO_LARGE", "The request headers are too large.");
      return i + 1;
    }
  }
  return n;
}

namespace {

// "METHOD target HTTP/1.x", the method in capitals, the target without
// spaces or control characters.
bool is_request_line(std::string_view line) {
  const auto sp1 = line.find(' ');
  const auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp1 == 0 || sp2 == std::string_view::npos || sp2 == sp1 + 1) return false;
  const std::string_view method = line.substr(0, sp1);
  const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  return std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
         std::all_of(target.begin(), target.end(),
                     [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7F; }) &&
         (version == "HTTP/1.1" || version == "HTTP/1.0");
}

}  // namespace

void GuardedStream::end_of_line() {
  if (lines_ == 0) {
    request_line_ = line_;
    if (!is_request_line(line_)) answer(400, "BAD_REQUEST", "The request could not be read.");
  } else {
    const auto colon = line_.find(':');
    const std::string name =
        util::lower_ascii(util::trim(std::string_view(line_).substr(0, colon)));
    if (colon != std::string::npos && name == "content-length") {
      const auto length = parse_length(util::trim(std::string_view(line_).substr(colon + 1)));
      // Repeated equal lengths are accepted. Unknown framing does not refuse the request; it makes
      // read_whole() false, so the connection closes after the answer.
      if (!length || (content_length_ && content_length_ != length)) unknown_framing_ = true;
      content_length_ = length;
    } else if (colon != std::string::npos && name == "transfer-encoding") {
      unknown_framing_ = true;  // chunks are counted by the library, not here
    }
  }
  line_.clear();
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

// Sends directly, past write(), and sets answered_ even if sending fails, so reads stop and later
// library writes are dropped either way.
void GuardedStream::answer(int status, const char* type, const char* reason) {
  if (answered_) return;
  const std::string text = error_answer(status, type, reason);
  send_all(text.data(), text.size());
  answered_ = true;
}

}  // namespace sonvera::http
