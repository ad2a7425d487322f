// Running one request: the stream the HTTP library reads a request from and
// writes its answer to. It bounds the head (bytes, lines, time) and the body
// (bytes actually read, whatever the framing, and a minimum rate), and
// answers a breach itself.
#pragma once

#include <httplib.h>
#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/connection.hpp"
#include "http/socket_io.hpp"

namespace sonvera::http {

class GuardedStream final : public httplib::Stream {
 public:
  GuardedStream(socket_t sock, const ConnectionLimits& limits,
                std::chrono::milliseconds read_timeout, std::chrono::milliseconds write_timeout)
      : sock_(sock), limits_(limits), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

  bool is_readable() const override {
    return pos_ < buf_.size() || poll_socket(sock_, POLLIN, read_timeout_) > 0;
  }
  bool is_writable() const override {
    return answered_ || poll_socket(sock_, POLLOUT, write_timeout_) > 0;
  }

  ssize_t read(char* ptr, std::size_t size) override;

  // Once we have answered a breach ourselves, whatever the library writes
  // after it is dropped.
  ssize_t write(const char* ptr, std::size_t size) override;

  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

  // `bytes`: what has arrived of the request so far, from its first byte at `start`.
  void begin_request(std::string bytes, Clock::time_point start);

  // What has arrived beyond the request just served.
  std::string take_unread();

  bool answered() const { return answered_; }

  // The library answered a request it had not read whole (its head, or the
  // body its head announced): where a next request would start is unknown,
  // so that answer said "Connection: close" and the connection ends.
  bool closing() const { return closing_; }

 private:
  // The head and body of the request as far as they have been read.
  bool read_whole() const;

  // A finished line of the head: the request line checked, the framing
  // headers noted.
  void end_of_line();

  // The answer's head, told to close the connection when the request was
  // not read whole; `head` is the library's first write of an answer.
  std::string closing_head(std::string_view head);

  Clock::time_point deadline() const;

  bool fill();

  // Counts head bytes and lines up to n; returns how many belong to the head
  // (the rest, if any, is body).
  std::size_t scan_head(std::size_t n);

  bool send_all(const char* p, std::size_t size);

  void answer(int status, const char* type, const char* reason);

  socket_t sock_;
  const ConnectionLimits& limits_;
  std::chrono::milliseconds read_timeout_;
  std::chrono::milliseconds write_timeout_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool answered_ = false;
  bool closing_ = false;
  bool answer_started_ = false;

  bool in_head_ = true;
  std::string line_;  // the head's current line, up to a bound
  std::optional<std::uint64_t> content_length_;
  bool unknown_framing_ = false;  // chunked, or lengths that do not agree
  std::size_t head_bytes_ = 0;
  std::size_t lines_ = 0;
  std::size_t line_len_ = 0;
  std::string request_line_;
  std::size_t body_bytes_ = 0;
  std::size_t max_body_ = SIZE_MAX;
  Clock::time_point start_ = Clock::now();
  Clock::time_point body_start_ = Clock::now();
};

}  // namespace sonvera::http
