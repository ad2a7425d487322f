// Watching request heads: connections between requests (new ones, idle
// keep-alive ones, ones whose head is still arriving) wait on one thread
// that polls them all, and go to a worker only once a whole head is in.
#pragma once

#include <httplib.h>
#include <poll.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http/connection.hpp"
#include "http/socket_io.hpp"

namespace sonvera::http {

// A connection between requests, as the waiter holds it.
struct Waiting {
  socket_t sock = INVALID_SOCKET;
  std::string bytes;              // of the next request, so far
  Clock::time_point since;        // waiting since (idle, or the first byte)
  std::size_t requests_left = 0;  // keep-alive budget
  bool closing = false;     // answered before the request was read whole: drained, then closed
  std::size_t drained = 0;  // bytes read and dropped while closing
};

class HeadWaiter final : public httplib::TaskQueue {
 public:
  HeadWaiter(GuardedServer& server, std::chrono::seconds idle);
  ~HeadWaiter() override;

  // The library queues nothing but new connections, and taking one in only
  // hands it to this waiter: done at once on the accepting thread, so a new
  // connection never waits for a busy worker.
  void enqueue(std::function<void()> fn) override { fn(); }

  void shutdown() override;

  void add(Waiting w);

 private:
  void stop();

  Clock::time_point deadline(const Waiting& w) const;

  void run();

  static void poll_socket_set(std::vector<pollfd>& fds, std::chrono::milliseconds timeout);

  // False when the connection is over (closed by the client, or broken).
  bool take_bytes(Waiting& w, Clock::time_point now);

  // Past the limit the longest-waiting connections go first: a flood of
  // new ones cannot keep a waiting client's slot, nor can old drips.
  void evict_beyond_limit();

  GuardedServer& server_;
  std::chrono::milliseconds idle_;
  httplib::ThreadPool pool_;
  int wake_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  bool stopped_ = false;
  std::vector<Waiting> incoming_;
  std::vector<Waiting> waiting_;  // the waiter thread's own
};

}  // namespace sonvera::http
