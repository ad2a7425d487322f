// One reader per document kind, all behind one interface: the bytes of a
// document with the type and name it came with in, the document model out.
// The kinds table (kinds.cpp) names the reader of each kind; extract_document
// picks the kind and finishes what every reader leaves open (a title, the
// language).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.hpp"
#include "convert/kinds.hpp"
#include "convert/reading/chapters.hpp"

namespace sonvera::convert::detail {

// A document as it reaches its reader.
struct Source {
  std::string_view bytes;
  std::string_view content_type;  // as sent; may carry "; charset=…", may be empty
  std::string_view name;          // file name or address
  ReadLimits limits;
};

// Reads a document of its kind. Throws ConvertError.
using Reader = Document (*)(const Source& source);

// The reader of a kind, from the kinds table.
Reader reader_for(Kind kind);

Document read_pdf(const Source& source);
Document read_docx(const Source& source);
Document read_epub(const Source& source);
Document read_pptx(const Source& source);
Document read_html(const Source& source);
Document read_txt(const Source& source);
Document read_rtf(const Source& source);
// Through the kind's helper program (kinds.hpp); ConvertError(Unsupported)
// when the program is missing.
Document read_doc(const Source& source);
Document read_ppt(const Source& source);
Document read_mobi(const Source& source);

// What a reader of headings and paragraphs learnt of a document.
struct Extracted {
  std::vector<Block> blocks;
  std::string title;
  std::string language;

  // Keeps the block when the budget admits it.
  void add(WordBudget& words, Block block) {
    if (words.admit(block)) blocks.push_back(std::move(block));
  }
};

// The document of a reader's blocks: its chapters, the title it names.
Document document_from(const Extracted& extracted, const ReadLimits& limits);

// Readers of one format that others build on (an e-book's pages are XHTML,
// the helper programs hand over text, EPUB or PPTX). Their words count
// against `words`, which a caller may share between several of them.
Extracted extract_html_blocks(std::string_view bytes, bool is_xml, const ReadLimits& limits,
                              WordBudget& words);
Extracted extract_text_blocks(std::string_view bytes, WordBudget& words);
Extracted extract_epub(std::string_view bytes, const ReadLimits& limits);
Extracted extract_pptx(std::string_view bytes, const ReadLimits& limits);

}  // namespace sonvera::convert::detail
