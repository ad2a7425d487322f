/*
 * Decodes Base64 strictly: padding and length are checked first, then each character adds six bits
 * to a buffer that gives up a byte whenever eight are ready.
 */
#include "update/base64.hpp"

namespace sonvera::update {
namespace {

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

Base64Decode decode_base64(std::string_view text) {
  Base64Decode result;
  std::size_t data_len = text.size();
  while (data_len > 0 && text[data_len - 1] == '=') --data_len;
  std::size_t padding = text.size() - data_len;
  if (padding > 2 || (padding > 0 && text.size() % 4 != 0)) {
    result.error = "invalid padding";
    return result;
  }
  // One character beyond a group of four carries six bits, too few for a byte.
  if (data_len % 4 == 1) {
    result.error = "invalid length " + std::to_string(text.size());
    return result;
  }
  std::string out;
  out.reserve(data_len / 4 * 3 + 2);
  // For `TWE=`, T and W give 12 bits: `M` is emitted and 4 bits stay. E makes 10: `a` is emitted
  // and the last 2 bits must be zero.
  unsigned buffer = 0;
  int bits = 0;
  for (std::size_t i = 0; i < data_len; ++i) {
    int value = sextet(text[i]);
    if (value < 0) {
      result.error = "invalid byte " + std::to_string(static_cast<unsigned char>(text[i])) +
                     " at offset " + std::to_string(i);
      return result;
    }
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  // Leftover bits must be zero for a canonical encoding.
  if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0) {
    result.error = "non-zero trailing bits at offset " + std::to_string(data_len - 1);
    return result;
  }
  result.bytes = std::move(out);
  return result;
}

}  // namespace sonvera::update
