#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sonvera::update {

struct HttpRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  long max_redirects = 10;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

struct HttpResult {
  std::optional<HttpResponse> response;
  std::string error;  // transport failure (no response at all)
};

// Blocking GET with no overall time limit; redirects are followed over http
// and https only.
HttpResult http_get(const HttpRequest& request);

// "404 Not Found"; just the number for codes without a standard phrase.
std::string status_with_reason(long status);

}  // namespace sonvera::update
