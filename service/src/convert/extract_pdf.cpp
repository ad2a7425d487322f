// PDF: words with their pages, lines → paragraphs, outline (or font sizes) → chapters.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <poppler/cpp/poppler-toc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "internal.hpp"

namespace sonvera::convert::detail {

namespace {

// The converted bytes come as an array without a terminating zero, so the string is built from its
// range.
std::string utf8(const poppler::ustring& s) {
  const auto bytes = s.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

// Box in page coordinates with y growing downwards, so y is the top edge and y + h the bottom.
struct PdfWord {
  std::string text;
  double x, y, w, h;
  double font_size;
  bool space_after;
};

// Words in reading order with the box that encloses them; page counts from 1, and font_size is
// that of the largest word.
struct Line {
  std::vector<PdfWord> words;
  int page = 1;
  double top = 0, bottom = 0, left = 0, right = 0;
  double font_size = 0;
  int heading = 0;  // level when an outline entry or a large font marks it as a heading

  std::string text() const {
    std::string out;
    for (const auto& w : words) {
      if (!out.empty()) out += ' ';
      out += w.text;
    }
    return out;
  }
};

// Letters and digits only, lower case: compares titles with line text.
std::string key(std::string_view s) {
  std::string out;
  for (char ch : s) {
    // Bytes of multi-byte characters are kept as they are, so a title in a non-Latin script does
    // not shrink to an empty key. "2.1 Methods" becomes "21methods".
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) out.push_back(static_cast<char>(std::tolower(c)));
    else if (c >= 0x80) out.push_back(ch);
  }
  return out;
}

// "2.1 Methods" → "Methods": outlines and headings often disagree on numbering.
std::string strip_number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' ||
                          s[i] == ' ' || s[i] == '\t'))
    ++i;
  // Text made up of digits, dots and blanks alone is returned whole, so a heading such as "1984"
  // does not become empty.
  return i < s.size() && i > 0 ? std::string(s.substr(i)) : std::string(s);
}

std::vector<Line> page_lines(const poppler::page& page, int page_no) {
  std::vector<Line> lines;
  const auto boxes = page.text_list(poppler::page::text_list_include_font);
  for (const auto& b : boxes) {
    std::string text = normalize_space(utf8(b.text()));
    if (text.empty()) continue;
    const auto r = b.bbox();
    PdfWord w{std::move(text), r.x(), r.y(), r.width(), r.height(),
              b.has_font_info() ? b.get_font_size() : r.height(), b.has_space_after()};
    // The word's vertical middle decides, so a raised mark still joins its line: with a line from
    // 100 to 112, a word at 97 of height 8 has its middle at 101. A word that starts left of the
    // previous one opens a new line.
    const double mid = w.y + w.h / 2;
    bool same_line = false;
    if (!lines.empty()) {
      const Line& l = lines.back();
      same_line = mid > l.top && mid < l.bottom && w.x >= l.words.back().x;
    }
    if (!same_line) {
      Line l;
      l.page = page_no;
      l.top = w.y;
      l.bottom = w.y + w.h;
      l.left = w.x;
      l.right = w.x + w.w;
      lines.push_back(std::move(l));
    }
    Line& l = lines.back();
    l.top = std::min(l.top, w.y);
    l.bottom = std::max(l.bottom, w.y + w.h);
    l.right = std::max(l.right, w.x + w.w);
    l.font_size = std::max(l.font_size, w.font_size);
    l.words.push_back(std::move(w));
  }
  // A bare number as first or last line is a page number.
  const auto is_number = [](const Line& l) {
    const std::string t = l.text();
    // Up to four digits count as a page number: "1234" is dropped, "12345" stays.
    return !t.empty() && t.size() <= 4 &&
           std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  };
  // Removes at most one line at each end. The emptiness test is repeated because the first removal
  // may have taken the page's only line.
  if (!lines.empty() && is_number(lines.back())) lines.pop_back();
  if (!lines.empty() && is_number(lines.front())) lines.erase(lines.begin());
  return lines;
}

// Flattens the outline with each parent ahead of its children. An entry with a blank title is left
// out, but its children are still collected one level deeper.
void collect_toc(const poppler::toc_item* item, int depth,
                 std::vector<std::pair<std::string, int>>& out) {
  for (auto* child : item->children()) {
    const std::string t = normalize_space(utf8(child->title()));
    if (!t.empty()) out.emplace_back(t, depth);
    collect_toc(child, depth + 1, out);
  }
}

// Marks the lines that carry outline titles, in outline order. Returns how
// many entries were found.
std::size_t mark_outline(std::vector<Line>& lines,
                         const std::vector<std::pair<std::string, int>>& toc) {
  // The cursor stands just after the last match, so an entry cannot match ahead of its predecessor
  // and a repeated title finds its next occurrence. An entry that is not found leaves the cursor
  // in place.
  std::size_t cursor = 0, found = 0;
  for (const auto& [title, depth] : toc) {
    const std::string want = key(title);
    const std::string want_bare = key(strip_number(title));
    if (want.empty()) continue;
    for (std::size_t i = cursor; i < lines.size(); ++i) {
      // A heading may wrap onto up to three lines.
      std::string joined, have;
      for (std::size_t k = 0; k < 3 && i + k < lines.size(); ++k) {
        joined += (k > 0 ? " " : "") + lines[i + k].text();
        have = key(joined);
        const std::string have_bare = key(strip_number(joined));
        // Either side may lack the number: outline "Methods" matches the line "2.1 Methods"
        // through have_bare.
        if (have == want || have == want_bare || have_bare == want || have_bare == want_bare) {
          for (std::size_t j = i; j <= i + k; ++j) lines[j].heading = depth;
          cursor = i + k + 1;
          ++found;
          // Ends the search over lines for this entry; the break alone leaves only the loop over
          // wrapped lines.
          i = lines.size();
          break;
        }
        // Another line would only make the key longer, so once it has the wanted length without
        // matching, the next starting line is tried.
        if (have.size() >= want.size()) break;
      }
    }
  }
  return found;
}

// Without an outline: short lines in clearly larger type are headings.
void mark_by_font(std::vector<Line>& lines) {
  std::map<long, std::size_t> chars_at;  // font size in tenths → characters
  for (const auto& l : lines)
    for (const auto& w : l.words) chars_at[std::lround(w.font_size * 10)] += w.text.size();
  if (chars_at.empty()) return;
  // The size that carries the most text is taken as body type; on a tie the smaller size wins, as
  // the map is in ascending order.
  const long body = std::max_element(chars_at.begin(), chars_at.end(), [](auto& a, auto& b) {
                      return a.second < b.second;
                    })->first;
  std::vector<long> sizes;
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    const long size = std::lround(l.font_size * 10);
    const std::string t = l.text();
    // With body type of 10 points (100 tenths) a line needs at least 11.5. The word limit and the
    // full stop test keep large-set sentences out.
    if (size >= body * 115 / 100 && l.words.size() <= 15 && !t.empty() && t.back() != '.') {
      candidates.push_back(i);
      if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    }
  }
  // With this many large lines, size does not single out headings, so none is marked.
  if (candidates.empty() || candidates.size() > 80) return;
  std::sort(sizes.rbegin(), sizes.rend());
  for (auto i : candidates) {
    const long size = std::lround(lines[i].font_size * 10);
    // The largest size gets level 1. Sizes of 24, 18, 14 and 12 points give levels 1, 2, 3 and 3.
    const auto rank = std::find(sizes.begin(), sizes.end(), size) - sizes.begin();
    lines[i].heading = static_cast<int>(std::min<long>(rank + 1, 3));
  }
}

bool ends_sentence(const std::string& t) {
  if (t.empty()) return false;
  const char c = t.back();
  return c == '.' || c == '!' || c == '?' || c == ':' || c == '"';
}

// Walks the lines once, gathering body lines in para until a heading or a layout change ends the
// paragraph. Depends on the heading marks being set beforehand.
std::vector<Block> lines_to_blocks(const std::vector<Line>& lines) {
  std::vector<Block> out;
  Block para;
  const auto flush = [&] {
    para.text = normalize_space(para.text);
    if (!para.text.empty()) out.push_back(std::move(para));
    // The block was moved from, so it is reset before the next paragraph uses it.
    para = Block{};
  };
  const Line* prev = nullptr;
  double max_right = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (l.heading > 0) {
      flush();
      std::string t = l.text();
      // Consecutive heading lines of one entry form one heading.
      while (i + 1 < lines.size() && lines[i + 1].heading == l.heading &&
             lines[i + 1].page == l.page && lines[i + 1].top - lines[i].bottom < l.bottom - l.top) {
        t += ' ' + lines[++i].text();
      }
      out.push_back({l.heading, t, l.page, {}});
      // The line after a heading starts a fresh paragraph and has nothing to be compared with.
      prev = nullptr;
      continue;
    }
    if (prev != nullptr) {
      const double height = std::max(1.0, prev->bottom - prev->top);
      const bool new_page = l.page != prev->page;
      // Negative when the text continues higher up on the page, as in a second column; that does
      // not count as a gap, so a paragraph can run on across columns.
      const double gap = l.top - prev->bottom;
      const bool big_gap = !new_page && gap > height * 0.8;
      const bool size_change = std::fabs(l.font_size - prev->font_size) > prev->font_size * 0.15;
      // A finished sentence whose line stops well short of the paragraph's widest line: with a
      // right edge of 500 reached so far, one ending before 400 closes the paragraph.
      const bool short_end = ends_sentence(prev->text()) && prev->right < max_right * 0.8;
      // A page change alone does not end a paragraph; a sentence cut by the page break continues
      // on the next page.
      const bool page_end = new_page && ends_sentence(prev->text());
      if (big_gap || size_change || short_end || page_end) {
        flush();
        max_right = 0;
      }
    }
    if (para.text.empty()) {
      para.page = l.page;
    } else if (para.pages.empty() ? para.page != l.page : para.pages.back().second != l.page) {
      // Records the text offset from which the new page applies. Words arrive normalised and are
      // joined by single spaces, so flush has only a trailing space to trim and the offsets hold.
      para.pages.emplace_back(para.text.size(), l.page);
    }
    for (std::size_t k = 0; k < l.words.size(); ++k) {
      const auto& w = l.words[k];
      para.text += w.text;
      // "conver-" before "sion" becomes "conversion", while "Jean-" before "Paul" keeps its hyphen
      // because the next line starts with a capital. A lone dash is left alone too.
      const bool line_end = k + 1 == l.words.size();
      if (line_end && w.text.size() > 1 && w.text.back() == '-' && i + 1 < lines.size() &&
          lines[i + 1].heading == 0 && !lines[i + 1].words.empty() &&
          std::islower(static_cast<unsigned char>(lines[i + 1].words.front().text[0]))) {
        para.text.pop_back();  // hyphenated at the line end: join the halves
      } else {
        para.text += ' ';
      }
    }
    max_right = std::max(max_right, l.right);
    prev = &l;
  }
  flush();
  return out;
}

void quiet(const std::string&, void*) {}

}  // namespace

Document extract_pdf(std::string_view bytes) {
  // The error function is set for the whole process, so it is installed once, however many threads
  // extract at the same time.
  static std::once_flag silence;
  std::call_once(silence, [] { poppler::set_debug_error_function(quiet, nullptr); });

  std::unique_ptr<poppler::document> pdf(poppler::document::load_from_raw_data(
      bytes.data(), static_cast<int>(bytes.size())));
  if (!pdf) throw ConvertError(ConvertError::Kind::Broken, "The PDF could not be read");
  if (pdf->is_locked())
    throw ConvertError(ConvertError::Kind::Broken, "The PDF is protected by a password");

  if (pdf->pages() <= 0) throw ConvertError(ConvertError::Kind::Broken, "The PDF has no pages");
  Document doc;
  doc.document_type = "pdf";
  doc.num_pages = pdf->pages();
  doc.pdf_title = normalize_space(utf8(pdf->get_title()));

  std::vector<Line> lines;
  for (int i = 0; i < doc.num_pages; ++i) {
    std::unique_ptr<poppler::page> page(pdf->create_page(i));
    // A page that cannot be opened is passed over; the others keep their numbers, as these come
    // from the loop index.
    if (!page) continue;
    auto pl = page_lines(*page, i + 1);
    for (auto& l : pl) lines.push_back(std::move(l));
  }
  if (lines.empty())
    throw ConvertError(ConvertError::Kind::Empty,
                       "The PDF contains no text (it may be a scanned image)");

  std::vector<std::pair<std::string, int>> toc_entries;
  if (std::unique_ptr<poppler::toc> toc(pdf->create_toc()); toc && toc->root())
    collect_toc(toc->root(), 1, toc_entries);
  // Font sizes serve as the fallback when there is no outline or none of its titles was found in
  // the text. A single match is enough to rely on the outline.
  if (toc_entries.empty() || mark_outline(lines, toc_entries) == 0) mark_by_font(lines);

  // Passed by reference: build_chapters may fill an empty title from a sole leading heading. A
  // copy is used so pdf_title keeps what the metadata said.
  std::string title = doc.pdf_title;
  doc.chapters = build_chapters(lines_to_blocks(lines), title);
  doc.title = title;
  return doc;
}

}  // namespace sonvera::convert::detail
