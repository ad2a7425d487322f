// PDF: words with their pages, lines → paragraphs, outline (or font sizes) → chapters.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <poppler/cpp/poppler-toc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "convert/readers/ocr/scanned_pdf.hpp"
#include "convert/readers/pdf/blocks.hpp"
#include "convert/readers/pdf/paper.hpp"
#include "convert/readers/pdf/pdf_layout.hpp"
#include "convert/readers/reader.hpp"
#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace {

std::string utf8(const poppler::ustring& s) {
  const auto bytes = s.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

using Line = PdfLine;

std::vector<Line> page_lines(const poppler::page& page, int page_no) {
  const auto items = page.text_list(poppler::page::text_list_include_font);
  // A table or figure set sideways fills the page with text turned a
  // quarter: laid out as it stands its lines would run down the page, a
  // letter or a cell each. The page's main direction is turned upright, and
  // text in the other directions (a margin stamp, a turned axis label) left
  // out.
  std::array<std::size_t, 4> letters_at{};
  for (const auto& b : items)
    letters_at[static_cast<std::size_t>(b.rotation() & 3)] += b.text().length();
  const int turn =
      static_cast<int>(std::max_element(letters_at.begin(), letters_at.end()) - letters_at.begin());
  const auto rect = page.page_rect();
  std::vector<PdfBox> boxes;
  for (const auto& b : items) {
    if ((b.rotation() & 3) != turn) continue;
    std::string text = expand_ligatures(normalize_space(utf8(b.text())));
    if (text.empty()) continue;
    const auto r = b.bbox();
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    if (turn == 1) {  // reads downwards, lines from right to left
      x = r.y();
      y = rect.width() - (r.x() + r.width());
      std::swap(w, h);
    } else if (turn == 2) {
      x = rect.width() - (r.x() + r.width());
      y = rect.height() - (r.y() + r.height());
    } else if (turn == 3) {  // reads upwards, lines from left to right
      x = rect.height() - (r.y() + r.height());
      y = r.x();
      std::swap(w, h);
    }
    const bool font = b.has_font_info();
    std::string face = font ? b.get_font_name() : std::string();
    if (const auto plus = face.find('+'); plus != std::string::npos && plus <= 6)
      face.erase(0, plus + 1);
    boxes.push_back({std::move(text), x, y, w, h, font ? b.get_font_size() : h, b.has_space_after(),
                     font && is_mono_font(face), font && is_math_font(face),
                     font && is_bold_font(face), face});
  }
  return build_lines(std::move(boxes), page_no);
}

void collect_toc(const poppler::toc_item* item, int depth,
                 std::vector<std::pair<std::string, int>>& out) {
  for (auto* child : item->children()) {
    const std::string t = normalize_space(utf8(child->title()));
    if (!t.empty()) out.emplace_back(t, depth);
    collect_toc(child, depth + 1, out);
  }
}

// Without an outline: short lines in clearly larger type are headings.
void mark_by_font(std::vector<Line>& lines) {
  std::map<long, std::size_t> chars_at;  // font size in tenths → characters
  for (const auto& l : lines)
    for (const auto& w : l.words) chars_at[std::lround(w.font_size * 10)] += w.text.size();
  if (chars_at.empty()) return;
  const long body = std::max_element(chars_at.begin(), chars_at.end(), [](auto& a, auto& b) {
                      return a.second < b.second;
                    })->first;
  std::vector<long> sizes;
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    const long size = std::lround(l.font_size * 10);
    const std::string t = l.text();
    if (size >= body * 115 / 100 && l.words.size() <= 15 && !t.empty() && t.back() != '.') {
      candidates.push_back(i);
      if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    }
  }
  if (candidates.empty() || candidates.size() > 80) return;
  std::sort(sizes.rbegin(), sizes.rend());
  for (auto i : candidates) {
    const long size = std::lround(lines[i].font_size * 10);
    const auto rank = std::find(sizes.begin(), sizes.end(), size) - sizes.begin();
    lines[i].heading = static_cast<int>(std::min<long>(rank + 1, 3));
  }
}

void quiet(const std::string&, void*) {}

// The document of its pages' lines, as the rules over the whole text read
// it: what is furniture, headings, chapters.
Document read_pages(std::vector<std::vector<Line>> pages, poppler::document& pdf, Document doc,
                    const ReadLimits& limits);

}  // namespace

Document read_pdf(const Source& source) {
  const std::string_view bytes = source.bytes;
  static std::once_flag silence;
  std::call_once(silence, [] { poppler::set_debug_error_function(quiet, nullptr); });

  std::unique_ptr<poppler::document> pdf(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!pdf) throw ConvertError(ConvertError::Kind::Broken, "The PDF could not be read");
  if (pdf->is_locked())
    throw ConvertError(ConvertError::Kind::Broken, "The PDF is protected by a password");

  if (pdf->pages() <= 0) throw ConvertError(ConvertError::Kind::Broken, "The PDF has no pages");
  Document doc;
  doc.document_type = "pdf";
  doc.num_pages = pdf->pages();
  doc.pdf_title = normalize_space(utf8(pdf->get_title()));

  // Pages that are scans are recognised from their image, in page order on
  // shared threads, while the text layers of the others are read.
  ScannedPdfPages scans(bytes);
  std::vector<std::vector<Line>> pages;
  // A long scan's opening is offered from three pages on (running heads
  // are told from three), while later pages are still being recognised.
  const auto offer = [&](std::size_t read) {
    if (!source.offer_opening || read < 3 || read >= static_cast<std::size_t>(doc.num_pages))
      return false;
    const auto end = pages.begin() + static_cast<std::ptrdiff_t>(read);
    return source.offer_opening(read_pages({pages.begin(), end}, *pdf, doc, source.limits));
  };
  for (int i = 0; i < doc.num_pages; ++i) {
    std::unique_ptr<poppler::page> page(pdf->create_page(i));
    pages.push_back(page ? page_lines(*page, i + 1) : std::vector<Line>{});
    if (page) scans.consider(*page, i, pages.back());
    scans.fill_recognised(pages, offer);
  }
  scans.fill(pages, offer);
  if (std::all_of(pages.begin(), pages.end(), [](const auto& p) { return p.empty(); }))
    throw ConvertError(ConvertError::Kind::Empty, scans.nothing_read_reason());
  return read_pages(std::move(pages), *pdf, std::move(doc), source.limits);
}

namespace {

Document read_pages(std::vector<std::vector<Line>> pages, poppler::document& pdf, Document doc,
                    const ReadLimits& limits) {
  // What is not read: running headers, footers and page numbers, and the
  // contents pages (outline matching would otherwise land on their lines).
  drop_furniture(pages);
  std::vector<Line> lines;
  bool follows_contents = false;
  for (auto& page_text : pages) {
    follows_contents = is_contents_page(page_text, follows_contents);
    if (follows_contents) continue;
    for (auto& l : page_text) lines.push_back(std::move(l));
  }

  std::vector<std::pair<std::string, int>> toc_entries;
  if (std::unique_ptr<poppler::toc> toc(pdf.create_toc()); toc && toc->root())
    collect_toc(toc->root(), 1, toc_entries);
  const std::size_t outline_found = toc_entries.empty() ? 0 : mark_outline(lines, toc_entries);
  // An outline that names only a few of its sections (a template's, say)
  // leaves the rest to the type.
  const bool outline = outline_found > 0 && outline_found * 2 >= toc_entries.size();

  std::string title = doc.pdf_title;
  const bool paper = looks_like_paper(lines, doc.num_pages);
  if (paper) {
    const double body = body_font_size(lines);
    drop_overprinted(lines);
    // The title printed on the page names the paper better than metadata
    // a template left behind ("apssamp.dvi").
    if (std::string printed = mark_title_block(lines, body); !printed.empty())
      title = std::move(printed);
    mark_front_notes(lines);
    // Numbered headings the outline missed are headings still; found
    // before the figures, so that a heading right under a table is not
    // taken for one of its rows.
    mark_paper_headings(lines, body, true);
    mark_figures(lines, body);
    if (!outline) mark_styled_headings(lines, body);
    // A paper's contents fit in a column of its first page, beside the text.
    drop_contents_lists(lines);
    mark_references(lines);
    mark_footnotes(lines, body);
    mark_run_in_headings(lines, body);
    insert_abstract_heading(lines, body);
    lines = split_run_in_headings(std::move(lines));
  } else if (outline_found == 0) {
    mark_by_font(lines);
  }

  if (title.empty()) title = first_page_title(lines);
  auto blocks = lines_to_blocks(lines);
  if (paper) references_before_appendices(blocks);
  doc.chapters = build_chapters(blocks, title, limits);
  doc.title = title;
  return doc;
}

}  // namespace

}  // namespace sonvera::convert::detail
