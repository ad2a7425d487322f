// The subscription plan: what the account has, and cancelling it.
#include "http/api_error.hpp"
#include "http/respond.hpp"
#include "http/routes/routes.hpp"
#include "util/time.hpp"

namespace sonvera::http {

namespace {

using nlohmann::json;
using Req = httplib::Request;
using Res = httplib::Response;

void cancel_subscription(const App& app, const Req& req, Res& res) {
  auto user = app.authenticate(req).user;
  // Parsing with exceptions off yields a discarded value for broken text. That is no object, and
  // neither is the null used for empty text, so both end in the 404 below.
  json stripe = user.plan.stripe_json.empty() ? json(nullptr)
                                              : json::parse(user.plan.stripe_json, nullptr, false);
  if (!stripe.is_object()) {
    throw ApiError(404, "NO_SUBSCRIPTION", "There is no subscription to cancel.");
  }
  // Cancelling again writes nothing, so the first canceled_date stays, and the answer is the same.
  if (stripe.value("status", "") != "canceled") {
    stripe["status"] = "canceled";
    stripe["canceled_date"] = util::date_utc(util::now_ms());
    // Starts from a copy of the user's plan, so that set_plan receives its other fields unchanged.
    store::Plan plan = user.plan;
    plan.stripe_json = stripe.dump();
    app.store.set_plan(user.id, plan);
  }
  send_json(res, {{"status", "canceled"}});
}

}  // namespace

void add_plan_routes(httplib::Server& svr, const App& app) {
  // Captured by each handler, so app has to outlive the server.
  const App* a = &app;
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
