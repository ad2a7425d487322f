/*
 * Admits a sign-in while a slot is free or the queue has room; the Ticket's destructor gives the
 * slot back through leave and wakes one waiter.
 */
#include "http/hash_gate.hpp"

namespace sonvera::http {

std::optional<HashGate::Ticket> HashGate::enter() {
  std::unique_lock lock(mutex_);
  if (free_ == 0 && waiting_ >= max_waiting_) return std::nullopt;
  ++waiting_;
  cv_.wait(lock, [this] { return free_ > 0; });
  --waiting_;
  --free_;
  return Ticket(this);
}

void HashGate::leave() {
  {
    std::lock_guard lock(mutex_);
    ++free_;
  }
  cv_.notify_one();
}

std::string address_key(const std::string& remote_addr) {
  std::string a = remote_addr;
  if (a.rfind("::ffff:", 0) == 0) a.erase(0, 7);
  if (a == "::1" || a.rfind("127.", 0) == 0) return "loopback";
  return a;
}

}  // namespace sonvera::http
