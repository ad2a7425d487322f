#pragma once

#include <string>
#include <string_view>

namespace sonvera::assets {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or
// code points above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Replaces every maximal ill-formed subsequence by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is.
// The result is made valid UTF-8 with utf8_lossy.
std::string percent_decode_lossy(std::string_view text);

// Control characters as \xNN so a request path cannot forge log lines.
std::string escape_for_log(std::string_view text);

}  // namespace sonvera::assets
