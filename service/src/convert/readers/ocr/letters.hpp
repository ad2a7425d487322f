// Characters of recognised text and text layers, told apart the way the
// scan rule and the noise filter need: words are made of letters and digits
// of any script; marks, symbols and broken bytes are not words.
#pragma once

#include <string_view>

namespace sonvera::convert::ocr {

// The character at `i` (advanced past it); invalid UTF-8 (overlong forms
// and surrogates included) reads as U+FFFD.
char32_t next_char(std::string_view s, std::size_t& i);

// What a font without a usable character map yields: replacement and
// private-use characters, controls.
bool is_garble(char32_t c);

bool is_letter_or_digit(char32_t c);

bool has_letter_or_digit(std::string_view s);

}  // namespace sonvera::convert::ocr
