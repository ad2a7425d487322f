// Pieces shared by the extractors and the narrator; not part of the public API.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert.hpp"
#include "kinds.hpp"

namespace sonvera::convert::detail {

// One block of a document in reading order: a heading (level 1..6) or a
// paragraph (level 0). `pages` lists (byte offset in text, page) change points,
// ascending; empty means every word is on `page`.
struct Block {
  int level = 0;
  std::string text;
  int page = 1;
  std::vector<std::pair<std::size_t, int>> pages;
};

// Collapses runs of white space (including non-breaking spaces) to one space
// and trims both ends.
std::string normalize_space(std::string_view text);

// ASCII letters in lower case; other bytes (UTF-8 included) kept as they are.
std::string lower_ascii(std::string_view s);

// Without the white space at either end.
std::string trimmed(std::string_view s);

// Sentences of a paragraph whose pages change at the given byte offsets.
std::vector<Sentence> split_sentences_paged(std::string_view text, int page,
                                            const std::vector<std::pair<std::size_t, int>>& pages);

// Builds the chapter tree from blocks. A lone leading top-level heading is
// taken as the document title. Throws ConvertError(Empty) when no words remain.
std::vector<Chapter> build_chapters(const std::vector<Block>& blocks, std::string& doc_title);

// The paragraphs actually narrated: the chapter's own, or its title when it
// has no words of its own.
std::vector<Paragraph> narrated_paragraphs(const Chapter& chapter);

// The word as handed to the speech engine (abbreviations spelled out, marks
// the engine would misread as sentence ends removed).
std::string speech_form(std::string_view word, bool last_in_sentence);

// A word ending in superscript digits as it is said: "x²," → "x squared,",
// "2¹²⁸" → "2 to the power 128", "v′" → "v prime", "result¹" (a footnote's
// mark) → "result";
// empty when the word has none.
std::string spoken_exponent(std::string_view word);

// Format readers; each returns blocks plus what it learnt about the document.
struct Extracted {
  std::vector<Block> blocks;
  std::string title;
  std::string language;
};
Extracted extract_html_blocks(std::string_view bytes, bool is_xml);
Extracted extract_docx(std::string_view bytes);
Extracted extract_epub(std::string_view bytes);
Document extract_pdf(std::string_view bytes);
Extracted extract_text_blocks(std::string_view bytes);
Extracted extract_rtf(std::string_view bytes);
Extracted extract_pptx(std::string_view bytes);
// Old Word documents, old presentations and Mobipocket e-books, through their
// optional helper programs (kinds.hpp); throws ConvertError(Unsupported)
// when the program is missing.
Extracted extract_with_converter(Kind kind, std::string_view bytes);

// Text of unknown encoding → UTF-8 (BOMs honoured; invalid UTF-8 read as Latin-1).
std::string decode_text(std::string_view bytes);

// Decodes %XX escapes; a file name taken from a URL's query also reads '+' as a space.
std::string percent_decode(std::string_view s, bool plus_is_space);

// UTF-8 helpers; a lone surrogate becomes U+FFFD.
void append_utf8(std::string& out, std::uint32_t code_point);
bool is_valid_utf8(std::string_view s);
std::string latin1_to_utf8(std::string_view s);
std::size_t utf8_length(std::string_view s);

}  // namespace sonvera::convert::detail
