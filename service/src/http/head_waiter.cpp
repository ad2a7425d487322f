/*
 * Runs one thread that polls the waiting connections and passes each to the worker pool once its
 * request head is in. Other threads hand connections over through add, which fills incoming_ under
 * the mutex and writes to an eventfd to wake the poll. The thread then moves them into waiting_,
 * which it uses without a lock. Whoever holds a connection owns its socket: add takes it over, and
 * it is closed here or passed on to serve. After stop, add closes what it is given.
 */
#include "http/head_waiter.hpp"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace sonvera::http {

using std::chrono::milliseconds;

HeadWaiter::HeadWaiter(GuardedServer& server, std::chrono::seconds idle)
    : server_(server), idle_(idle), pool_(server.limits_.threads) {
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  thread_ = std::thread([this] { run(); });
}

HeadWaiter::~HeadWaiter() {
  stop();
  if (wake_ >= 0) ::close(wake_);
}

// The order matters: workers still finishing may call add until the pool has shut down, so the
// server's pointer to this waiter is cleared last.
void HeadWaiter::shutdown() {
  stop();
  pool_.shutdown();
  server_.waiter_ = nullptr;
}

void HeadWaiter::add(Waiting w) {
  bool taken = false;
  {
    std::lock_guard lock(mutex_);
    if (!stopped_) {
      incoming_.push_back(std::move(w));
      taken = true;
    }
  }
  if (!taken) {
    ::close(w.sock);
    return;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
}

// Joining the thread first is what allows the lists to be touched without the mutex; incoming_
// cannot grow any more because add checks stopped_.
void HeadWaiter::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  for (auto& w : waiting_) ::close(w.sock);
  for (auto& w : incoming_) ::close(w.sock);
  waiting_.clear();
  incoming_.clear();
}

// since does not move while a head arrives, so sending byte by byte gains no time: with the
// default limits, a head begun at second 0 is due by second 10.
Clock::time_point HeadWaiter::deadline(const Waiting& w) const {
  if (w.closing) return w.since + server_.limits_.drain_time;
  if (w.bytes.empty()) return w.since + idle_;
  return w.since + server_.limits_.head_deadline;
}

void HeadWaiter::run() {
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      for (auto& w : incoming_) waiting_.push_back(std::move(w));
      incoming_.clear();
    }
    // Must come before fds is built: it sorts and shortens waiting_, and below fds[i + 1] has to
    // belong to waiting_[i].
    evict_beyond_limit();
    auto now = Clock::now();
    auto next = now + milliseconds(1000);
    fds.assign(1, pollfd{wake_, POLLIN, 0});
    for (const auto& w : waiting_) {
      fds.push_back(pollfd{w.sock, POLLIN, 0});
      next = std::min(next, deadline(w));
    }
    // The cast cuts off fractions of a millisecond; the extra one keeps the poll from waking just
    // short of a deadline and spinning.
    poll_socket_set(fds, std::chrono::duration_cast<milliseconds>(next - now) + milliseconds(1));
    if (fds[0].revents != 0) {
      // Reading resets the eventfd's counter, without which every later poll would return at once.
      std::uint64_t count;
      [[maybe_unused]] auto n = ::read(wake_, &count, sizeof count);
    }
    now = Clock::now();
    std::vector<Waiting> kept;
    kept.reserve(waiting_.size());
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
      Waiting& w = waiting_[i];
      if (fds[i + 1].revents != 0 && !take_bytes(w, now)) {
        ::close(w.sock);
        continue;
      }
      if (!w.closing && !w.bytes.empty() && head_ready(w.bytes, server_.limits_)) {
        auto ready = std::make_shared<Waiting>(std::move(w));
        pool_.enqueue([&server = server_, ready] { server.serve(std::move(*ready)); });
        continue;
      }
      if (now >= deadline(w)) {
        if (w.closing || w.bytes.empty()) {
          ::close(w.sock);  // idle past the keep-alive time, or our answer is out
          continue;
        }
        const std::string answer =
            error_answer(408, "REQUEST_TIMEOUT", "The request arrived too slowly.");
        [[maybe_unused]] auto n =
            ::send(w.sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(w.sock, SHUT_WR);
        w.closing = true;
        // Restarts the clock, so the drain time counts from the answer and not from the first
        // byte.
        w.since = now;
      }
      kept.push_back(std::move(w));
    }
    waiting_ = std::move(kept);
  }
}

void HeadWaiter::poll_socket_set(std::vector<pollfd>& fds, milliseconds timeout) {
  int ms = static_cast<int>(std::max<milliseconds::rep>(0, timeout.count()));
  int r;
  do {
    r = ::poll(fds.data(), fds.size(), ms);
  } while (r < 0 && errno == EINTR);
}

bool HeadWaiter::take_bytes(Waiting& w, Clock::time_point now) {
  char tmp[16 * 1024];
  // At least 1 even when the buffer is full, since a recv of 0 bytes would return 0 and look like
  // a closed connection. With a limit of 65536 and 65000 bytes held, room is 537.
  const std::size_t room =
      server_.limits_.max_head_bytes + 1 - std::min(w.bytes.size(), server_.limits_.max_head_bytes);
  ssize_t got =
      ::recv(w.sock, tmp, w.closing ? sizeof tmp : std::min(sizeof tmp, room), MSG_DONTWAIT);
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  if (got == 0) return false;
  if (w.closing) {  // drained and dropped, up to the bound
    w.drained += static_cast<std::size_t>(got);
    return w.drained <= server_.limits_.max_drain_bytes;
  }
  // The first byte ends the idle wait and starts the head deadline.
  if (w.bytes.empty()) w.since = now;
  w.bytes.append(tmp, static_cast<std::size_t>(got));
  return true;
}

void HeadWaiter::evict_beyond_limit() {
  const std::size_t limit = std::max<std::size_t>(1, server_.limits_.max_waiting);
  if (waiting_.size() <= limit) return;
  std::sort(waiting_.begin(), waiting_.end(),
            [](const Waiting& a, const Waiting& b) { return a.since < b.since; });
  const std::size_t extra = waiting_.size() - limit;
  for (std::size_t i = 0; i < extra; ++i) ::close(waiting_[i].sock);
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(extra));
}

}  // namespace sonvera::http
