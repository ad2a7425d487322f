/*
 * Refills a key's bucket for the time since its last call, then spends one token or refuses; every
 * 4096th call also drops idle buckets.
 */
#include "http/rate_limiter.hpp"

#include <algorithm>

namespace sonvera::http {

RateLimiter::RateLimiter(double rate_per_s, double burst) : rate_(rate_per_s), burst_(burst) {}

bool RateLimiter::allow(const std::string& key, Clock::time_point now) {
  if (rate_ <= 0) return true;
  std::lock_guard lock(mutex_);
  if (++calls_ % 4096 == 0) prune(now);
  auto [it, inserted] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!inserted) {
    double elapsed = std::chrono::duration<double>(now - b.last).count();
    // At rate 2 and burst 10, 3 tokens become 6 after 1.5 s.
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * rate_);
    b.last = now;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

// Needs mutex_ held and rate_ above zero, as it divides by it; allow ensures both.
void RateLimiter::prune(Clock::time_point now) {
  // A bucket that would be full again carries no information.
  const double refill_s = burst_ / rate_;
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    if (std::chrono::duration<double>(now - it->second.last).count() > refill_s) {
      it = buckets_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace sonvera::http
