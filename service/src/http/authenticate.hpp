// Who is calling: the bearer token of a request → its user.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>

#include "store/records.hpp"
#include "store/store.hpp"

namespace sonvera::http {

struct RequestContext {
  store::User user;
  std::string token;
};

// Throws ApiError 401 when the request carries no live session.
RequestContext authenticate(store::Store& store, const httplib::Request& req,
                            std::int64_t max_idle_ms);

}  // namespace sonvera::http
