// Our read path under the HTTP library: every connection is read through a
// stream that bounds the request head (bytes, header lines, time) and the
// body (bytes actually read, whatever the framing, and a minimum rate), and
// answers a breach itself and closes the connection. The library's own
// limits only look at Content-Length and single lines. Two jobs, two files:
// head_waiter.* watches connections until a request head is in,
// request_stream.* runs the request on a worker.
#pragma once

#include <httplib.h>

#include <atomic>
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
  // Threads that run requests whose head has fully arrived.
  std::size_t threads = 64;
  // Connections waiting for a request head (or idle between requests); past
  // this the longest-waiting one is closed.
  std::size_t max_waiting = 512;
  // How long a worker waits for the next request on its connection before
  // handing the connection back to the waiter.
  std::chrono::milliseconds keep_worker{100};
  // After an answer given before the request was read whole, the rest is
  // read and dropped for a while, so the client sees the answer before the
  // connection closes; but no longer, and no more, than this.
  std::chrono::milliseconds drain_time{2000};
  std::size_t max_drain_bytes = 4 << 20;
};

// A Content-Length value: digits only, and small enough to be a length.
std::optional<std::uint64_t> parse_length(std::string_view text);

struct Waiting;
class HeadWaiter;

// Connections wait for a whole request head on one thread that watches
// them all; a request takes a worker thread only once its head is in. A
// client that sends its headers slowly, or not at all, costs a socket and a
// small buffer until its deadline, never a thread.
class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(ConnectionLimits limits);
  ~GuardedServer() override;

  // After binding: the library listens with a queue of 5 connections, so a
  // burst of connections would wait seconds for the kernel to retry them.
  void widen_accept_queue();

 private:
  bool process_and_close_socket(socket_t sock) override;
  // On a worker thread: that request, and any that follow while its
  // client keeps sending.
  void serve(Waiting w);
  // After a request: false when the client has closed; otherwise `bytes`
  // holds what came of the next one within `keep_worker`.
  bool await_head(socket_t sock, std::string& bytes,
                  std::chrono::steady_clock::time_point& first_byte) const;

  ConnectionLimits limits_;
  std::atomic<HeadWaiter*> waiter_{nullptr};
  friend class HeadWaiter;
};

}  // namespace sonvera::http
