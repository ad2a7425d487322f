// Connections go to the head waiter as they come; a request whose head is
// in runs on a worker, and so do the ones its client sends right after it.
#include "http/connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "http/head_waiter.hpp"
#include "http/request_stream.hpp"

namespace sonvera::http {

using std::chrono::milliseconds;

// Signs and spaces are refused, not skipped: "+5" and "5 " give nullopt, while "042" gives 42.
std::optional<std::uint64_t> parse_length(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;  // 18 digits cannot overflow
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

GuardedServer::GuardedServer(ConnectionLimits limits) : limits_(std::move(limits)) {
  // Runs when the library starts listening, so a keep-alive timeout set after construction still
  // counts. The library owns the returned queue; waiter_ only points to it.
  new_task_queue = [this] {
    auto* waiter = new HeadWaiter(*this, std::chrono::seconds(keep_alive_timeout_sec_));
    waiter_ = waiter;
    return waiter;
  };
}

GuardedServer::~GuardedServer() = default;

void GuardedServer::widen_accept_queue() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

// Called by the library for each new connection: it goes to the waiter.
bool GuardedServer::process_and_close_socket(socket_t sock) {
  HeadWaiter* waiter = waiter_;
  if (waiter == nullptr) {
    ::close(sock);
    return false;
  }
  const auto now = Clock::now();
  waiter->add(Waiting{sock, {}, now, keep_alive_max_count_, false});
  return true;
}

// A client that keeps a connection busy usually sends its next request at
// once: waiting a moment for it here saves two trips through the waiter.
// Only a head that arrives whole in that moment keeps the worker.
bool GuardedServer::await_head(socket_t sock, std::string& bytes,
                               Clock::time_point& first_byte) const {
  // Running out of time also returns true, with nothing or part of a head in bytes; serve() calls
  // head_ready() again to tell these cases apart.
  const auto end = Clock::now() + limits_.keep_worker;
  while (!head_ready(bytes, limits_)) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    if (left.count() <= 0 || poll_socket(sock, POLLIN, left) <= 0) return true;
    char tmp[16 * 1024];
    const ssize_t got = ::recv(sock, tmp, sizeof tmp, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
      return false;
    if (got < 0) continue;
    if (bytes.empty()) first_byte = Clock::now();
    bytes.append(tmp, static_cast<std::size_t>(got));
  }
  return true;
}

void GuardedServer::serve(Waiting w) {
  auto ms = [](time_t s, time_t us) { return milliseconds(s * 1000 + us / 1000); };
  GuardedStream strm(w.sock, limits_, ms(read_timeout_sec_, read_timeout_usec_),
                     ms(write_timeout_sec_, write_timeout_usec_));
  strm.begin_request(std::move(w.bytes), w.since);
  for (;;) {
    bool connection_closed = false;
    const bool ok = process_request(strm, w.requests_left <= 1, connection_closed, nullptr);
    --w.requests_left;
    if (!ok || connection_closed || strm.answered() || strm.closing() || w.requests_left == 0 ||
        svr_sock_ == INVALID_SOCKET) {
      break;
    }
    std::string rest = strm.take_unread();
    Clock::time_point first_byte = Clock::now();
    if (!await_head(w.sock, rest, first_byte)) break;
    if (head_ready(rest, limits_)) {
      strm.begin_request(std::move(rest), first_byte);
      continue;
    }
    HeadWaiter* waiter = waiter_;
    if (waiter == nullptr) break;
    waiter->add(Waiting{w.sock, std::move(rest), first_byte, w.requests_left, false});
    return;
  }
  // After an answer to a request not read whole the client may still be
  // sending: closing now would reset the connection before it reads the
  // answer, so the waiter drains it for a moment instead of this worker.
  HeadWaiter* waiter = waiter_;
  if ((strm.answered() || strm.closing()) && waiter != nullptr) {
    ::shutdown(w.sock, SHUT_WR);
    waiter->add(Waiting{w.sock, {}, Clock::now(), 0, true});
    return;
  }
  ::shutdown(w.sock, SHUT_RDWR);
  ::close(w.sock);
}

}  // namespace sonvera::http
