#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonvera::util {

std::int64_t now_ms();
// "2024-03-26" (UTC).
std::string date_utc(std::int64_t ms);
// A "YYYY-MM-DD" text naming a real calendar day ("1990-13-45" does not).
std::optional<std::chrono::year_month_day> parse_date(std::string_view text);
// Midnight UTC at the start of that day.
std::int64_t day_start_ms(std::chrono::year_month_day day);
// "2024-03-26T10:15:00.000Z" (UTC).
std::string iso_datetime_utc(std::int64_t ms);
// RFC 822 date, as feeds expect.
std::string rfc822_utc(std::int64_t ms);

}  // namespace sonvera::util
