/*
 * Finds out whether a newer release is on offer. Endpoints are tried in order until one yields a
 * readable manifest or answers 204, and the release chosen from that manifest is compared with the
 * running version.
 */
#include "update/check.hpp"

namespace sonvera::update {
namespace {

// Continues after the inserted text, so a replacement that itself contains the placeholder cannot
// loop forever.
void replace_all(std::string& text, std::string_view from, const std::string& to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

CheckResult failure(std::string error) {
  CheckResult result;
  result.outcome = CheckOutcome::failed;
  result.error = std::move(error);
  return result;
}

}  // namespace

std::string expand_endpoint(std::string url, const CheckRequest& request) {
  replace_all(url, "{{current_version}}", request.current_version);
  replace_all(url, "{{target}}", request.target);
  replace_all(url, "{{arch}}", request.arch);
  return url;
}

CheckResult check_for_update(const CheckRequest& request, const HttpGet& get) {
  // An unreadable running version ends the check before any request is sent.
  auto current = parse_semver(request.current_version);
  if (!current.version) return failure("Unable to compare version: " + current.error);

  std::optional<nlohmann::json> manifest;
  std::optional<std::string> remembered_error;
  for (const auto& endpoint : request.endpoints) {
    HttpRequest http;
    http.url = expand_endpoint(endpoint, request);
    http.headers = {"Accept: application/json"};
    HttpResult answer = get(http);
    // Transport failures and statuses outside 2xx move on without touching the remembered error,
    // so an earlier manifest error can still be the one reported.
    if (!answer.response) continue;
    long status = answer.response->status;
    if (status < 200 || status > 299) continue;
    if (status == 204) {
      CheckResult result;
      result.outcome = CheckOutcome::up_to_date;
      return result;
    }
    auto read = read_manifest_json(answer.response->body);
    if (read.value) {
      manifest = std::move(read.value);
      remembered_error.reset();
      break;
    }
    remembered_error = read.error;
  }
  if (!manifest) {
    return failure(
        remembered_error.value_or("Could not fetch a valid release JSON from the remote"));
  }

  // The endpoint loop is over by now: a manifest lacking a usable release fails the check without
  // trying further endpoints.
  auto release = release_from_manifest(*manifest, request.platform);
  if (!release.value) return failure(release.error);

  CheckResult result;
  if (release.value->version > *current.version) {
    result.outcome = CheckOutcome::update;
    result.release = std::move(release.value);
  } else {
    result.outcome = CheckOutcome::up_to_date;
  }
  return result;
}

}  // namespace sonvera::update
