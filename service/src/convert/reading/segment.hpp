// Sentences and words of a paragraph, and the form each word is spoken in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/convert.hpp"

namespace sonvera::convert::detail {

// Words of a text as the splitter counts them: runs between white space
// that hold a letter or a digit (a dash alone rides along, uncounted).
std::size_t count_words(std::string_view text);

// Sentences of a paragraph whose pages change at the given byte offsets.
std::vector<Sentence> split_sentences_paged(std::string_view text, int page,
                                            const std::vector<std::pair<std::size_t, int>>& pages);

// The word as handed to the speech engine (abbreviations spelled out, marks
// the engine would misread as sentence ends removed).
std::string speech_form(std::string_view word, bool last_in_sentence);

// A word ending in superscript digits as it is said: "x²," → "x squared,",
// "2¹²⁸" → "2 to the power 128", "v′" → "v prime", "result¹" (a footnote's
// mark) → "result";
// empty when the word has none.
std::string spoken_exponent(std::string_view word);

}  // namespace sonvera::convert::detail
