/*
 * Checks the per-key rate limiter, passing time points in by hand so that no test has to sleep.
 */
#include "http/rate_limiter.hpp"

#include <gtest/gtest.h>

namespace sonvera::http {
namespace {

TEST(RateLimiter, AllowsTheBurstThenRefillsAtTheRatePerKey) {
  RateLimiter limiter(10, 5);
  auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(limiter.allow("a", t0)) << i;
  EXPECT_FALSE(limiter.allow("a", t0));
  EXPECT_TRUE(limiter.allow("b", t0));  // keys are independent
  // At 10 a second, 50 ms earns only half a permit and 150 ms earns one and a half, so the first
  // call is refused and the second allowed.
  EXPECT_FALSE(limiter.allow("a", t0 + std::chrono::milliseconds(50)));
  EXPECT_TRUE(limiter.allow("a", t0 + std::chrono::milliseconds(150)));
  // A long pause refills to the burst, not beyond.
  auto later = t0 + std::chrono::hours(1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(limiter.allow("a", later));
  EXPECT_FALSE(limiter.allow("a", later));
}

TEST(RateLimiter, ZeroRateTurnsItOff) {
  RateLimiter limiter(0, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limiter.allow("a"));
}

}  // namespace
}  // namespace sonvera::http
