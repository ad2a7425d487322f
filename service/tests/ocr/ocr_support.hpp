// Recognised lines as running text, hyphens at line ends settled the way
// the PDF reader settles them, for comparing with a text layer's words.
#pragma once

#include <string>
#include <vector>

#include "convert/convert.hpp"
#include "convert/readers/ocr/ocr_page.hpp"
#include "convert/readers/pdf/pdf_layout.hpp"

namespace sonvera::testing {

inline std::string lines_text(const std::vector<convert::ocr::OcrLine>& lines) {
  namespace detail = convert::detail;
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    if (l.paragraph_start && !out.empty()) out += "\n";
    for (std::size_t k = 0; k < l.words.size(); ++k) {
      out += l.words[k].text;
      const bool joins = k + 1 == l.words.size() && i + 1 < lines.size() &&
                         !lines[i + 1].paragraph_start &&
                         detail::line_join(l.words[k].text, lines[i + 1].words.front().text) ==
                             detail::LineJoin::DropHyphen;
      if (joins) {
        out.pop_back();
      } else {
        out += ' ';
      }
    }
  }
  return out;
}

// The words a document's chapters narrate, titles included, in order.
inline std::string document_text(const convert::Document& doc) {
  std::string out;
  for (const auto* c : convert::flatten_chapters(doc)) {
    out += c->title + "\n";
    for (const auto& p : c->paragraphs) {
      for (const auto& s : p.sentences)
        for (const auto& w : s.words) out += w.text + " ";
      out += "\n";
    }
  }
  return out;
}

}  // namespace sonvera::testing
