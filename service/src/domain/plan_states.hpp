// The subscription states an administrator can give an account, one for each
// case the client's plan page tells apart. A local account has no payment
// provider, so these records stand in for what one would report.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/records.hpp"

namespace sonvera::domain {

enum class PlanState {
  None,            // no subscription at all
  Yearly,          // a running web subscription
  YearlyCanceled,  // a cancelled web subscription that runs until its end date
  Expiring,        // cancelled, ending at the next midnight UTC
  Store,           // a subscription bought in a mobile app store
};

inline constexpr std::string_view kPlanStateNames = "none|yearly|yearly-canceled|expiring|store";

std::optional<PlanState> plan_state_from_name(std::string_view name);

struct PlanError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `ends` ("YYYY-MM-DD") is the last day of a cancelled subscription; only
// yearly-canceled takes it. Throws PlanError with a reason for bad input.
store::Plan make_plan(PlanState state, std::int64_t now_ms,
                      const std::optional<std::string>& ends = std::nullopt);

// The plan with its web subscription cancelled today, as an account's owner
// does it; one cancelled already stays as it was. nullopt when the plan has
// no web subscription to cancel.
std::optional<store::Plan> cancel_web_subscription(const store::Plan& plan, std::int64_t now_ms);

}  // namespace sonvera::domain
