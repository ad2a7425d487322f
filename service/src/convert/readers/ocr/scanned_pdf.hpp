// The PDF reader's side of recognition: which of its pages are scans, and
// their recognised lines as the reader's own lines, so headings, running
// heads, page numbers and paragraphs follow the rules of text pages.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/readers/ocr/ocr_page.hpp"
#include "convert/readers/pdf/pdf_layout.hpp"

namespace poppler {
class page;
}

namespace sonvera::convert::ocr {
class ScannedPages;
}

namespace sonvera::convert::detail {

// Recognised lines in points from the page's top left, as a text layer's
// lines would be; a line's type size is its paragraph's (the engine rounds
// each line's to whole points, and a line of small letters would otherwise
// read as a change of type).
std::vector<PdfLine> recognised_lines(const std::vector<ocr::OcrLine>& lines, double dpi,
                                      int page_no);

class ScannedPdfPages {
 public:
  explicit ScannedPdfPages(std::string_view pdf, std::string language = "en");
  ~ScannedPdfPages();

  // Looks at a page as its text layer was read (`lines`); a page that is a
  // scan is queued for recognition at once.
  void consider(const poppler::page& page, int page_index, const std::vector<PdfLine>& lines);

  // Puts the recognised lines in place of the scanned pages' text layers,
  // page by page in order; after each, `read` is told how many pages from
  // the first are in place, until it returns true. Returns how many pages
  // were recognised.
  int fill(std::vector<std::vector<PdfLine>>& pages,
           const std::function<bool(std::size_t read)>& read = {});

  // Why a document left with no text has none, for its owner.
  std::string nothing_read_reason() const;

 private:
  std::string pdf_;
  std::string language_;
  std::unique_ptr<ocr::ScannedPages> scans_;
  std::vector<int> queued_;
  std::vector<std::string> refusals_;  // "page N: reason"
};

}  // namespace sonvera::convert::detail
