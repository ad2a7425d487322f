// Text helpers every room of the converter shares: white space as documents
// spell it, UTF-8, text of unknown encoding, percent escapes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/text.hpp"

namespace sonvera::convert::detail {

// Bytes of the white space character at `s[i]`: ASCII white space, no-break
// and thin spaces, zero width space (U+00A0, U+2000 to U+200B, U+202F); 0
// when it is none.
std::size_t space_length(std::string_view s, std::size_t i);

// Collapses runs of white space (including non-breaking spaces) to one space
// and trims both ends.
std::string normalize_space(std::string_view text);

// The service's own letter case and trimming.
using util::lower_ascii;
using util::trim;
using util::trimmed;
using util::upper_ascii;

// Text of unknown encoding → UTF-8 (BOMs honoured; invalid UTF-8 read as Latin-1).
std::string decode_text(std::string_view bytes);

// Decodes %XX escapes; a file name taken from a URL's query also reads '+' as a space.
std::string percent_decode(std::string_view s, bool plus_is_space);

// UTF-8 helpers; a surrogate or a number past U+10FFFF becomes U+FFFD.
void append_utf8(std::string& out, std::uint32_t code_point);
std::string latin1_to_utf8(std::string_view s);
using util::utf8_length;

}  // namespace sonvera::convert::detail
