// The printed lines of a PDF, from poppler's word boxes by the bench's own
// simple rule: words on one baseline, split where the horizontal gap is wider
// than the type is high (a column gutter, a table's cell gap). Independent of
// the reader under test, so it can judge the reader's order.
#pragma once

#include <string>
#include <vector>

namespace papers {

struct PrintedLine {
  int page = 1;  // 1-based
  double left = 0, top = 0, right = 0, bottom = 0;
  double size = 0;  // font size of its largest word
  std::vector<std::string> words;
  std::vector<std::string> keys;  // word_key of each word, empty ones left out

  std::string text() const;
};

struct PrintedPage {
  double width = 0, height = 0;
  std::vector<PrintedLine> lines;  // top to bottom, left to right
};

// Throws std::runtime_error when poppler cannot read the bytes.
std::vector<PrintedPage> printed_pages(const std::string& pdf_bytes);

}  // namespace papers
