// Small text rules shared by the whole service: the writers of XML and JSON,
// the readers of documents.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sonvera::util {

// ASCII letters in lower (upper) case; other bytes, UTF-8 included, kept.
std::string lower_ascii(std::string_view s);
std::string upper_ascii(std::string_view s);

// Without the white space (ASCII) at either end.
std::string_view trim(std::string_view s);
std::string trimmed(std::string_view s);

// Length (1 to 4) of the well-formed UTF-8 sequence that starts `s`, or 0
// when `s` is empty or does not start with one (overlong forms, surrogates
// and code points past U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view s);

// Characters of UTF-8 text (bytes that start one).
std::size_t utf8_length(std::string_view s);

// Whether `s` is well-formed UTF-8 throughout, by the same rule.
bool is_utf8(std::string_view s);

// `s` as well-formed UTF-8: each byte that starts no well-formed sequence
// becomes U+FFFD; everything else is kept as it is.
std::string repair_utf8(std::string_view s);

// Text for XML 1.0 (and HTML): markup characters escaped, control
// characters the format forbids dropped, broken UTF-8 replaced, so a
// document stays well-formed whatever a title holds.
std::string xml_escape(std::string_view s);

}  // namespace sonvera::util
