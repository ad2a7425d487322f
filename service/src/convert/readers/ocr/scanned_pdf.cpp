/*
 * Finds the PDF pages that need reading from their image and swaps their recognised lines into the
 * reader's page list. Pages pass through consider first, which queues the scans in page order. The
 * two fill methods then work through that queue from the front with one shared cursor, so calls to
 * them can be mixed. Progress is reported as the count of leading pages that are final.
 */
#include "convert/readers/ocr/scanned_pdf.hpp"

#include <algorithm>
#include <cstdio>

#include "convert/readers/ocr/ocr_text.hpp"
#include "convert/readers/ocr/page_pool.hpp"
#include "convert/readers/ocr/scan_rule.hpp"

namespace sonvera::convert {

void set_page_recognition_threads(int threads) { ocr::set_page_threads(threads); }

}  // namespace sonvera::convert

namespace sonvera::convert::detail {

std::vector<PdfLine> recognised_lines(const std::vector<ocr::OcrLine>& lines, double dpi,
                                      int page_no) {
  // At 300 dpi the factor is 0.24, so pixel 1250 lands at 300 points; without a resolution, pixels
  // pass as points.
  const double pt = dpi > 0 ? 72.0 / dpi : 1.0;
  std::vector<PdfLine> out;
  std::size_t para_begin = 0;
  const auto settle_paragraph = [&](std::size_t end) {
    std::vector<double> sizes;
    for (std::size_t i = para_begin; i < end; ++i)
      if (out[i].font_size > 0) sizes.push_back(out[i].font_size);
    if (sizes.empty()) return;
    // This is the upper median: sizes 10 and 12 give 12, while 10, 11, 10 give 10, so one odd line
    // does not shift its paragraph.
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    const double median = sizes[sizes.size() / 2];
    for (std::size_t i = para_begin; i < end; ++i) {
      out[i].font_size = median;
      for (auto& w : out[i].words) w.font_size = median;
    }
  };
  for (const auto& l : lines) {
    // Settles the lines since para_begin before the new one is added; the last paragraph has no
    // successor and is settled after the loop.
    if (l.paragraph_start && !out.empty()) {
      settle_paragraph(out.size());
      para_begin = out.size();
    }
    PdfLine line;
    line.page = page_no;
    line.top = l.box.top * pt;
    line.bottom = l.box.bottom * pt;
    line.left = l.box.left * pt;
    line.right = l.box.right * pt;
    // A line the layout gave no size (a lone mark) takes its box's height.
    line.font_size = l.font_pt > 0 ? l.font_pt : (l.box.bottom - l.box.top) * pt * 0.75;
    for (const auto& w : l.words) {
      line.words.push_back({w.text, w.box.left * pt, w.box.top * pt, w.box.width() * pt,
                            w.box.height() * pt, line.font_size, true, w.fixed_pitch, false});
    }
    out.push_back(std::move(line));
  }
  settle_paragraph(out.size());
  return out;
}

ScannedPdfPages::ScannedPdfPages(std::string_view pdf, std::string language)
    : pdf_(pdf), language_(std::move(language)) {}

ScannedPdfPages::~ScannedPdfPages() = default;

void ScannedPdfPages::consider(const poppler::page& page, int page_index,
                               const std::vector<PdfLine>& lines) {
  considered_ = static_cast<std::size_t>(page_index) + 1;
  std::string text;
  std::vector<ocr::TextBox> boxes;
  for (const auto& l : lines)
    for (const auto& w : l.words) {
      text += w.text;
      text += ' ';
      boxes.push_back({w.x, w.y, w.w, w.h});
    }
  if (!ocr::is_scanned_page(ocr::measure_page(page, text, boxes))) return;
  // Made at the first scan, so scans_ is null until queued_ has an entry; the fill methods use it
  // only while entries remain.
  if (!scans_) scans_ = std::make_unique<ocr::ScannedPages>(pdf_, language_);
  scans_->add(page_index);
  queued_.push_back(page_index);
}

void ScannedPdfPages::fill_next(std::vector<std::vector<PdfLine>>& pages) {
  // The cursor moves before the outcome is known, so a refused or empty page counts as done and
  // keeps its text layer.
  const int index = queued_[filled_++];
  ocr::PageResult r = scans_->take(index);
  if (!r.refusal.empty()) {
    std::fprintf(stderr, "ocr: page %d not read: %s\n", index + 1, r.refusal.c_str());
    refusals_.push_back("page " + std::to_string(index + 1) + " " + r.refusal);
    return;
  }
  auto lines = recognised_lines(ocr::readable_lines(r.page), r.page.dpi, index + 1);
  // A layer that recognition could not better (a few stamped words over a
  // picture without text) stays.
  if (lines.empty() || static_cast<std::size_t>(index) >= pages.size()) return;
  pages[index] = std::move(lines);
  ++recognised_;
}

void ScannedPdfPages::tell(const ReadSoFar& read) {
  // Pages before the next queued one are final: with indexes 2 and 5 queued and the first filled,
  // indexes 0 to 4 are in place, which makes 5.
  const std::size_t in_place =
      filled_ < queued_.size() ? static_cast<std::size_t>(queued_[filled_]) : considered_;
  if (!read || taken_ || queued_.empty() || in_place <= told_) return;
  told_ = in_place;
  taken_ = read(in_place);
}

// Stops at the first page not ready, even if later ones are, which keeps the order.
void ScannedPdfPages::fill_recognised(std::vector<std::vector<PdfLine>>& pages,
                                      const ReadSoFar& read) {
  while (filled_ < queued_.size() && scans_->ready(queued_[filled_])) fill_next(pages);
  tell(read);
}

int ScannedPdfPages::fill(std::vector<std::vector<PdfLine>>& pages, const ReadSoFar& read) {
  while (filled_ < queued_.size()) {
    fill_next(pages);
    tell(read);
  }
  // Includes the pages placed by earlier fill_recognised calls.
  return recognised_;
}

std::string ScannedPdfPages::nothing_read_reason() const {
  std::string reason = "No readable text was found in this document.";
  // A page refused for its size is the likelier cause than an empty scan.
  if (!refusals_.empty()) {
    reason.pop_back();
    reason += ": " + refusals_.front() + ".";
  }
  return reason;
}

}  // namespace sonvera::convert::detail
