/*
 * Moves connections between one waiter thread and a pool of workers. HeadWaiter polls the idle and
 * half-received connections and passes each one that is ready to GuardedServer::serve, which runs
 * its requests through a GuardedStream and then closes the socket or hands it back with add(). The
 * stream counts what the library reads and, on a breach, sends the error answer itself. Ownership
 * of the socket travels with the Waiting record: whoever holds it must close it or pass it on
 * exactly once.
 */
#include "http/connection.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace sonvera::http {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A timeout below zero is raised to 0, since poll() takes a negative one as no limit at all.
int poll_socket(socket_t sock, short events, milliseconds timeout) {
  pollfd p{sock, events, 0};
  int ms = static_cast<int>(std::max<milliseconds::rep>(0, timeout.count()));
  int r;
  do {
    r = ::poll(&p, 1, ms);
  } while (r < 0 && errno == EINTR);
  return r;
}

// Cuts the target at the query or the next space: "GET /a/b?x=1 HTTP/1.1" gives "/a/b". Without a
// space the result is empty. The result is a view and lives only as long as the caller's text.
std::string_view request_path(std::string_view request_line) {
  auto sp = request_line.find(' ');
  if (sp == std::string_view::npos) return {};
  std::string_view target = request_line.substr(sp + 1);
  return target.substr(0, target.find_first_of(" ?"));
}

// The numeric flags avoid a name lookup. On failure ip and port stay as the caller set them.
void address_of(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
  char host[NI_MAXHOST];
  char serv[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, serv,
                  sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = host;
    port = std::atoi(serv);
  }
}

std::string error_answer(int status, const char* type, const char* reason) {
  std::string body = nlohmann::json({{"error_reason", reason}, {"error_type", type}}).dump();
  // A status other than 408 and 413 gets the 431 wording, so a new one needs its own branch.
  const char* text = status == 408   ? "Request Timeout"
                     : status == 413 ? "Payload Too Large"
                                     : "Request Header Fields Too Large";
  return "HTTP/1.1 " + std::to_string(status) + " " + text +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Enough of a request to hand it to a worker: its whole head, or more than
// a head may be (the worker then answers 431).
bool head_ready(std::string_view bytes, const ConnectionLimits& limits) {
  if (bytes.size() > limits.max_head_bytes) return true;
  const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  // The extra line is the request line. With a limit of 100, the 102nd newline makes the head
  // ready: it is either the closing blank line or one line too many.
  if (lines > limits.max_header_lines + 1) return true;
  return bytes.find("\n\r\n") != std::string_view::npos ||
         bytes.find("\n\n") != std::string_view::npos;
}

// in_head_ starts true for each request; scan_head clears it at the blank line, and later bytes
// count as body. Once answered_ is set, reads fail and writes are swallowed, so the library gives
// up the request and nothing more of its output reaches the client.
class GuardedStream final : public httplib::Stream {
 public:
  GuardedStream(socket_t sock, const ConnectionLimits& limits, milliseconds read_timeout,
                milliseconds write_timeout)
      : sock_(sock), limits_(limits), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

  bool is_readable() const override {
    return pos_ < buf_.size() || poll_socket(sock_, POLLIN, read_timeout_) > 0;
  }
  bool is_writable() const override {
    // After our own answer write() discards its input, so there is no socket to wait for.
    return answered_ || poll_socket(sock_, POLLOUT, write_timeout_) > 0;
  }

  ssize_t read(char* ptr, std::size_t size) override {
    if (answered_ || size == 0) return answered_ ? -1 : 0;
    // fill() overwrites the buffer, so it may run only when everything in it has been consumed.
    if (pos_ == buf_.size() && !fill()) return -1;
    std::size_t n = std::min(size, buf_.size() - pos_);
    // One read never crosses from head to body. With 100 bytes buffered, 40 of them head, the
    // first read returns at most 40 and the other 60 are counted as body by later reads.
    if (in_head_)
      n = scan_head(n);
    else
      body_bytes_ += n;
    // Checked before the copy, so the bytes that cross the limit never reach the library.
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

  // `bytes`: what has arrived of the request so far, from its first byte at `start`.
  void begin_request(std::string bytes, Clock::time_point start) {
    // max_body_ and body_start_ are not reset here because scan_head sets both at the blank line.
    // answered_ stays as it is: serve() ends the connection after an answer.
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

  // What has arrived beyond the request just served.
  std::string take_unread() {
    std::string rest = buf_.substr(pos_);
    buf_.clear();
    pos_ = 0;
    return rest;
  }

  bool answered() const { return answered_; }

 private:
  // The head has a fixed end, while the body's end moves with the bytes read: head_deadline as a
  // grace period, plus the time those bytes take at the minimum rate. With the defaults, 163840
  // bytes at 16384 per second give 10 s + 10 s = 20 s after the head. The rate is raised to at
  // least 1 to avoid a division by zero.
  Clock::time_point deadline() const {
    if (in_head_) return start_ + limits_.head_deadline;
    auto rate = std::max<std::size_t>(1, limits_.min_body_bytes_per_s);
    return body_start_ + limits_.head_deadline + milliseconds(body_bytes_ * 1000 / rate);
  }

  bool fill() {
    // Waits for the shorter of the read timeout and the time left. If only the read timeout runs
    // out, the read fails without an answer; the 408 is sent once the deadline itself has passed.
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
        // '\r' is not counted in line_len_, so both "\r\n" and a bare "\n" end the head.
        if (line_len_ == 0) {
          in_head_ = false;
          body_start_ = Clock::now();
          // The limit depends on the path, so it is looked up anew for each request. SIZE_MAX
          // means no limit, as no count can exceed it.
          max_body_ = limits_.max_body_bytes ? limits_.max_body_bytes(request_path(request_line_))
                                             : SIZE_MAX;
          return i + 1;
        }
        ++lines_;
        line_len_ = 0;
      } else if (c != '\r') {
        ++line_len_;
        // Kept only for the path lookup; the cap bounds this copy even if the head limit is set
        // higher.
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
      // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE. A partial
      // send advances p and loops.
      ssize_t n = ::send(sock_, p, size, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  void answer(int status, const char* type, const char* reason) {
    // Only the first breach is answered. answered_ is set even when the send fails, so the request
    // ends either way.
    if (answered_) return;
    const std::string text = error_answer(status, type, reason);
    send_all(text.data(), text.size());
    answered_ = true;
  }

  socket_t sock_;
  // Refers to the server's own limits_; the stream lives only inside serve(), so the server
  // outlasts it.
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

// A connection between requests, as the waiter holds it.
struct Waiting {
  // Owned by the record, but no destructor closes it: dropping a Waiting without closing the
  // socket leaks it.
  socket_t sock = INVALID_SOCKET;
  std::string bytes;              // of the next request, so far
  Clock::time_point since;        // waiting since (idle, or the first byte)
  std::size_t requests_left = 0;  // keep-alive budget
  bool closing = false;           // answered by us (408, 413, 431): drained, then closed
};

// Other threads only append to incoming_, under mutex_. The waiter thread moves the entries to
// waiting_ and works on that list without a lock, so polling and receiving never hold up add().
class HeadWaiter final : public httplib::TaskQueue {
 public:
  HeadWaiter(GuardedServer& server, std::chrono::seconds idle)
      : server_(server), idle_(idle), pool_(server.limits_.threads) {
    // The eventfd must exist before the thread starts, as run() polls it. Starting the thread in
    // the body, not the initialiser list, lets the members declared after thread_ be built first.
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    thread_ = std::thread([this] { run(); });
  }
  ~HeadWaiter() override {
    stop();
    if (wake_ >= 0) ::close(wake_);
  }

  // The library queues nothing but new connections, and taking one in only
  // hands it to this waiter: done at once on the accepting thread, so a new
  // connection never waits for a busy worker.
  void enqueue(std::function<void()> fn) override { fn(); }

  void shutdown() override {
    // The waiter stops first, so it passes nothing more to the pool. Workers still finishing may
    // call add(), which then closes their socket; the pointer is cleared after the pool is done.
    stop();
    pool_.shutdown();
    server_.waiter_ = nullptr;
  }

  // Takes over the socket in either case: once stopped, it is closed here. Writing to the eventfd
  // ends the waiter's poll, so the new socket is watched at once and not up to a second later.
  void add(Waiting w) {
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

 private:
  void stop() {
    {
      std::lock_guard lock(mutex_);
      // Both shutdown() and the destructor come here; the later call has nothing left to do.
      if (stopped_) return;
      stopped_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
    // Joined before the lists are touched: waiting_ has no lock and belongs to the thread until it
    // ends. incoming_ can no longer grow, as add() checks stopped_.
    if (thread_.joinable()) thread_.join();
    for (auto& w : waiting_) ::close(w.sock);
    for (auto& w : incoming_) ::close(w.sock);
    waiting_.clear();
    incoming_.clear();
  }

  // The record's state picks the limit: 2 s of draining after our answer, the keep-alive time
  // while no byte has come, otherwise head_deadline from the first byte.
  Clock::time_point deadline(const Waiting& w) const {
    if (w.closing) return w.since + milliseconds(2000);
    if (w.bytes.empty()) return w.since + idle_;
    return w.since + server_.limits_.head_deadline;
  }

  void run() {
    std::vector<pollfd> fds;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        for (auto& w : incoming_) waiting_.push_back(std::move(w));
        incoming_.clear();
      }
      // Must run before fds is built: it sorts and erases, and the loop below pairs waiting_[i]
      // with fds[i + 1].
      evict_beyond_limit();
      auto now = Clock::now();
      auto next = now + milliseconds(1000);
      fds.assign(1, pollfd{wake_, POLLIN, 0});
      for (const auto& w : waiting_) {
        fds.push_back(pollfd{w.sock, POLLIN, 0});
        next = std::min(next, deadline(w));
      }
      // The cast rounds down, so 2.6 ms left becomes 2 and the extra millisecond makes it 3.
      // Without it the poll could end just short of the deadline and the loop would spin.
      poll_socket_set(fds, std::chrono::duration_cast<milliseconds>(next - now) + milliseconds(1));
      if (fds[0].revents != 0) {
        std::uint64_t count;
        // Resets the counter; left set, it would make every later poll return at once.
        [[maybe_unused]] auto n = ::read(wake_, &count, sizeof count);
      }
      now = Clock::now();
      std::vector<Waiting> kept;
      kept.reserve(waiting_.size());
      for (std::size_t i = 0; i < waiting_.size(); ++i) {
        Waiting& w = waiting_[i];
        // Hang-ups and errors count as events too; the recv in take_bytes tells whether the
        // connection is over.
        if (fds[i + 1].revents != 0 && !take_bytes(w, now)) {
          ::close(w.sock);
          continue;
        }
        if (!w.closing && !w.bytes.empty() && head_ready(w.bytes, server_.limits_)) {
          // std::function needs a copyable callable, and captures are const inside the lambda. The
          // shared pointer lets the buffered bytes be moved into serve() all the same.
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
          // MSG_DONTWAIT keeps one client with a full socket buffer from stalling the thread that
          // watches all the others.
          [[maybe_unused]] auto n =
              ::send(w.sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          ::shutdown(w.sock, SHUT_WR);
          w.closing = true;
          w.since = now;
        }
        kept.push_back(std::move(w));
      }
      waiting_ = std::move(kept);
    }
  }

  static void poll_socket_set(std::vector<pollfd>& fds, milliseconds timeout) {
    int ms = static_cast<int>(std::max<milliseconds::rep>(0, timeout.count()));
    int r;
    do {
      r = ::poll(fds.data(), fds.size(), ms);
    } while (r < 0 && errno == EINTR);
  }

  // False when the connection is over (closed by the client, or broken).
  bool take_bytes(Waiting& w, Clock::time_point now) {
    char tmp[16 * 1024];
    // Leaves space for one byte past the limit, enough for head_ready() to report an oversized
    // head. With a limit of 65536 and as many bytes held, room is 1; it never reaches 0, where
    // recv would return 0 and look like a closed connection.
    const std::size_t room = server_.limits_.max_head_bytes + 1 -
                             std::min(w.bytes.size(), server_.limits_.max_head_bytes);
    ssize_t got =
        ::recv(w.sock, tmp, w.closing ? sizeof tmp : std::min(sizeof tmp, room), MSG_DONTWAIT);
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0) return false;
    if (w.closing) return true;  // drained and dropped
    // The first byte ends the idle time and starts the head deadline.
    if (w.bytes.empty()) w.since = now;
    w.bytes.append(tmp, static_cast<std::size_t>(got));
    return true;
  }

  // Past the limit the longest-waiting connections go first: a flood of
  // new ones cannot keep a waiting client's slot, nor can old drips.
  void evict_beyond_limit() {
    const std::size_t limit = std::max<std::size_t>(1, server_.limits_.max_waiting);
    if (waiting_.size() <= limit) return;
    std::sort(waiting_.begin(), waiting_.end(),
              [](const Waiting& a, const Waiting& b) { return a.since < b.since; });
    const std::size_t extra = waiting_.size() - limit;
    for (std::size_t i = 0; i < extra; ++i) ::close(waiting_[i].sock);
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(extra));
  }

  GuardedServer& server_;
  milliseconds idle_;
  httplib::ThreadPool pool_;
  int wake_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  bool stopped_ = false;
  std::vector<Waiting> incoming_;
  std::vector<Waiting> waiting_;  // the waiter thread's own
};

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
  // Joins the library's seconds and microseconds: 5 and 500000 give 5500 ms.
  auto ms = [](time_t s, time_t us) { return milliseconds(s * 1000 + us / 1000); };
  GuardedStream strm(w.sock, limits_, ms(read_timeout_sec_, read_timeout_usec_),
                     ms(write_timeout_sec_, write_timeout_usec_));
  // Passes on when the first byte came, so time spent in the waiter counts towards the head
  // deadline.
  strm.begin_request(std::move(w.bytes), w.since);
  for (;;) {
    bool connection_closed = false;
    // On the last request of the budget the library is told to close the connection after it.
    const bool ok = process_request(strm, w.requests_left <= 1, connection_closed, nullptr);
    --w.requests_left;
    if (!ok || connection_closed || strm.answered() || w.requests_left == 0 ||
        svr_sock_ == INVALID_SOCKET) {
      break;
    }
    std::string rest = strm.take_unread();
    // If rest stays empty, this becomes the start of the idle time when the waiter takes the
    // connection.
    Clock::time_point first_byte = Clock::now();
    if (!await_head(w.sock, rest, first_byte)) break;
    if (head_ready(rest, limits_)) {
      strm.begin_request(std::move(rest), first_byte);
      continue;
    }
    HeadWaiter* waiter = waiter_;
    if (waiter == nullptr) break;
    // From here the socket belongs to the waiter and may already be with another worker or closed,
    // so nothing may touch it after this call.
    waiter->add(Waiting{w.sock, std::move(rest), first_byte, w.requests_left, false});
    return;
  }
  // After our own answer the client may still be sending: closing now
  // would reset the connection before it reads the answer, so the waiter
  // drains it for a moment instead of this worker.
  HeadWaiter* waiter = waiter_;
  if (strm.answered() && waiter != nullptr) {
    ::shutdown(w.sock, SHUT_WR);
    waiter->add(Waiting{w.sock, {}, Clock::now(), 0, true});
    return;
  }
  ::shutdown(w.sock, SHUT_RDWR);
  ::close(w.sock);
}

}  // namespace sonvera::http
