// Small wrappers over libsodium used by accounts, tokens and upload policies.
#pragma once

#include <string>
#include <string_view>

namespace sonvera::util {

// Must run once before any other call (idempotent, thread safe).
void crypto_init();

std::string random_hex(std::size_t bytes);
// URL-safe base64 without padding.
std::string random_token(std::size_t bytes);

std::string to_hex(std::string_view bytes);
std::string base64url_encode(std::string_view bytes);
// Empty optional-like result: returns false when the text is not valid base64url.
bool base64url_decode(std::string_view text, std::string& out);

// Keyed digest (BLAKE2b-256) used to store tokens without keeping them.
std::string token_digest_hex(std::string_view token);

// argon2id password hashing in the self-describing string format. Tests may
// lower the cost; verification reads the cost from the stored hash.
void use_minimal_password_cost_for_tests();
std::string hash_password(std::string_view password);
bool verify_password(std::string_view stored_hash, std::string_view password);

// HMAC-SHA-256 over `message`; key must be 32 bytes.
std::string hmac_sha256_hex(std::string_view key, std::string_view message);
bool hmac_sha256_verify_hex(std::string_view key, std::string_view message,
                            std::string_view signature_hex);
std::string generate_hmac_key();  // 32 random bytes

}  // namespace sonvera::util
