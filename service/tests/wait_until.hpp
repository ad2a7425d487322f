// Waiting in a test for what another thread does: polled until it holds or
// a deadline passes, so a missing behaviour fails the test instead of
// hanging it.
#pragma once

#include <chrono>
#include <thread>

namespace sonvera::test {

// Far longer than anything a test waits for takes on a loaded machine.
inline constexpr std::chrono::milliseconds kWaitDeadline{20000};

// True once `done()` holds; false when the deadline passed first.
template <typename Condition>
bool wait_until(const Condition& done, std::chrono::milliseconds deadline = kWaitDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace sonvera::test
