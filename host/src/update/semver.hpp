#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonvera::update {

// A semantic version (MAJOR.MINOR.PATCH[-PRE][+BUILD]) ordered by its
// precedence: build metadata is kept for display and ignored when comparing.
struct Semver {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // dot-separated pre-release identifiers
  std::vector<std::string> build;  // dot-separated build identifiers

  std::string to_string() const;

  friend std::strong_ordering operator<=>(const Semver& a, const Semver& b);
  friend bool operator==(const Semver& a, const Semver& b) { return (a <=> b) == 0; }
};

struct SemverParse {
  std::optional<Semver> version;
  std::string error;  // set when version is empty
};

// Strict parse of the whole text; no leading "v", no surrounding spaces.
SemverParse parse_semver(std::string_view text);

}  // namespace sonvera::update
