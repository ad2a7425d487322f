#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sonvera::update {

inline constexpr const char* kNotUtf8Message =
    "The signature could not be decoded: it must be the Base64 encoding of the signature "
    "file's text";

bool is_valid_utf8(std::string_view bytes);

// Checks downloaded bytes against the manifest's signature (Base64 of the
// .minisig file) and the built-in key (Base64 of the .pub file). Empty when
// they verify, otherwise the text reported to the page.
std::optional<std::string> verify_update(std::string_view data, const std::string& signature_b64,
                                         const std::string& pubkey_b64);

}  // namespace sonvera::update
