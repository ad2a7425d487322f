/*
 * Turns the Authorization header into a signed-in user by looking up the token's digest in the
 * store, and answers 401 when there is no token or no user for it.
 */
#include "http/authenticate.hpp"

#include "http/api_error.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::http {

RequestContext authenticate(store::Store& store, const httplib::Request& req,
                            std::int64_t max_idle_ms) {
  std::string token = req.get_header_value("Authorization");
  // A header without this prefix is taken whole as the token.
  if (token.rfind("Bearer ", 0) == 0) token.erase(0, 7);
  if (token.empty()) throw unauthorized("Please sign in.");
  auto user = store.user_for_token(util::token_digest_hex(token), util::now_ms(), max_idle_ms);
  if (!user) throw unauthorized("Your session has ended. Please sign in again.");
  return {std::move(*user), std::move(token)};
}

}  // namespace sonvera::http
