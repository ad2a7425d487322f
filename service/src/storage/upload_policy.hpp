// Signed upload policies: the service hands the page a policy (which key,
// whose, until when, how large) and its HMAC; the form POST must bring both
// back unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sonvera::storage {

struct UploadPolicy {
  std::string key;  // "uploads/<id>/<file name>"
  std::string user_id;
  std::string file_name;
  std::int64_t expires_ms = 0;
  std::int64_t max_bytes = 0;
};

struct SignedPolicy {
  std::string policy;     // base64url of the policy's JSON
  std::string signature;  // hex HMAC-SHA-256 of `policy`
};

// A file name reduced to [A-Za-z0-9._-], at most 120 characters, never empty.
std::string sanitize_file_name(const std::string& name);
// The upload id inside a key made by new_upload_policy, or empty.
std::string upload_id_of_key(const std::string& key);

UploadPolicy new_upload_policy(const std::string& user_id, const std::string& file_name,
                               std::int64_t now_ms, std::int64_t ttl_ms, std::int64_t max_bytes);
SignedPolicy sign_policy(const UploadPolicy& policy, const std::string& secret);

enum class PolicyCheck { Ok, BadSignature, Malformed, Expired, KeyMismatch };

// Checks signature first, then shape, expiry and the key the form names.
PolicyCheck verify_policy(const std::string& policy_b64, const std::string& signature_hex,
                          const std::string& form_key, const std::string& secret,
                          std::int64_t now_ms, UploadPolicy& out);

}  // namespace sonvera::storage
