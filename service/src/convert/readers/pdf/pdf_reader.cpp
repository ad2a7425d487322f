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

// Lines in reading order → headings and paragraphs, with the figures,
// tables and footnotes met inside a paragraph read after it.
class BlockWriter {
 public:
  explicit BlockWriter(const std::vector<Line>& lines)
      : lines_(lines), compounds_(inline_compounds(lines)) {}

  std::vector<Block> run() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const bool url_tail = continues_url(i);
      if (set_apart(i) || title_block(i) || heading(i) || (!url_tail && listing(i)) ||
          (!url_tail && formula(i)) || table_row(i))
        continue;
      running_text(i);
    }
    flush();
    return std::move(out_);
  }

 private:
  void flush() {
    para_.text = normalize_space(para_.text);
    if (!para_.text.empty()) out_.push_back(std::move(para_));
    para_ = Block{};
    for (auto& b : after_paragraph_) out_.push_back(std::move(b));
    after_paragraph_.clear();
  }

  void aside(std::string text, int page) {
    Block b{0, normalize_space(text), page, {}};
    if (b.text.empty()) return;
    if (para_.text.empty())
      out_.push_back(std::move(b));
    else
      after_paragraph_.push_back(std::move(b));
  }

  void own_paragraph(std::string text, int page) {
    flush();
    para_.text = std::move(text);
    para_.page = page;
    flush();
  }

  // The next line read as text, past figures and notes set in between.
  std::size_t next_read(std::size_t i) const {
    while (i < lines_.size() &&
           (lines_[i].role == LineRole::Drop || lines_[i].role == LineRole::Caption ||
            lines_[i].role == LineRole::Float || lines_[i].role == LineRole::Footnote))
      ++i;
    return i;
  }

  bool continues_url(std::size_t i) const {
    return i > 0 && i < lines_.size() && url_goes_on(lines_[i - 1], lines_[i]);
  }

  // Lines not read in place: dropped ones, and figures and notes, which
  // wait for the end of the paragraph they interrupt.
  bool set_apart(std::size_t& i) {
    const Line& l = lines_[i];
    if (l.role == LineRole::Caption || l.role == LineRole::Float) {
      if (figures_read_.insert(l.figure).second)
        aside(figure_announcement(lines_, l.figure), l.page);
    } else if (l.role == LineRole::Footnote) {
      std::string note = l.text();
      while (i + 1 < lines_.size() && lines_[i + 1].role == LineRole::Footnote &&
             lines_[i + 1].page == l.page)
        append_line_text(note, lines_[++i]);
      aside(note, l.page);
    } else if (l.role != LineRole::Drop) {
      return false;
    }
    skipped_ = true;
    return true;
  }

  // The title in one paragraph, the authors in the next.
  bool title_block(std::size_t& i) {
    const Line& l = lines_[i];
    if (l.role != LineRole::Title && l.role != LineRole::Author) return false;
    std::string t = l.text();
    while (i + 1 < lines_.size() && lines_[i + 1].role == l.role)
      t += (l.role == LineRole::Author ? ", " : " ") + lines_[++i].text();
    own_paragraph(t, l.page);
    prev_ = nullptr;
    return true;
  }

  bool heading(std::size_t& i) {
    const Line& l = lines_[i];
    if (l.heading <= 0) return false;
    flush();
    std::string t;
    i = heading_from(lines_, i, t);
    out_.push_back({l.heading, t, l.page, {}});
    prev_ = nullptr;
    return true;
  }

  // Short runs of code stay as lines; longer ones are announced, not spelled.
  bool listing(std::size_t& i) {
    const std::size_t n = code_run(lines_, i);
    if (n == 0) return false;
    std::vector<std::string> texts;
    for (std::size_t k = i; k < i + n; ++k) texts.push_back(lines_[k].text());
    const auto spoken = listing_paragraphs(texts);
    for (std::size_t k = 0; k < spoken.size(); ++k)
      own_paragraph(spoken[k], spoken.size() == n ? lines_[i + k].page : lines_[i].page);
    i += n - 1;
    prev_ = nullptr;
    return true;
  }

  bool formula(std::size_t& i) {
    const std::size_t n = formula_run(lines_, i);
    if (n == 0) return false;
    own_paragraph(formula_announcement(lines_, i, n), lines_[i].page);
    i += n - 1;
    prev_ = nullptr;
    return true;
  }

  // A table's rows are read one at a time.
  bool table_row(std::size_t i) {
    const Line& l = lines_[i];
    const bool table =
        l.role == LineRole::Text && l.cells &&
        ((i > 0 && lines_[i - 1].cells) || (i + 1 < lines_.size() && lines_[i + 1].cells));
    if (!table) return false;
    own_paragraph(l.text(), l.page);
    prev_ = nullptr;
    return true;
  }

  // The line the paragraph goes on with after line i, if it does.
  const Line* joins_with(std::size_t i) const {
    const std::size_t after = next_read(i + 1);
    const bool goes_on = after < lines_.size() && lines_[after].heading == 0 &&
                         code_run(lines_, after) == 0 && formula_run(lines_, after) == 0 &&
                         !lines_[after].words.empty() &&
                         !(lines_[after].role == LineRole::Reference && lines_[after].entry_start);
    return (continues_url(i + 1) || goes_on) && after < lines_.size() ? &lines_[after] : nullptr;
  }

  void running_text(std::size_t i) {
    const Line& l = lines_[i];
    if (prev_ != nullptr && starts_paragraph(*prev_, l, max_right_, skipped_)) {
      flush();
      max_right_ = 0;
    }
    append_line(para_, l, joins_with(i), compounds_);
    max_right_ = std::max(max_right_, l.right);
    prev_ = &l;
    skipped_ = false;
  }

  const std::vector<Line>& lines_;
  const std::set<std::string> compounds_;
  std::vector<Block> out_;
  Block para_;
  std::vector<Block> after_paragraph_;
  std::set<int> figures_read_;
  bool skipped_ = false;  // lines set apart since the last one read
  const Line* prev_ = nullptr;
  double max_right_ = 0;
};

std::vector<Block> lines_to_blocks(const std::vector<Line>& lines) {
  return BlockWriter(lines).run();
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
