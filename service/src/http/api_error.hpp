// Failures a handler reports to the caller; turned into the protocol's error
// body {error_reason, error_type} with the given status.
#pragma once

#include <stdexcept>
#include <string>

namespace sonvera::http {

class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string type, const std::string& reason)
      : std::runtime_error(reason), status_(status), type_(std::move(type)) {}
  int status() const noexcept { return status_; }
  const std::string& type() const noexcept { return type_; }

 private:
  int status_;
  std::string type_;
};

inline ApiError bad_request(const std::string& reason) {
  return ApiError(400, "BAD_REQUEST", reason);
}
inline ApiError not_found(const std::string& reason = "Not found.") {
  return ApiError(404, "NOT_FOUND", reason);
}
inline ApiError unauthorized(const std::string& reason) {
  return ApiError(401, "UNAUTHORIZED", reason);
}

}  // namespace sonvera::http
