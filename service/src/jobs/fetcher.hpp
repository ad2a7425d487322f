// Downloads a web document for conversion: http and https only, bounded in
// size and time.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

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
};

struct Fetched {
  std::string bytes;
  std::string content_type;
  std::string final_url;
};

class FetchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Fetcher {
 public:
  virtual ~Fetcher() = default;
  virtual Fetched fetch(const std::string& url) = 0;
};

class CurlFetcher final : public Fetcher {
 public:
  explicit CurlFetcher(FetchLimits limits = {});
  Fetched fetch(const std::string& url) override;

 private:
  FetchLimits limits_;
};

// True for an absolute http:// or https:// address with a host.
bool is_web_address(const std::string& url);

}  // namespace sonvera::jobs
