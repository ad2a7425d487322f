// Which page origins may call the service from a browser or the desktop host.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace sonvera::http {

inline constexpr const char* kHostOrigin = "sonvera://localhost";

class CorsPolicy {
 public:
  // The desktop host's origin is always allowed.
  explicit CorsPolicy(const std::vector<std::string>& origins);
  bool allowed(const std::string& origin) const;

 private:
  std::set<std::string> origins_;
};

// "scheme://host[:port]" of an address, lower-cased; empty when it has none.
std::string origin_of(const std::string& url);

}  // namespace sonvera::http
