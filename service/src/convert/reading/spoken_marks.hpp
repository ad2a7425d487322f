// What is said for marks that papers print among their words: citation
// numbers are shown in the read-along text but not said, math letters and
// operators are said as words, and markup is left out, so that nothing is
// heard glyph by glyph.
#pragma once

#include <string>
#include <string_view>

namespace sonvera::convert::detail {

// A bracketed numeric citation, whole or a piece of one split at its spaces
// ("[12]", "[3,", "5–7]", "[2, 4]."), says nothing but its trailing
// punctuation; one stuck to a word goes ("system[12]," → "system,").
// Author–year citations and other brackets ("[x]", "array[0]") stay.
std::string without_citation_marks(std::string_view word);

// Math alphanumerics as plain letters ("𝑥" → "x", "𝛼" → "α"), operators
// and arrows as words ("≤" → "less than or equal to", "→" → "to"), and
// markup and private glyphs dropped ("\cite{#1}" → "cite 1").
std::string spoken_glyphs(std::string_view word);

}  // namespace sonvera::convert::detail
