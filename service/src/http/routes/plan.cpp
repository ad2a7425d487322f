// The subscription plan: what the account has, and cancelling it.
#include "domain/plan_states.hpp"
#include "http/api_error.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"
#include "util/time.hpp"

namespace sonvera::http {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;

// The domain module works out the plan as it stands after cancelling, and no result means there
// was nothing to cancel. The store is written only when stripe_json differs from the user's
// present one; otherwise the same "canceled" answer goes out without a write.
void cancel_subscription(const App& app, const Req& req, Res& res) {
  auto user = app.authenticate(req).user;
  const auto plan = domain::cancel_web_subscription(user.plan, util::now_ms());
  if (!plan) throw ApiError(404, "NO_SUBSCRIPTION", "There is no subscription to cancel.");
  if (plan->stripe_json != user.plan.stripe_json) app.store.set_plan(user.id, *plan);
  send_json(res, {{"status", "canceled"}});
}

}  // namespace

void add_plan_routes(httplib::Server& svr, const App& app) {
  const App* a = &app;
  // Both reads serialise the user record that authentication already returned, so neither handler
  // queries the store itself.
  svr.Get("/payment/subscriptions", [a](const Req& req, Res& res) {
    send_json(res, subscriptions_dto(a->authenticate(req).user));
  });
  svr.Get("/money/getPaymentDetails", [a](const Req& req, Res& res) {
    send_json(res, payment_details_dto(a->authenticate(req).user));
  });
  svr.Post("/stripe/cancel-subscription",
           [a](const Req& req, Res& res) { cancel_subscription(*a, req, res); });
}

}  // namespace sonvera::http
