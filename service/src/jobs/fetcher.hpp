// Downloads a web document for conversion: http and https only, bounded in
// size and time, and only from the public internet unless told otherwise.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sonvera::jobs {

struct FetchLimits {
  std::int64_t max_bytes = 50 * 1024 * 1024;
  long timeout_s = 120;
  long connect_timeout_s = 15;
  long max_redirects = 5;
  // A download that stays below this rate for the window is given up: a
  // page trickling in would hold a job worker for the whole timeout.
  long min_bytes_per_s = 1024;
  long slow_window_s = 20;
  // The quick first request when a conversion is asked for: well inside
  // the client's 10 s deadline for that call.
  long check_timeout_ms = 4000;
  long check_connect_timeout_ms = 3000;
  // Loopback, private and other local addresses are refused, checked on
  // each address actually connected to (redirects included), unless this
  // is set: for a single-user machine and for tests.
  bool allow_private_addresses = false;
  // Which addresses are refused, and as what; unset, local_address_kind
  // (address_rule.hpp). Tests name others: every address they can reach
  // is local.
  std::optional<std::string_view> (*address_rule)(const sockaddr*) = nullptr;
};

struct Fetched {
  std::string bytes;
  std::string content_type;
  std::string final_url;
};

class FetchError : public std::runtime_error {
 public:
  enum class Why {
    Failed,       // anything else; the reason says what
    NotAllowed,   // the address leads where the service does not fetch from
    Unreachable,  // no such host, a refused connection, an error status
  };
  explicit FetchError(const std::string& reason, Why why = Why::Failed)
      : std::runtime_error(reason), why_(why) {}
  Why why() const noexcept { return why_; }

 private:
  Why why_;
};

class Fetcher {
 public:
  virtual ~Fetcher() = default;
  virtual Fetched fetch(const std::string& url) = 0;
  // A quick first request, made when the conversion is asked for: throws
  // FetchError (NotAllowed, Unreachable) when the address is known wrong
  // already. An answer slower than the check's few seconds is no refusal.
  virtual void check(const std::string& url) { (void)url; }
};

class CurlFetcher final : public Fetcher {
 public:
  explicit CurlFetcher(FetchLimits limits = {});
  Fetched fetch(const std::string& url) override;
  void check(const std::string& url) override;

 private:
  FetchLimits limits_;
};

// True for an absolute http:// or https:// address with a host.
bool is_web_address(const std::string& url);

}  // namespace sonvera::jobs
