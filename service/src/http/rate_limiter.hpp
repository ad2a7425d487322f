// Token buckets keyed by caller (token or address). Generous by design: it
// stops runaway loops and floods, not normal use.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sonvera::http {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // rate_per_s <= 0 turns the limiter off.
  RateLimiter(double rate_per_s, double burst);

  bool allow(const std::string& key, Clock::time_point now = Clock::now());
  bool enabled() const { return rate_ > 0; }

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  void prune(Clock::time_point now);

  double rate_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::uint64_t calls_ = 0;
};

}  // namespace sonvera::http
