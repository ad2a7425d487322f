// Sign-ins hash passwords with tens of megabytes each: at most `slots` hashes
// run at once and at most `max_waiting` sign-ins queue for one; others are
// turned away, so a flood of sign-ins costs bounded memory.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace sonvera::http {

class HashGate {
 public:
  HashGate(int slots, int max_waiting) : free_(slots), max_waiting_(max_waiting) {}

  class Ticket {
   public:
    explicit Ticket(HashGate* gate) : gate_(gate) {}
    Ticket(Ticket&& other) noexcept : gate_(other.gate_) { other.gate_ = nullptr; }
    Ticket& operator=(Ticket&&) = delete;
    ~Ticket() {
      if (gate_) gate_->leave();
    }

   private:
    HashGate* gate_;
  };

  // Waits for a slot; nothing when too many wait already.
  std::optional<Ticket> enter();

 private:
  void leave();

  std::mutex mutex_;
  std::condition_variable cv_;
  int free_;
  int waiting_ = 0;
  int max_waiting_;
};

// The caller's address as rate limits key it: every loopback address
// (127.0.0.0/8, ::1, ::ffff:127.x.x.x) is one caller.
std::string address_key(const std::string& remote_addr);

}  // namespace sonvera::http
