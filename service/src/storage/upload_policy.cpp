/*
 * Issues upload policies and checks them when they come back with the form. A policy is built,
 * turned into JSON, encoded as base64url and signed over that encoded text; verification runs the
 * same path backwards. Nothing is stored here between the two steps, so the secret must be the
 * same for both, and the limits travel inside the policy itself.
 */
#include "storage/upload_policy.hpp"

#include <nlohmann/json.hpp>

#include "util/crypto.hpp"

namespace sonvera::storage {

// Works byte by byte, so a UTF-8 letter of two bytes becomes two underscores. "../a b.pdf" turns
// into ".._a_b.pdf" and, without its leading dots, "_a_b.pdf".
std::string sanitize_file_name(const std::string& name) {
  std::string out;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
    out.push_back(ok ? c : '_');
    if (out.size() >= 120) break;
  }
  // No hidden files and no "." or ".." components.
  while (!out.empty() && out.front() == '.') out.erase(out.begin());
  if (out.empty()) out = "document";
  return out;
}

std::string upload_id_of_key(const std::string& key) {
  const std::string prefix = "uploads/";
  if (key.rfind(prefix, 0) != 0) return {};
  auto slash = key.find('/', prefix.size());
  // Both slashes are required: "uploads/ab12/x.pdf" gives "ab12", while "uploads/ab12" gives an
  // empty id.
  if (slash == std::string::npos) return {};
  return key.substr(prefix.size(), slash - prefix.size());
}

UploadPolicy new_upload_policy(const std::string& user_id, const std::string& file_name,
                               std::int64_t now_ms, std::int64_t ttl_ms, std::int64_t max_bytes) {
  UploadPolicy p;
  p.file_name = file_name;
  p.key = "uploads/" + util::random_hex(16) + "/" + sanitize_file_name(file_name);
  p.user_id = user_id;
  p.expires_ms = now_ms + ttl_ms;
  p.max_bytes = max_bytes;
  return p;
}

SignedPolicy sign_policy(const UploadPolicy& p, const std::string& secret) {
  nlohmann::json j = {{"key", p.key},
                      {"user", p.user_id},
                      {"name", p.file_name},
                      {"expires_ms", p.expires_ms},
                      {"max_bytes", p.max_bytes}};
  SignedPolicy s;
  s.policy = util::base64url_encode(j.dump());
  // Signs the encoded text, not the JSON, so verification needs no identical re-serialising.
  s.signature = util::hmac_sha256_hex(secret, s.policy);
  return s;
}

PolicyCheck verify_policy(const std::string& policy_b64, const std::string& signature_hex,
                          const std::string& form_key, const std::string& secret,
                          std::int64_t now_ms, UploadPolicy& out) {
  if (!util::hmac_sha256_verify_hex(secret, policy_b64, signature_hex)) {
    return PolicyCheck::BadSignature;
  }
  std::string text;
  if (!util::base64url_decode(policy_b64, text)) return PolicyCheck::Malformed;
  auto j = nlohmann::json::parse(text, nullptr, false);
  // On a missing field, [] inserts null, which fails the type test like a wrong type would.
  if (!j.is_object() || !j["key"].is_string() || !j["user"].is_string() || !j["name"].is_string() ||
      !j["expires_ms"].is_number_integer() || !j["max_bytes"].is_number_integer()) {
    return PolicyCheck::Malformed;
  }
  // Filled before the remaining checks, so out may hold values even when the result is not Ok.
  out.key = j["key"].get<std::string>();
  out.user_id = j["user"].get<std::string>();
  out.file_name = j["name"].get<std::string>();
  out.expires_ms = j["expires_ms"].get<std::int64_t>();
  out.max_bytes = j["max_bytes"].get<std::int64_t>();
  if (upload_id_of_key(out.key).empty()) return PolicyCheck::Malformed;
  // The expiry millisecond itself still passes.
  if (now_ms > out.expires_ms) return PolicyCheck::Expired;
  if (form_key != out.key) return PolicyCheck::KeyMismatch;
  return PolicyCheck::Ok;
}

}  // namespace sonvera::storage
