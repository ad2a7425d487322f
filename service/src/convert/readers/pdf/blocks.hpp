// The last step of reading a PDF: its lines, in reading order and marked
// with what each is to a listener, become headings and paragraphs. Figures,
// tables and footnotes met inside a paragraph are read after it; code and
// displayed formulas are announced; a word broken at a line end is joined.
#pragma once

#include <vector>

#include "convert/readers/pdf/pdf_layout.hpp"
#include "convert/reading/chapters.hpp"

namespace sonvera::convert::detail {

// A run-in heading becomes a heading line of its own before the rest of its line.
std::vector<PdfLine> split_run_in_headings(std::vector<PdfLine> lines);

std::vector<Block> lines_to_blocks(const std::vector<PdfLine>& lines);

}  // namespace sonvera::convert::detail
