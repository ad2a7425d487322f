// Sign-in, profile, preferences, account summary and closure.
#include "domain/accounts.hpp"

#include "http/api_error.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"
#include "http/validate.hpp"
#include "util/crypto.hpp"
#include "util/time.hpp"

namespace sonvera::http {

namespace {

using nlohmann::json;
using Req = httplib::Request;
using Res = httplib::Response;

void login(const App& app, const Req& req, Res& res) {
  auto creds = credentials(app.body(req));
  // Taken after the body is parsed, so a malformed request uses no slot; ticket stays in scope
  // through the costly hashing below.
  auto ticket = app.sign_in_gate.enter();
  if (!ticket) {
    throw ApiError(429, "TOO_MANY_REQUESTS",
                   "Too many sign-ins at once. Please try again in a moment.");
  }
  auto user = app.store.find_user_by_email(creds.email);
  // Hash even for unknown addresses, so timing does not reveal accounts.
  static const std::string dummy = util::hash_password("not a password");
  // verify_password() must stay on the left: with user first, && would skip the hashing for an
  // unknown address. The final test of user still refuses such a sign-in, even if the password
  // happens to match dummy.
  bool ok = util::verify_password(user ? user->password_hash : dummy, creds.password) && user;
  if (!ok) throw ApiError(401, "INVALID_CREDENTIALS", "Incorrect email or password.");
  std::string token = util::random_token(32);
  // The store gets only the digest; the token itself goes out once, in this answer.
  app.store.add_token(user->id, util::token_digest_hex(token), util::now_ms());
  send_json(res, login_dto(*user, token, app.urls));
}

void delete_user(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  // The account comes from the authenticated caller; the request body is not read.
  domain::delete_account(app.store, app.blobs, ctx.user.id);
  send_json(res, {{"status", "deleted"}});
}

void update_profile(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  auto upd = profile_update(app.body(req), util::date_utc(util::now_ms()));
  // The answer is built from the record update_profile() returns, since ctx.user still holds the
  // values from before the change.
  send_json(res, {{"data", profile_dto(app.store.update_profile(ctx.user.id, upd))}});
}

void update_preferences(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  auto upd = preferences_update(app.body(req));
  send_json(res, {{"data", preferences_dto(app.store.update_preferences(ctx.user.id, upd))}});
}

void save_cancel_survey(const App& app, const Req& req, Res& res) {
  auto ctx = app.authenticate(req);
  // Kept in a local because answers may refer into it; a temporary here could leave that reference
  // dangling.
  json body = app.body(req);
  const json& answers = cancel_survey(body);
  app.store.add_survey(ctx.user.id, answers.dump(), util::now_ms());
  send_json(res, {{"status", "received"}});
}

}  // namespace

void add_account_routes(httplib::Server& svr, const App& app) {
  // The handlers run after this function returns and keep only this pointer, so app must outlive
  // svr.
  const App* a = &app;
  svr.Post("/user/login", [a](const Req& req, Res& res) { login(*a, req, res); });
  svr.Post("/user/deleteUser", [a](const Req& req, Res& res) { delete_user(*a, req, res); });
  svr.Get("/user/profile", [a](const Req& req, Res& res) {
    send_json(res, {{"data", profile_dto(a->authenticate(req).user)}});
  });
  svr.Patch("/user/profile", [a](const Req& req, Res& res) { update_profile(*a, req, res); });
  // Sends the preferences object bare, while the POST below wraps it in "data".
  svr.Get("/user/preferences", [a](const Req& req, Res& res) {
    send_json(res, preferences_dto(a->authenticate(req).user));
  });
  svr.Post("/user/preferences",
           [a](const Req& req, Res& res) { update_preferences(*a, req, res); });
  svr.Get("/user/summary", [a](const Req& req, Res& res) {
    send_json(res, user_summary_dto(a->authenticate(req).user));
  });
  svr.Post("/user/post-cancel-survey",
           [a](const Req& req, Res& res) { save_cancel_survey(*a, req, res); });
}

}  // namespace sonvera::http
