// Printed lines from poppler's word boxes (see pdf_lines.hpp).
#include "pdf_lines.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "tex_source.hpp"

namespace papers {

// Turns the bytes of a PDF into pages of printed lines. printed_pages takes each page's text boxes
// from poppler and hands the non-blank ones to lines_of, which gathers them into rows by vertical
// overlap and cuts a row at wide gaps. A line keeps its words as printed and also their folded
// keys; punctuation gives no key and logo pieces merge, so keys and words need not match one to
// one.
std::string PrintedLine::text() const {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

namespace {

struct Box {
  std::string text;
  double x0, y0, x1, y1, size;
};

std::vector<PrintedLine> lines_of(std::vector<Box> boxes, int page) {
  // Rows: boxes that share half their height with the row's tallest box
  // (raised letters of a logo, an index, a footnote mark stay on the line).
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.y1 < b.y1; });
  // Boxes arrive by rising bottom edge, so each is tested against the last row alone; tallest runs
  // parallel to rows.
  std::vector<std::vector<Box>> rows;
  std::vector<std::pair<double, double>> tallest;
  for (auto& b : boxes) {
    const double h = std::max(0.5, b.y1 - b.y0);
    if (!rows.empty()) {
      auto& [t0, t1] = tallest.back();
      const double overlap = std::min(t1, b.y1) - std::max(t0, b.y0);
      // A raised mark at 99–103 sorts before its line's word at 100–110. They overlap by 3, at
      // least half of the smaller height 4, so the word joins, and as the taller box it becomes
      // the measure for the next ones.
      if (overlap >= 0.5 * std::min(h, t1 - t0)) {
        if (h > t1 - t0) tallest.back() = {b.y0, b.y1};
        rows.back().push_back(std::move(b));
        continue;
      }
    }
    tallest.emplace_back(b.y0, b.y1);
    rows.push_back({std::move(b)});
  }
  std::vector<PrintedLine> out;
  for (auto& row : rows) {
    std::sort(row.begin(), row.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
    PrintedLine line;
    const auto close = [&] {
      if (!line.words.empty()) out.push_back(std::move(line));
      line = PrintedLine{};
    };
    for (const auto& b : row) {
      const double em = std::max(4.0, b.size);
      if (!line.words.empty() && b.x0 - line.right > em) close();
      // The first word sets the bounds, because the default top of 0 would win every later min.
      if (line.words.empty()) {
        line.page = page;
        line.left = b.x0;
        line.top = b.y0;
        line.bottom = b.y1;
      }
      line.right = std::max(line.right, b.x1);
      line.top = std::min(line.top, b.y0);
      line.bottom = std::max(line.bottom, b.y1);
      line.size = std::max(line.size, b.size);
      line.words.push_back(b.text);
      push_key(line.keys, word_key(b.text));
    }
    close();
  }
  std::stable_sort(out.begin(), out.end(), [](const PrintedLine& a, const PrintedLine& b) {
    return a.bottom < b.bottom - 1 || (std::fabs(a.bottom - b.bottom) <= 1 && a.left < b.left);
  });
  return out;
}

}  // namespace

std::vector<PrintedPage> printed_pages(const std::string& bytes) {
  std::unique_ptr<poppler::document> pdf(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!pdf) throw std::runtime_error("poppler cannot read it");
  std::vector<PrintedPage> pages;
  for (int i = 0; i < pdf->pages(); ++i) {
    std::unique_ptr<poppler::page> p(pdf->create_page(i));
    PrintedPage page;
    // A page poppler cannot create still gets an empty entry, so index i stays page i + 1.
    if (!p) {
      pages.push_back(std::move(page));
      continue;
    }
    const auto rect = p->page_rect();
    page.width = rect.width();
    page.height = rect.height();
    std::vector<Box> boxes;
    for (const auto& b : p->text_list(poppler::page::text_list_include_font)) {
      const auto bytes8 = b.text().to_utf8();
      std::string t(bytes8.begin(), bytes8.end());
      if (t.find_first_not_of(" \t\n") == std::string::npos) continue;
      const auto r = b.bbox();
      const double size = b.has_font_info() ? b.get_font_size() : r.height();
      boxes.push_back({std::move(t), r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), size});
    }
    page.lines = lines_of(std::move(boxes), i + 1);
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace papers
