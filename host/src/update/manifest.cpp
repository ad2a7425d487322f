/*
 * Turns the text of an update manifest into a release offer in two stages. The first stage parses
 * the JSON and checks the types of the top-level fields; the second assumes those checks have
 * passed, picks the fields for one platform, and validates version, date and URL. Both stages
 * report failure through the error string and set the value as their last step, so a caller never
 * sees a half-filled result. A JSON null counts as an absent field throughout.
 */
#include "update/manifest.hpp"

#include <array>

namespace sonvera::update {
namespace {

using nlohmann::json;

// Returns a pointer into the caller's object, so it is valid while that object lives unchanged.
// Folding null into absent here means later code needs one nullptr test instead of two.
const json* field(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// An absent or null field passes, because this checks the type and not the presence; required
// fields are tested separately. The wording falls back to "an object" for any wanted type other
// than string or boolean, so checking for another type needs another branch here.
std::optional<std::string> type_error(const json& object, const char* key, json::value_t want) {
  const json* value = field(object, key);
  if (value == nullptr || value->type() == want) return std::nullopt;
  const char* kind = want == json::value_t::string    ? "a string"
                     : want == json::value_t::boolean ? "a boolean"
                                                      : "an object";
  return std::string("invalid type for `") + key + "`: expected " + kind + ", found " +
         value->type_name();
}

// The get call throws when the value is not a string, so the field must have gone through
// type_error first.
std::optional<std::string> optional_string(const json& object, const char* key) {
  const json* value = field(object, key);
  if (value == nullptr) return std::nullopt;
  return value->get<std::string>();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `width` digits at `pos`.
bool digits(std::string_view s, std::size_t pos, std::size_t width, int& out) {
  // Checking the length first lets callers pass a position past the end of a short text and get
  // false instead of an out-of-range read.
  if (pos + width > s.size()) return false;
  int value = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (!is_digit(s[i])) return false;
    value = value * 10 + (s[i] - '0');
  }
  // The output is written after all digits have passed, so a failed call leaves the caller's
  // variable as it was.
  out = value;
  return true;
}

// The month must already be within 1 to 12, since month - 1 indexes the table. Under the leap rule
// 2024 and 2000 give 29 days for February, while 1900 gives 28.
int days_in_month(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::optional<std::string> rfc3339_error(std::string_view s) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The fixed columns are read left to right, and each size test comes before the separator it
  // protects. In "2024-02-29T10:00:00Z" the year is at 0, the month at 5 and the day at 8.
  if (!digits(s, 0, 4, year) || s.size() < 5 || s[4] != '-' || !digits(s, 5, 2, month) ||
      s.size() < 8 || s[7] != '-' || !digits(s, 8, 2, day)) {
    return "expected a date in the form YYYY-MM-DD";
  }
  if (month < 1 || month > 12) return "the month is out of range";
  if (day < 1 || day > days_in_month(year, month)) return "the day is out of range";
  if (s.size() < 11 || (s[10] != 'T' && s[10] != 't' && s[10] != ' ')) {
    return "expected a time after the date";
  }
  if (!digits(s, 11, 2, hour) || s.size() < 14 || s[13] != ':' || !digits(s, 14, 2, minute) ||
      s.size() < 17 || s[16] != ':' || !digits(s, 17, 2, second)) {
    return "expected a time in the form HH:MM:SS";
  }
  if (hour > 23) return "the hour is out of range";
  if (minute > 59) return "the minute is out of range";
  if (second > 60) return "the second is out of range";  // 60 only for a leap second
  // Position 19 is just past the seconds: ten characters of date, one separator and eight of time.
  // A fraction may have any number of digits but needs at least one.
  std::size_t pos = 19;
  if (pos < s.size() && s[pos] == '.') {
    std::size_t start = ++pos;
    while (pos < s.size() && is_digit(s[pos])) ++pos;
    if (pos == start) return "expected digits after the decimal point";
  }
  if (pos >= s.size()) return "missing the UTC offset";
  if (s[pos] == 'Z' || s[pos] == 'z') {
    ++pos;
  } else if (s[pos] == '+' || s[pos] == '-') {
    int off_hour = 0, off_minute = 0;
    if (!digits(s, pos + 1, 2, off_hour) || s.size() < pos + 4 || s[pos + 3] != ':' ||
        !digits(s, pos + 4, 2, off_minute)) {
      return "expected a UTC offset in the form +HH:MM";
    }
    if (off_hour > 23 || off_minute > 59) return "the UTC offset is out of range";
    // Skips the sign, two hour digits, the colon and two minute digits. For "+05:30" that is six
    // characters, after which the text has to end.
    pos += 6;
  } else {
    return "missing the UTC offset";
  }
  if (pos != s.size()) return "unexpected text after the date-time";
  return std::nullopt;
}

ManifestResult<json> read_manifest_json(std::string_view body) {
  ManifestResult<json> result;
  json parsed;
  // The parser throws on malformed text; catching here turns that into an ordinary error result
  // for the caller.
  try {
    parsed = json::parse(body.begin(), body.end());
  } catch (const json::exception& e) {
    result.error = e.what();
    return result;
  }
  if (!parsed.is_object()) {
    result.error = std::string("invalid type: expected a JSON object, found ") + parsed.type_name();
    return result;
  }
  // A null "version" also falls back to "name". If both are missing, the message still asks for
  // `version`.
  const char* version_key = field(parsed, "version") != nullptr ? "version" : "name";
  if (field(parsed, version_key) == nullptr) {
    result.error = "missing field `version`";
    return result;
  }
  static constexpr std::array<std::pair<const char*, json::value_t>, 7> kShape = {{
      {"version", json::value_t::string},
      {"name", json::value_t::string},
      {"notes", json::value_t::string},
      {"pub_date", json::value_t::string},
      {"platforms", json::value_t::object},
      {"url", json::value_t::string},
      {"signature", json::value_t::string},
  }};
  for (const auto& [key, type] : kShape) {
    // "name" only matters when it stands in for "version".
    if (std::string_view(key) == "name" && std::string_view(version_key) != "name") continue;
    if (auto error = type_error(parsed, key, type)) {
      result.error = *error;
      return result;
    }
  }
  // Checked apart from the table, yet under the same rule: null or absent is accepted, and a
  // string such as "true" is rejected.
  if (auto error = type_error(parsed, "with_elevated_task", json::value_t::boolean)) {
    result.error = *error;
    return result;
  }
  result.value = std::move(parsed);
  return result;
}

// Expects a manifest that read_manifest_json accepted. The string reads on the top level rely on
// its type checks and would throw on a wrongly typed field.
ManifestResult<Release> release_from_manifest(const json& manifest, const std::string& platform) {
  ManifestResult<Release> result;
  Release release;

  const char* version_key = field(manifest, "version") != nullptr ? "version" : "name";
  std::string version_text = optional_string(manifest, version_key).value_or("");
  // Strips every leading lower-case v, because parse_semver accepts none: "v1.2.3" and "vv1.2.3"
  // both become "1.2.3".
  std::string_view trimmed = version_text;
  while (!trimmed.empty() && trimmed.front() == 'v') trimmed.remove_prefix(1);
  auto parsed = parse_semver(trimmed);
  if (!parsed.version) {
    result.error = "Unable to compare version: " + parsed.error;
    return result;
  }
  release.version = *parsed.version;
  release.notes = optional_string(manifest, "notes");
  release.pub_date = optional_string(manifest, "pub_date");
  if (release.pub_date) {
    if (auto error = rfc3339_error(*release.pub_date)) {
      result.error = "invalid value for `pub_date`: " + *error;
      return result;
    }
  }

  // The download fields come from a single object. Once "platforms" is present, source moves to
  // the matching entry, and a top-level url, signature or with_elevated_task is ignored, even when
  // the entry lacks that field. Without "platforms", the top level serves whatever platform was
  // asked for.
  const json* source = &manifest;
  if (const json* platforms = field(manifest, "platforms")) {
    const json* entry = field(*platforms, platform.c_str());
    if (entry == nullptr) {
      result.error =
          "the platform `" + platform + "` was not found on the response `platforms` object";
      return result;
    }
    if (!entry->is_object()) {
      result.error = "invalid type for platform `" + platform + "`: expected an object, found " +
                     entry->type_name();
      return result;
    }
    // Entries are type-checked here and not in the first stage, so a malformed entry for another
    // platform does not block this one.
    for (const auto& [key, type] : std::array<std::pair<const char*, json::value_t>, 3>{{
             {"url", json::value_t::string},
             {"signature", json::value_t::string},
             {"with_elevated_task", json::value_t::boolean},
         }}) {
      if (auto error = type_error(*entry, key, type)) {
        result.error = *error;
        return result;
      }
    }
    source = entry;
  }

  auto url = optional_string(*source, "url");
  if (!url) {
    result.error = "the `url` field was not set on the updater response";
    return result;
  }
  if (url->rfind("https://", 0) != 0 && url->rfind("http://", 0) != 0) {
    result.error = "invalid value for `url`: expected an absolute http or https URL";
    return result;
  }
  auto signature = optional_string(*source, "signature");
  if (!signature) {
    result.error = "the `signature` field was not set on the updater response";
    return result;
  }
  release.url = *url;
  release.signature = *signature;
  // When the field is absent, the flag keeps its default of false.
  if (const json* elevated = field(*source, "with_elevated_task")) {
    release.with_elevated_task = elevated->get<bool>();
  }
  result.value = std::move(release);
  return result;
}

}  // namespace sonvera::update
