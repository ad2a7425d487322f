// Small text rules shared by the writers of XML and JSON.
#pragma once

#include <cstddef>
#include <string_view>

namespace sonvera::util {

// Length (1 to 4) of the well-formed UTF-8 sequence that starts `s`, or 0
// when `s` is empty or does not start with one (overlong forms, surrogates
// and code points past U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view s);

}  // namespace sonvera::util
