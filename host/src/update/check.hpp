#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "update/http.hpp"
#include "update/manifest.hpp"

namespace sonvera::update {

struct CheckRequest {
  std::vector<std::string> endpoints;
  std::string current_version;
  std::string target;
  std::string arch;
  std::string platform;
};

enum class CheckOutcome { up_to_date, update, failed };

struct CheckResult {
  CheckOutcome outcome = CheckOutcome::failed;
  std::optional<Release> release;  // set for `update`
  std::string error;               // set for `failed`
};

using HttpGet = std::function<HttpResult(const HttpRequest&)>;

// Replaces every {{current_version}}, {{target}} and {{arch}} in an endpoint.
std::string expand_endpoint(std::string url, const CheckRequest& request);

// Asks each endpoint in turn for the manifest and decides whether it offers
// a newer version than the running one.
CheckResult check_for_update(const CheckRequest& request, const HttpGet& get = http_get);

}  // namespace sonvera::update
