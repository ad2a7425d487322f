// Hand-made lines of a paper's page for the tests of the paper rules and
// of how lines become paragraphs.
#pragma once

#include <string>

#include "convert/readers/pdf/pdf_layout.hpp"

namespace sonvera::convert::detail {

struct Look {
  double size = 10;
  bool bold = false;
  std::string font = "Times-Roman";
};

// One printed line, its words 6 points apart per letter.
inline PdfLine line(const std::string& text, int page, double top, double left = 72, Look look = {},
                    int column = 0) {
  PdfLine l;
  l.page = page;
  l.column = column;
  l.top = top;
  l.bottom = top + look.size;
  l.left = left;
  l.font_size = look.size;
  double x = left;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    PdfBox b;
    b.text = text.substr(start, end - start);
    b.x = x;
    b.y = top;
    b.w = 5.0 * static_cast<double>(b.text.size());
    b.h = look.size;
    b.font_size = look.size;
    b.bold = look.bold;
    b.font = look.font;
    x += b.w + 3;
    l.words.push_back(std::move(b));
    start = end + 1;
  }
  l.right = x - 3;
  return l;
}

inline const Look kTitle{18, true, "Times-Bold"};
inline const Look kAuthor{12, false, "Times-Roman"};
inline const Look kSmall{8, false, "Times-Roman"};
inline const Look kBold{10, true, "Times-Bold"};
inline const std::string kProse =
    "the running text of the paper goes on here with words enough to fill its column";

}  // namespace sonvera::convert::detail
