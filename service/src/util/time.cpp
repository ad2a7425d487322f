/*
 * Converts between milliseconds since the Unix epoch and calendar dates or text, in UTC
 * throughout. The three formatters share utc(), which drops the milliseconds, so iso_datetime_utc
 * takes them from its argument again. parse_date and day_start_ms together lead from text back to
 * milliseconds.
 */
#include "util/time.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace sonvera::util {

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
std::tm utc(std::int64_t ms) {
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  // The _r form fills the caller's struct, so threads do not share a static buffer.
  gmtime_r(&secs, &tm);
  return tm;
}
}  // namespace

std::string date_utc(std::int64_t ms) {
  std::tm tm = utc(ms);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

std::optional<std::chrono::year_month_day> parse_date(std::string_view text) {
  // The fixed length and dash positions are checked first, so the digit reads below stay inside
  // the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t from, std::size_t count) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
  if (!y || !m || !d) return std::nullopt;
  std::chrono::year_month_day day{std::chrono::year{*y},
                                  std::chrono::month{static_cast<unsigned>(*m)},
                                  std::chrono::day{static_cast<unsigned>(*d)}};
  // Digits alone do not make a date: month 00 or 30 February is rejected here.
  if (!day.ok()) return std::nullopt;
  return day;
}

std::int64_t day_start_ms(std::chrono::year_month_day day) {
  // sys_days counts whole days, so the day after the epoch gives 86400000.
  auto since_epoch = std::chrono::sys_days{day}.time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
}

std::string iso_datetime_utc(std::int64_t ms) {
  std::tm tm = utc(ms);
  char buf[40];
  std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  // Continues at the NUL strftime left at n; a remainder of 7 becomes ".007Z".
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms % 1000));
  return buf;
}

std::string rfc822_utc(std::int64_t ms) {
  std::tm tm = utc(ms);
  char buf[48];
  // %a and %b follow the process's C locale; feeds need the English names of the default one.
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

}  // namespace sonvera::util
