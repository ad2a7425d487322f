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
  // scan is queued for recognition at once. Pages are considered in order.
  void consider(const poppler::page& page, int page_index, const std::vector<PdfLine>& lines);

  // Told how many pages from the first are read and in place, each time
  // there are more, until it returns true; only for a document with scans.
  using ReadSoFar = std::function<bool(std::size_t read)>;

  // Puts the scanned pages already recognised in place of their text
  // layers, in order, without waiting for the others.
  void fill_recognised(std::vector<std::vector<PdfLine>>& pages, const ReadSoFar& read = {});

  // Puts every scanned page's recognised lines in place, in order, waiting
  // for each. Returns how many pages were recognised.
  int fill(std::vector<std::vector<PdfLine>>& pages, const ReadSoFar& read = {});

  // Why a document left with no text has none, for its owner.
  std::string nothing_read_reason() const;

 private:
  std::string pdf_;
  std::string language_;
  std::unique_ptr<ocr::ScannedPages> scans_;
  // Puts the next queued page in place, waiting for it.
  void fill_next(std::vector<std::vector<PdfLine>>& pages);
  void tell(const ReadSoFar& read);

  std::vector<int> queued_;
  std::size_t filled_ = 0;      // of queued_, in place
  std::size_t considered_ = 0;  // pages looked at, from the first
  std::size_t told_ = 0;        // pages in place when `read` was last told
  bool taken_ = false;          // `read` returned true
  int recognised_ = 0;
  std::vector<std::string> refusals_;  // "page N: reason"
};

}  // namespace sonvera::convert::detail
