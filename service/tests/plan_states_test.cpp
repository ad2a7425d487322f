/*
 * Checks how a plan state becomes the stored records, what cancelling changes in them, and which
 * date strings parse. The tests pass the fixed time kNow instead of reading a clock, so the
 * expected dates can be written out. The records are JSON text, which the tests parse before
 * comparing single fields.
 */
#include "domain/plan_states.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/time.hpp"

namespace sonvera::test {
namespace {

using domain::PlanState;
using nlohmann::json;

// 2031-01-10T15:00:00Z
constexpr std::int64_t kNow = 1925823600000;

// Empty text stands for "no record" and becomes JSON null, which the tests query with is_null().
// Malformed text throws and fails the test.
json parsed(const std::string& text) { return text.empty() ? json(nullptr) : json::parse(text); }

struct Case {
  const char* name;
  std::optional<std::string> ends;
  const char* stripe_status;  // nullptr: no web record
  bool store;
  const char* next_payment;  // "" when none
  bool active;
};

TEST(PlanStates, EachStateGivesTheRecordsThePlanPageReads) {
  // kNow falls on 2031-01-10, and the end date is inclusive: a plan ending on the 10th is still
  // active, one ending on the 9th is not. Without an end date the cancelled plan runs a full year,
  // to 2032-01-10.
  const Case cases[] = {
      {"none", std::nullopt, nullptr, false, "", true},
      {"yearly", std::nullopt, "active", false, "2032-01-10", true},
      {"yearly-canceled", std::nullopt, "canceled", false, "2032-01-10", true},
      {"yearly-canceled", "2031-01-10", "canceled", false, "2031-01-10", true},
      {"yearly-canceled", "2031-01-09", "canceled", false, "2031-01-09", false},
      {"expiring", std::nullopt, "canceled", false, "2031-01-11", true},
      {"store", std::nullopt, nullptr, true, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.ends.value_or("-"));
    auto state = domain::plan_state_from_name(c.name);
    ASSERT_TRUE(state);
    store::Plan plan = domain::make_plan(*state, kNow, c.ends);
    json stripe = parsed(plan.stripe_json);
    if (c.stripe_status) {
      EXPECT_EQ(stripe["status"], c.stripe_status);
      EXPECT_EQ(stripe["default_amount_cents"], 13900);
      // The date must be null for "active" and set for "canceled".
      EXPECT_EQ(stripe["canceled_date"].is_null(), std::string(c.stripe_status) != "canceled");
    } else {
      EXPECT_TRUE(stripe.is_null());
    }
    json mobile = parsed(plan.revenue_cat_json);
    EXPECT_EQ(!mobile.is_null(), c.store);
    if (c.store) {
      EXPECT_NE(mobile["management_url"].get<std::string>().find("apple"), std::string::npos);
      EXPECT_EQ(mobile["status"], "active");
      EXPECT_EQ(mobile["product"]["default_interval"], "year");
    }
    EXPECT_EQ(plan.next_payment_date, c.next_payment);
    EXPECT_EQ(plan.active, c.active);
  }
}

TEST(PlanStates, RefusesUnknownStatesAndBadEndDates) {
  // Names match exactly: a capital letter or a trailing space is enough to be refused.
  for (const char* name : {"", "Yearly", "monthly", "none "}) {
    EXPECT_FALSE(domain::plan_state_from_name(name)) << name;
  }
  for (const char* ends : {"2031-02-30", "2031-13-01", "31-01-01", "2031-1-1", "tomorrow"}) {
    EXPECT_THROW(domain::make_plan(PlanState::YearlyCanceled, kNow, ends), domain::PlanError)
        << ends;
  }
  // The date itself is valid; it is refused because this state takes no end date.
  EXPECT_THROW(domain::make_plan(PlanState::Yearly, kNow, "2031-05-01"), domain::PlanError);
}

TEST(PlanStates, CancellingKeepsTheEndDateAndCancelsOnlyOnce) {
  const store::Plan yearly = domain::make_plan(PlanState::Yearly, kNow);
  const auto canceled = domain::cancel_web_subscription(yearly, kNow);
  ASSERT_TRUE(canceled);
  const json stripe = parsed(canceled->stripe_json);
  EXPECT_EQ(stripe["status"], "canceled");
  EXPECT_EQ(stripe["canceled_date"], "2031-01-10");
  EXPECT_EQ(stripe["price_id"], parsed(yearly.stripe_json)["price_id"]);
  EXPECT_EQ(canceled->next_payment_date, yearly.next_payment_date);
  EXPECT_EQ(canceled->active, yearly.active);

  // Cancelled already: the first date stands.
  const auto again = domain::cancel_web_subscription(*canceled, kNow + 5 * 86400000LL);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->stripe_json, canceled->stripe_json);

  // Text that does not parse gives an empty result, not an exception, the same as a plan without a
  // web record.
  store::Plan broken;
  broken.stripe_json = "not json";
  for (const store::Plan& none : {domain::make_plan(PlanState::None, kNow),
                                  domain::make_plan(PlanState::Store, kNow), broken})
    EXPECT_FALSE(domain::cancel_web_subscription(none, kNow)) << none.stripe_json;
}

TEST(CalendarDates, OnlyRealDaysParse) {
  EXPECT_TRUE(util::parse_date("2000-02-29"));
  EXPECT_TRUE(util::parse_date("1900-01-01"));
  // 1900 divides by 100 but not by 400, so it has no 29 February, while 2000 has one. "+123-01-01"
  // has the right length, so a length check alone would let it through.
  for (const char* text : {"1990-13-45", "1900-02-29", "2023-04-31", "2023-00-10", "2023-01-00",
                           "+123-01-01", "2023/01/01", "2023-01-011", ""}) {
    EXPECT_FALSE(util::parse_date(text)) << text;
  }
  EXPECT_EQ(util::date_utc(util::day_start_ms(*util::parse_date("2031-01-10"))), "2031-01-10");
  // One day after the epoch: 24 × 60 × 60 × 1000 = 86400000 ms.
  EXPECT_EQ(util::day_start_ms(*util::parse_date("1970-01-02")), 86400000);
}

}  // namespace
}  // namespace sonvera::test
