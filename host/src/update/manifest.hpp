#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "update/semver.hpp"

namespace sonvera::update {

// A release offer after every manifest rule has been applied.
struct Release {
  Semver version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;  // Base64 of the signature file
  bool with_elevated_task = false;
};

template <typename T>
struct ManifestResult {
  std::optional<T> value;
  std::string error;
};

// Parses the body as JSON and checks its shape (what a typed reader would
// reject). Failure here lets the check move on to the next endpoint.
ManifestResult<nlohmann::json> read_manifest_json(std::string_view body);

// Applies the manifest rules for one platform key to JSON accepted above.
ManifestResult<Release> release_from_manifest(const nlohmann::json& manifest,
                                              const std::string& platform);

// Empty when text is an RFC 3339 date-time, otherwise what is wrong.
std::optional<std::string> rfc3339_error(std::string_view text);

}  // namespace sonvera::update
