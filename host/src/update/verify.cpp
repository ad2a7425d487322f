/*
 * Checks an update's bytes against a signature and a public key that both arrive as Base64-wrapped
 * minisign text. The wrapping is removed and the text checked as UTF-8 before the minisign parsers
 * run, and the first failure ends the check with its message.
 */
#include "update/verify.hpp"

#include <cstdint>

#include "update/base64.hpp"
#include "update/minisign.hpp"

namespace sonvera::update {

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the input fails here, before its continuation bytes are
    // read.
    if (i + extra >= bytes.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Reject overlong forms, surrogates and values past U+10FFFF.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // The table is indexed by the number of continuation bytes. The pair C0 80 decodes to 0, below
    // the two-byte minimum of 0x80, and is refused.
    if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::optional<std::string> verify_update(std::string_view data, const std::string& signature_b64,
                                         const std::string& pubkey_b64) {
  // This removes the outer Base64 layer; the key line inside is Base64 again and is decoded by the
  // parser.
  auto key_text = decode_base64(pubkey_b64);
  if (!key_text.bytes) return "Signature decoding error: " + key_text.error;
  if (!is_valid_utf8(*key_text.bytes)) return std::string(kNotUtf8Message);
  auto sig_text = decode_base64(signature_b64);
  if (!sig_text.bytes) return "Signature decoding error: " + sig_text.error;
  if (!is_valid_utf8(*sig_text.bytes)) return std::string(kNotUtf8Message);

  auto key = parse_minisign_public_key(*key_text.bytes);
  if (!key.value) return "Verify signature error: " + key.error;
  auto signature = parse_minisign_signature(*sig_text.bytes);
  if (!signature.value) return "Verify signature error: " + signature.error;
  if (auto failure = verify_minisign(*key.value, *signature.value, data)) {
    return "Verify signature error: " + *failure;
  }
  return std::nullopt;
}

}  // namespace sonvera::update
