/*
 * Parses, prints and orders semantic versions. Parsing cuts the text into core, pre-release and
 * build parts, validates each one and copies the identifiers into the result. Comparison depends
 * on what parsing guarantees, namely non-empty identifiers and no leading zeros in numeric ones,
 * so a Semver filled in by hand has to keep the same rules.
 */
#include "update/semver.hpp"

#include <algorithm>

namespace sonvera::update {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// True for an empty text as well, so callers deal with emptiness separately.
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// Keeps empty parts: "1..2" gives three parts and an empty text gives one. The validators can
// therefore see and reject a misplaced dot.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// Numeric core part: digits only, no leading zero, fits in 64 bits.
bool parse_number(std::string_view s, const char* what, std::uint64_t& out, std::string& error) {
  if (s.empty()) {
    error = std::string("empty ") + what + " number";
    return false;
  }
  if (!all_digits(s)) {
    error = std::string("unexpected character in ") + what + " number `" + std::string(s) + "`";
    return false;
  }
  if (s.size() > 1 && s[0] == '0') {
    error = std::string("leading zero in ") + what + " number `" + std::string(s) + "`";
    return false;
  }
  std::uint64_t value = 0;
  for (char c : s) {
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying. With 1844674407370955161 read so far, a next digit of
    // 5 reaches exactly the 64-bit maximum and passes, while 6 lowers the limit to
    // 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) {
      error = std::string(what) + " number `" + std::string(s) + "` is too large";
      return false;
    }
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

bool parse_identifiers(std::string_view s, bool pre_release, std::vector<std::string>& out,
                       std::string& error) {
  const char* what = pre_release ? "pre-release" : "build metadata";
  for (std::string_view id : split_dots(s)) {
    if (id.empty()) {
      error = std::string("empty identifier in ") + what;
      return false;
    }
    if (!std::all_of(id.begin(), id.end(), is_ident_char)) {
      error =
          std::string("unexpected character in ") + what + " identifier `" + std::string(id) + "`";
      return false;
    }
    // Leading zeros are barred for purely numeric pre-release identifiers: "01" fails, while "0"
    // and "0a" pass. Build metadata may contain "01", as it takes no part in ordering.
    if (pre_release && id.size() > 1 && id[0] == '0' && all_digits(id)) {
      error = "leading zero in pre-release identifier `" + std::string(id) + "`";
      return false;
    }
    out.emplace_back(id);
  }
  return true;
}

std::string join_dots(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    // Uses the emptiness of the output to detect the first item, which works because parsed
    // identifiers are never empty.
    if (!out.empty()) out += '.';
    out += id;
  }
  return out;
}

// Pre-release identifier order: numeric ones numerically and below
// alphanumeric ones, which compare by ASCII.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  bool an = all_digits(a);
  bool bn = all_digits(b);
  if (an && bn) {
    // No leading zeros, so the longer numeral is the larger; avoids overflow.
    if (a.size() != b.size()) return a.size() <=> b.size();
    // With equal lengths, text order and numeric order agree. By length, "9" sorts below "10",
    // which plain text order would reverse.
    return a.compare(b) <=> 0;
  }
  if (an) return std::strong_ordering::less;
  if (bn) return std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::string Semver::to_string() const {
  std::string out =
      std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  if (!pre.empty()) out += '-' + join_dots(pre);
  if (!build.empty()) out += '+' + join_dots(build);
  return out;
}

// Build metadata is not looked at, so 1.0.0+a and 1.0.0+b compare equal, and operator== follows
// suit.
std::strong_ordering operator<=>(const Semver& a, const Semver& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() <=> b.pre.empty();
  std::size_t n = std::min(a.pre.size(), b.pre.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (auto c = compare_identifier(a.pre[i], b.pre[i]); c != 0) return c;
  }
  // When all shared identifiers match, the longer list wins: 1.0.0-alpha is below 1.0.0-alpha.1.
  return a.pre.size() <=> b.pre.size();
}

SemverParse parse_semver(std::string_view text) {
  SemverParse result;
  if (text.empty()) {
    result.error = "empty string, expected a semver version";
    return result;
  }
  Semver v;
  std::string_view rest = text;
  std::string_view build_part;
  std::string_view pre_part;
  // The flags tell "1.0.0+" from "1.0.0". In the first the build part is present but empty, which
  // parse_identifiers rejects.
  bool has_build = false;
  bool has_pre = false;
  // The plus must be split off before the dash, because build metadata may itself contain dashes.
  // "1.0.0+a-b" has build "a-b" and no pre-release, whereas "1.0.0-rc-1+5" has pre-release "rc-1"
  // and build "5".
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    build_part = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    has_build = true;
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    pre_part = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    has_pre = true;
  }
  auto core = split_dots(rest);
  if (core.size() != 3) {
    result.error = "expected MAJOR.MINOR.PATCH, found `" + std::string(rest) + "`";
    return result;
  }
  if (!parse_number(core[0], "major", v.major, result.error) ||
      !parse_number(core[1], "minor", v.minor, result.error) ||
      !parse_number(core[2], "patch", v.patch, result.error)) {
    return result;
  }
  if (has_pre && !parse_identifiers(pre_part, true, v.pre, result.error)) return result;
  if (has_build && !parse_identifiers(build_part, false, v.build, result.error)) return result;
  result.version = std::move(v);
  return result;
}

}  // namespace sonvera::update
