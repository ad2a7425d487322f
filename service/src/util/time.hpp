#pragma once

#include <cstdint>
#include <string>

namespace sonvera::util {

std::int64_t now_ms();
// "2024-03-26" (UTC).
std::string date_utc(std::int64_t ms);
// "2024-03-26T10:15:00.000Z" (UTC).
std::string iso_datetime_utc(std::int64_t ms);
// RFC 822 date, as feeds expect.
std::string rfc822_utc(std::int64_t ms);

}  // namespace sonvera::util
