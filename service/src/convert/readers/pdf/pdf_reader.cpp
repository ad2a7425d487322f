// PDF: words with their pages, lines → paragraphs, outline (or font sizes) → chapters.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <poppler/cpp/poppler-toc.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "convert/readers/ocr/scanned_pdf.hpp"
#include "convert/readers/pdf/paper.hpp"
#include "convert/readers/pdf/pdf_layout.hpp"
#include "convert/readers/reader.hpp"
#include "convert/reading/reading_rules.hpp"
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

bool ends_sentence(const std::string& t) {
  if (t.empty()) return false;
  const char c = t.back();
  return c == '.' || c == '!' || c == '?' || c == ':' || c == '"';
}

// Consecutive heading lines of one entry form one heading: its text, and
// the index of its last line.
std::size_t heading_from(const std::vector<Line>& lines, std::size_t i, std::string& text) {
  const Line& l = lines[i];
  text = l.text();
  while (i + 1 < lines.size() && lines[i + 1].heading == l.heading &&
         (l.entry >= 0 ? lines[i + 1].entry == l.entry
                       : lines[i + 1].page == l.page &&
                             lines[i + 1].top - lines[i].bottom < l.bottom - l.top)) {
    text += ' ' + lines[++i].text();
  }
  return i;
}

// A new paragraph starts at `l`: after a gap, at a change of type size, after
// a short line that ends a sentence, or in the next column, band or page
// after a sentence's end. Across a figure or note set in between
// (`set_apart`) the gap says nothing. Each reference entry is a paragraph
// of its own, read whole.
bool starts_paragraph(const Line& prev, const Line& l, double max_right, bool set_apart) {
  if (l.role == LineRole::Reference) return l.entry_start;
  const double height = std::max(1.0, prev.bottom - prev.top);
  const bool moved = l.page != prev.page || l.band != prev.band || l.column != prev.column;
  const double gap = l.top - prev.bottom;
  const bool big_gap = !moved && !set_apart && gap > height * 0.8;
  const bool size_change = std::fabs(l.font_size - prev.font_size) > prev.font_size * 0.15;
  const bool short_end = ends_sentence(prev.text()) && prev.right < max_right * 0.8;
  const bool column_end = moved && ends_sentence(prev.text());
  return big_gap || size_change || short_end || column_end;
}

// A run-in heading becomes a heading line of its own before the rest of its line.
std::vector<Line> split_run_in_headings(std::vector<Line> lines) {
  std::vector<Line> out;
  out.reserve(lines.size());
  for (auto& l : lines) {
    if (l.run_in == 0 || l.run_in >= l.words.size()) {
      out.push_back(std::move(l));
      continue;
    }
    Line head = l;
    head.words.assign(l.words.begin(), l.words.begin() + static_cast<std::ptrdiff_t>(l.run_in));
    std::string& last = head.words.back().text;
    while (!last.empty() && std::string_view(".:-").find(last.back()) != std::string_view::npos)
      last.pop_back();
    for (std::string_view dash : {"\xE2\x80\x94", "\xE2\x80\x93"})
      if (last.ends_with(dash)) last.resize(last.size() - dash.size());
    const bool abstract = letters_key(head.text()) == "abstract";
    head.heading = abstract ? 1 : 4;
    head.run_in = 0;
    head.right = head.words.back().x + head.words.back().w;
    l.words.erase(l.words.begin(), l.words.begin() + static_cast<std::ptrdiff_t>(l.run_in));
    l.run_in = 0;
    l.left = l.words.front().x;
    if (!head.words.back().text.empty()) out.push_back(std::move(head));
    out.push_back(std::move(l));
  }
  return out;
}

// The line's words onto the paragraph; its last word meets `next`'s first
// (when the paragraph goes on there) as the document sets them.
void append_line(Block& para, const Line& l, const Line* next,
                 const std::set<std::string>& compounds) {
  if (para.text.empty()) {
    para.page = l.page;
  } else if (para.pages.empty() ? para.page != l.page : para.pages.back().second != l.page) {
    para.pages.emplace_back(para.text.size(), l.page);
  }
  for (std::size_t k = 0; k < l.words.size(); ++k) {
    const auto& w = l.words[k];
    para.text += w.text;
    const bool line_end = k + 1 == l.words.size();
    const LineJoin join = line_end && next != nullptr
                              ? line_join(w.text, next->words.front().text, compounds)
                              : LineJoin::Space;
    if (join == LineJoin::DropHyphen) para.text.pop_back();
    if (join == LineJoin::Space) para.text += ' ';
  }
}

std::vector<Block> lines_to_blocks(const std::vector<Line>& lines) {
  const auto compounds = inline_compounds(lines);
  std::vector<Block> out;
  Block para;
  // Figures, tables and footnotes met inside a paragraph, read after it.
  std::vector<Block> after_paragraph;
  const auto flush = [&] {
    para.text = normalize_space(para.text);
    if (!para.text.empty()) out.push_back(std::move(para));
    para = Block{};
    for (auto& b : after_paragraph) out.push_back(std::move(b));
    after_paragraph.clear();
  };
  const auto aside = [&](std::string text, int page) {
    Block b{0, normalize_space(text), page, {}};
    if (b.text.empty()) return;
    if (para.text.empty())
      out.push_back(std::move(b));
    else
      after_paragraph.push_back(std::move(b));
  };
  // The next line read as text, past figures and notes set in between.
  const auto next_read = [&](std::size_t i) {
    while (i < lines.size() &&
           (lines[i].role == LineRole::Drop || lines[i].role == LineRole::Caption ||
            lines[i].role == LineRole::Float || lines[i].role == LineRole::Footnote))
      ++i;
    return i;
  };
  std::set<int> figures_read;
  bool set_apart = false;  // lines skipped since the last one read
  const auto own_paragraph = [&](std::string text, int page) {
    flush();
    para.text = std::move(text);
    para.page = page;
    flush();
  };
  const auto continues_url = [&](std::size_t i) {
    return i > 0 && i < lines.size() && url_goes_on(lines[i - 1], lines[i]);
  };
  const Line* prev = nullptr;
  double max_right = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const bool url_tail = continues_url(i);
    if (l.role == LineRole::Drop) {
      set_apart = true;
      continue;
    }
    if (l.role == LineRole::Caption || l.role == LineRole::Float) {
      if (figures_read.insert(l.figure).second) aside(figure_announcement(lines, l.figure), l.page);
      set_apart = true;
      continue;
    }
    if (l.role == LineRole::Footnote) {
      std::string note = l.text();
      while (i + 1 < lines.size() && lines[i + 1].role == LineRole::Footnote &&
             lines[i + 1].page == l.page)
        append_line_text(note, lines[++i]);
      aside(note, l.page);
      set_apart = true;
      continue;
    }
    if (l.role == LineRole::Title || l.role == LineRole::Author) {
      // The title in one paragraph, the authors in the next.
      std::string t = l.text();
      while (i + 1 < lines.size() && lines[i + 1].role == l.role)
        t += (l.role == LineRole::Author ? ", " : " ") + lines[++i].text();
      own_paragraph(t, l.page);
      prev = nullptr;
      continue;
    }
    if (l.heading > 0) {
      flush();
      std::string t;
      i = heading_from(lines, i, t);
      out.push_back({l.heading, t, l.page, {}});
      prev = nullptr;
      continue;
    }
    if (const std::size_t n = url_tail ? 0 : code_run(lines, i); n > 0) {
      // Short runs of code stay as lines; longer ones are announced, not spelled.
      std::vector<std::string> texts;
      for (std::size_t k = i; k < i + n; ++k) texts.push_back(lines[k].text());
      const auto spoken = listing_paragraphs(texts);
      for (std::size_t k = 0; k < spoken.size(); ++k)
        own_paragraph(spoken[k], spoken.size() == n ? lines[i + k].page : l.page);
      i += n - 1;
      prev = nullptr;
      continue;
    }
    if (const std::size_t n = url_tail ? 0 : formula_run(lines, i); n > 0) {
      own_paragraph(formula_announcement(lines, i, n), l.page);
      i += n - 1;
      prev = nullptr;
      continue;
    }
    const bool table =
        l.role == LineRole::Text && l.cells &&
        ((i > 0 && lines[i - 1].cells) || (i + 1 < lines.size() && lines[i + 1].cells));
    if (table) {
      own_paragraph(l.text(), l.page);  // one row at a time
      prev = nullptr;
      continue;
    }
    if (prev != nullptr && starts_paragraph(*prev, l, max_right, set_apart)) {
      flush();
      max_right = 0;
    }
    const std::size_t after = next_read(i + 1);
    const Line* next =
        continues_url(i + 1) ||
                (after < lines.size() && lines[after].heading == 0 && code_run(lines, after) == 0 &&
                 formula_run(lines, after) == 0 && !lines[after].words.empty() &&
                 !(lines[after].role == LineRole::Reference && lines[after].entry_start))
            ? &lines[after]
            : nullptr;
    append_line(para, l, next, compounds);
    max_right = std::max(max_right, l.right);
    prev = &l;
    set_apart = false;
  }
  flush();
  return out;
}

void quiet(const std::string&, void*) {}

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
  for (int i = 0; i < doc.num_pages; ++i) {
    std::unique_ptr<poppler::page> page(pdf->create_page(i));
    pages.push_back(page ? page_lines(*page, i + 1) : std::vector<Line>{});
    if (page) scans.consider(*page, i, pages.back());
  }
  scans.fill(pages);
  if (std::all_of(pages.begin(), pages.end(), [](const auto& p) { return p.empty(); }))
    throw ConvertError(ConvertError::Kind::Empty, scans.nothing_read_reason());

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
  if (std::unique_ptr<poppler::toc> toc(pdf->create_toc()); toc && toc->root())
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
    mark_figures(lines, body);
    // Numbered headings the outline missed are headings still.
    mark_paper_headings(lines, body, true);
    if (!outline) mark_styled_headings(lines, body);
    mark_references(lines);
    mark_footnotes(lines, body);
    mark_run_in_headings(lines, body);
    insert_abstract_heading(lines, body);
    lines = split_run_in_headings(std::move(lines));
  } else if (outline_found == 0) {
    mark_by_font(lines);
  }

  auto blocks = lines_to_blocks(lines);
  if (paper) references_before_appendices(blocks);
  doc.chapters = build_chapters(blocks, title, source.limits);
  doc.title = title;
  return doc;
}

}  // namespace sonvera::convert::detail
