/*
 * Wraps libsodium primitives so that callers pass and receive strings instead of raw buffers.
 * Digests, MACs and random ids pass through to_hex, and random tokens through base64url_encode.
 * Signing and verifying share one key length, but a wrong length throws when signing and merely
 * fails when verifying. Password hashing reads one process-wide cost flag.
 */
#include "util/crypto.hpp"

#include <sodium.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace sonvera::util {

void crypto_init() {
  static std::once_flag once;
  // If the lambda throws, the flag stays unset and the next call tries again. sodium_init returns
  // 1 when already initialised, so only negative values are failures.
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  });
}

std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return to_hex(raw);
}

std::string random_token(std::size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  std::string out = base64url_encode(raw);
  // Wipes the raw bytes in a way the optimiser may not drop; the returned text still holds the
  // token.
  sodium_memzero(raw.data(), raw.size());
  return out;
}

std::string to_hex(std::string_view bytes) {
  // One extra byte for the NUL that sodium_bin2hex writes: 2 bytes need a buffer of 5 and give 4
  // digits.
  std::string out(bytes.size() * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                 bytes.size());
  out.pop_back();
  return out;
}

std::string base64url_encode(std::string_view bytes) {
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), variant);
  out.resize(out.size() - 1);  // trailing NUL
  return out;
}

bool base64url_decode(std::string_view text, std::string& out) {
  // Decoding never grows the text (4 characters give 3 bytes), so its own length is enough room.
  out.assign(text.size(), '\0');
  std::size_t len = 0;
  // With no ignore list and no end pointer, a space, a '=' or trailing junk fails the whole text.
  // Empty text succeeds with empty output, so check the return value, not the size.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0) {
    out.clear();
    return false;
  }
  out.resize(len);
  return true;
}

std::string token_digest_hex(std::string_view token) {
  unsigned char digest[32];
  // No key goes in, so equal tokens give equal digests and a digest can serve as a lookup key.
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return to_hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

namespace {
std::atomic<bool> minimal_cost{false};
}

void use_minimal_password_cost_for_tests() { minimal_cost = true; }

std::string hash_password(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  // Read once, so both limits below come from the same setting.
  bool min = minimal_cost;
  // The output embeds a fresh salt and the cost, so hashing one password twice gives different
  // strings; compare through verify_password.
  if (crypto_pwhash_str(out, password.data(), password.size(),
                        min ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        min ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) !=
      0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return std::string(out);
}

bool verify_password(std::string_view stored_hash, std::string_view password) {
  // crypto_pwhash_str_verify wants a NUL-terminated hash.
  std::string hash(stored_hash);
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string hmac_sha256_hex(std::string_view key, std::string_view message) {
  // libsodium takes the key without a length and reads exactly KEYBYTES, so a shorter one would be
  // read past its end.
  if (key.size() != crypto_auth_hmacsha256_KEYBYTES) throw std::invalid_argument("bad HMAC key");
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), reinterpret_cast<const unsigned char*>(key.data()));
  return to_hex(std::string_view(reinterpret_cast<const char*>(mac), sizeof mac));
}

bool hmac_sha256_verify_hex(std::string_view key, std::string_view message,
                            std::string_view signature_hex) {
  if (key.size() != crypto_auth_hmacsha256_KEYBYTES) return false;
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  std::size_t len = 0;
  // Bad digits, an odd count or more than 32 bytes fail here; a short signature decodes, so the
  // length test must catch it (62 digits give 31 bytes).
  if (sodium_hex2bin(mac, sizeof mac, signature_hex.data(), signature_hex.size(), nullptr, &len,
                     nullptr) != 0 ||
      len != sizeof mac) {
    return false;
  }
  // Compares in constant time, so timing does not reveal how many leading bytes matched.
  return crypto_auth_hmacsha256_verify(mac, reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(),
                                       reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

std::string generate_hmac_key() {
  std::string key(crypto_auth_hmacsha256_KEYBYTES, '\0');
  crypto_auth_hmacsha256_keygen(reinterpret_cast<unsigned char*>(key.data()));
  return key;
}

}  // namespace sonvera::util
