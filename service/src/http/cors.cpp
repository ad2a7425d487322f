/*
 * Reduces addresses to lower-case origins and lets a caller through only on an exact match with
 * the set filled at construction.
 */
#include "http/cors.hpp"

#include "util/text.hpp"

namespace sonvera::http {

using util::lower_ascii;

std::string origin_of(const std::string& url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos || scheme_end == 0) return {};
  auto host_end = url.find('/', scheme_end + 3);
  std::string origin = url.substr(0, host_end);
  if (origin.size() <= scheme_end + 3) return {};
  return lower_ascii(origin);
}

CorsPolicy::CorsPolicy(const std::vector<std::string>& origins) {
  origins_.insert(kHostOrigin);
  for (const auto& o : origins) {
    std::string norm = origin_of(o);
    // A configured entry without a scheme or host is skipped silently.
    if (!norm.empty()) origins_.insert(norm);
  }
}

bool CorsPolicy::allowed(const std::string& origin) const {
  if (origin.empty()) return false;
  return origins_.count(lower_ascii(origin)) > 0;
}

}  // namespace sonvera::http
