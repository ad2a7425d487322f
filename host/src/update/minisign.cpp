/*
 * Reads minisign public keys and signatures from their text form and checks data against them with
 * libsodium. Both parsers split the text into lines, decode the Base64 lines to an exact byte
 * length, and then copy fields from fixed offsets. Verification takes the two parsed structures,
 * compares their key ids, checks the signature over the data, and finally checks the global
 * signature over the trusted comment. A trusted comment that has merely been parsed is unverified
 * until that last check succeeds.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "update/base64.hpp"

namespace sonvera::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
// The trailing space belongs to the prefix. What follows it is hashed into the global signature
// check byte for byte, so cutting one character more or less would make that check fail.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The returned views point into the given text, which must outlive them. Blank lines in the middle
// are kept, so line numbers stay meaningful, while a final newline adds no empty line. Both LF and
// CRLF endings work.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The exact length check is what keeps the unchecked copies in copy_into within bounds. On failure
// the error names the part through what, and out is left alone.
bool decode_line(std::string_view line, std::size_t expected, const char* what, std::string& out,
                 std::string& error) {
  auto decoded = decode_base64(line);
  if (!decoded.bytes) {
    error = std::string("invalid Base64 in the ") + what + ": " + decoded.error;
    return false;
  }
  if (decoded.bytes->size() != expected) {
    error = std::string("the ") + what + " has " + std::to_string(decoded.bytes->size()) +
            " bytes instead of " + std::to_string(expected);
    return false;
  }
  out = std::move(*decoded.bytes);
  return true;
}

// Copies N bytes, N being the size of the destination array. The source must hold at least offset
// + N bytes; nothing is checked here.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& dst, const std::string& src, std::size_t offset) {
  std::memcpy(dst.data(), src.data() + offset, N);
}

bool sodium_ready() {
  // sodium_init returns 0 on first success, 1 when already initialised and -1 on failure, hence
  // the comparison. The static runs it once per process, and a failure is remembered too.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::string key_id_hex(const std::array<std::uint8_t, 8>& key_id) {
  // As the key file's comment names it: the little-endian 64-bit number in
  // upper-case hex without leading zeros.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Walks from the last byte to the first, since the last is the most significant. An id with
  // first byte 0x1A and seven zero bytes gives "000000000000001A", shortened to "1A"; all zeros
  // gives "0".
  for (std::size_t i = key_id.size(); i-- > 0;) {
    out += kHex[key_id[i] >> 4];
    out += kHex[key_id[i] & 0xF];
  }
  std::size_t first = out.find_first_not_of('0');
  return first == std::string::npos ? "0" : out.substr(first);
}

Parsed<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text) {
  Parsed<MinisignPublicKey> result;
  auto lines = split_lines(file_text);
  if (lines.size() < 2 || !starts_with(lines[0], kUntrustedPrefix)) {
    result.error = "the public key must be an untrusted comment line followed by the key line";
    return result;
  }
  std::string raw;
  // The 42 bytes are 2 of algorithm tag, 8 of key id and 32 of Ed25519 key, which explains the
  // copy offsets 2 and 10.
  if (!decode_line(lines[1], 42, "public key", raw, result.error)) return result;
  if (raw[0] != 'E' || raw[1] != 'd') {
    result.error = "unsupported public key algorithm";
    return result;
  }
  MinisignPublicKey key;
  copy_into(key.key_id, raw, 2);
  copy_into(key.key, raw, 10);
  result.value = key;
  return result;
}

Parsed<MinisignSignature> parse_minisign_signature(std::string_view file_text) {
  Parsed<MinisignSignature> result;
  auto lines = split_lines(file_text);
  if (lines.size() < 4 || !starts_with(lines[0], kUntrustedPrefix) ||
      !starts_with(lines[2], kTrustedPrefix)) {
    result.error =
        "the signature must have an untrusted comment, the signature, a trusted comment and the "
        "global signature, one per line";
    return result;
  }
  MinisignSignature sig;
  std::string raw;
  // The 74 bytes are 2 of algorithm tag, 8 of key id and 64 of signature. The case of the second
  // tag letter decides whether the data is hashed before verification.
  if (!decode_line(lines[1], 74, "signature", raw, result.error)) return result;
  if (raw[0] == 'E' && raw[1] == 'D') {
    sig.algorithm = MinisignAlgorithm::prehashed;
  } else if (raw[0] == 'E' && raw[1] == 'd') {
    sig.algorithm = MinisignAlgorithm::legacy;
  } else {
    result.error = "unsupported signature algorithm";
    return result;
  }
  copy_into(sig.key_id, raw, 2);
  copy_into(sig.signature, raw, 10);
  sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  // The global signature line carries 64 bare bytes with no tag or key id, so it is copied from
  // offset 0.
  if (!decode_line(lines[3], 64, "global signature", raw, result.error)) return result;
  copy_into(sig.global_signature, raw, 0);
  result.value = std::move(sig);
  return result;
}

std::optional<std::string> verify_minisign(const MinisignPublicKey& key,
                                           const MinisignSignature& signature,
                                           std::string_view data) {
  if (!sodium_ready()) return "the cryptography library could not be initialised";
  // Comparing ids first yields an error that names both keys, where a wrong key would otherwise
  // show up as a plain data mismatch. The id itself proves nothing; the signature checks below do.
  if (key.key_id != signature.key_id) {
    return "the signature was made with key " + key_id_hex(signature.key_id) +
           " but the public key is " + key_id_hex(key.key_id);
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  int rc = 0;
  if (signature.algorithm == MinisignAlgorithm::prehashed) {
    // The prehashed form signs the 64-byte BLAKE2b digest of the data instead of the data. The
    // digest length is part of the hash, so another size would give a different value and fail to
    // verify.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), bytes, data.size(), nullptr, 0);
    rc = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(),
                                     key.key.data());
  } else {
    rc =
        crypto_sign_verify_detached(signature.signature.data(), bytes, data.size(), key.key.data());
  }
  if (rc != 0) return "the signature does not match the data";

  // The trusted comment is covered by the global signature together with the
  // data signature, so it cannot be swapped on its own.
  std::string signed_comment(signature.signature.begin(), signature.signature.end());
  // The order is fixed by the format: the 64 raw signature bytes, then the comment without its
  // prefix.
  signed_comment += signature.trusted_comment;
  rc = crypto_sign_verify_detached(signature.global_signature.data(),
                                   reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                   signed_comment.size(), key.key.data());
  if (rc != 0) return "the trusted comment does not match its global signature";
  return std::nullopt;
}

}  // namespace sonvera::update
