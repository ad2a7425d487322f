/*
 * Builds a plan state's subscription record as JSON text inside a store::Plan.
 * plan_state_from_name turns a name into a state and make_plan turns the state into a record,
 * while cancel_web_subscription works on a record that already exists. Both ways of cancelling go
 * through mark_canceled, so they set the same fields. The current time comes in as now_ms and
 * nothing is kept between calls.
 */
#include "domain/plan_states.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "util/time.hpp"

namespace sonvera::domain {

namespace {

using nlohmann::json;

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
// The size is written out, so a new state must raise it; kPlanStateNames in the header repeats
// these names by hand and has to be kept in step.
constexpr std::array<std::pair<std::string_view, PlanState>, 5> kNames = {{
    {"none", PlanState::None},
    {"yearly", PlanState::Yearly},
    {"yearly-canceled", PlanState::YearlyCanceled},
    {"expiring", PlanState::Expiring},
    {"store", PlanState::Store},
}};

json yearly_web(std::string_view status) {
  return {{"canceled_date", nullptr},     {"default_amount_cents", 13900},
          {"default_interval", "year"},   {"default_interval_count", 1},
          {"has_active_schedule", false}, {"price_id", "local-yearly"},
          {"status", std::string(status)}};
}

void mark_canceled(json& stripe, std::int64_t now_ms) {
  stripe["status"] = "canceled";
  stripe["canceled_date"] = util::date_utc(now_ms);
}

// Starts from a running record and then cancels it, so the result has the same fields as a running
// one. With ends_ms at the midnight that opens 10 March, the plan stays active until the midnight
// that opens 11 March.
store::Plan canceled_web(std::int64_t now_ms, std::int64_t ends_ms) {
  json stripe = yearly_web("active");
  mark_canceled(stripe, now_ms);
  store::Plan plan;
  plan.stripe_json = stripe.dump();
  plan.next_payment_date = util::date_utc(ends_ms);
  // Past its last day the subscription no longer counts.
  plan.active = ends_ms + kDayMs > now_ms;
  return plan;
}

}  // namespace

std::optional<PlanState> plan_state_from_name(std::string_view name) {
  for (const auto& [text, state] : kNames) {
    if (text == name) return state;
  }
  return std::nullopt;
}

store::Plan make_plan(PlanState state, std::int64_t now_ms,
                      const std::optional<std::string>& ends) {
  if (ends && state != PlanState::YearlyCanceled) {
    throw PlanError("only yearly-canceled takes an end date");
  }
  // 365 days rather than a calendar year: from 1 January 2024, in a leap year, this lands on 31
  // December 2024.
  const std::int64_t in_a_year = now_ms + 365 * kDayMs;
  store::Plan plan;
  switch (state) {
    case PlanState::None:
      break;
    case PlanState::Yearly:
      plan.stripe_json = yearly_web("active").dump();
      plan.next_payment_date = util::date_utc(in_a_year);
      break;
    case PlanState::YearlyCanceled: {
      std::int64_t ends_ms = in_a_year;
      if (ends) {
        auto day = util::parse_date(*ends);
        if (!day) throw PlanError("the end date " + *ends + " is not a YYYY-MM-DD calendar date");
        ends_ms = util::day_start_ms(*day);
      }
      plan = canceled_web(now_ms, ends_ms);
      break;
    }
    case PlanState::Expiring:
      plan = canceled_web(now_ms, now_ms + kDayMs);
      break;
    case PlanState::Store:
      plan.revenue_cat_json = json{
          {"canceled_date", nullptr},
          {"management_url", "https://apps.apple.com/account/subscriptions"},
          {"next_payment_date", util::date_utc(in_a_year)},
          {"product",
           {{"default_amount_cents", 13999},
            {"default_interval", "year"},
            {"default_interval_count", 1},
            {"id", "local-store-yearly"}}},
          {"status", "active"}}.dump();
      break;
  }
  return plan;
}

std::optional<store::Plan> cancel_web_subscription(const store::Plan& plan, std::int64_t now_ms) {
  // With exceptions turned off, malformed text parses to a discarded value, which fails the object
  // test below just as null does for empty text.
  json stripe =
      plan.stripe_json.empty() ? json(nullptr) : json::parse(plan.stripe_json, nullptr, false);
  if (!stripe.is_object()) return std::nullopt;
  if (stripe.value("status", "") == "canceled") return plan;
  mark_canceled(stripe, now_ms);
  // Only the status and the cancellation date change; the payment date and the active flag are
  // carried over from the given plan.
  store::Plan canceled = plan;
  canceled.stripe_json = stripe.dump();
  return canceled;
}

}  // namespace sonvera::domain
