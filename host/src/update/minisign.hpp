#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonvera::update {

// The minisign public-key and signature file formats, parsed from their text
// (the form a user sees in the .pub and .minisig files).

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class MinisignAlgorithm { legacy, prehashed };  // "Ed" and "ED"

struct MinisignSignature {
  MinisignAlgorithm algorithm = MinisignAlgorithm::prehashed;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // without its "trusted comment: " prefix
  std::array<std::uint8_t, 64> global_signature{};
};

template <typename T>
struct Parsed {
  std::optional<T> value;
  std::string error;  // set when value is empty
};

Parsed<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text);
Parsed<MinisignSignature> parse_minisign_signature(std::string_view file_text);

// Empty when the data, the signature and the trusted comment all check out;
// otherwise why not.
std::optional<std::string> verify_minisign(const MinisignPublicKey& key,
                                           const MinisignSignature& signature,
                                           std::string_view data);

std::string key_id_hex(const std::array<std::uint8_t, 8>& key_id);

}  // namespace sonvera::update
