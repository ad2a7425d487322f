// What papers set apart from their running text (see paper.hpp).
#include "convert/readers/pdf/paper.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <regex>

#include "convert/text.hpp"

namespace sonvera::convert::detail {

namespace {

bool is_upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::size_t ascii_letters(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }));
}

std::string lower_text(const PdfLine& l) { return lower_ascii(l.text()); }

// Ends in a stop, also inside a closing bracket or quote ("number.)").
bool ends_sentence(const PdfLine& l) {
  std::string t = l.text();
  while (!t.empty() && (t.back() == ')' || t.back() == '"' || t.back() == '\'')) t.pop_back();
  for (std::string_view quote : {"\xE2\x80\x9D", "\xE2\x80\x99"})  // ” ’
    if (t.ends_with(quote)) t.resize(t.size() - quote.size());
  if (t.empty()) return false;
  const char c = t.back();
  return c == '.' || c == '!' || c == '?' || c == ':';
}

// Share of a line's letters set bold, in capitals.
double bold_share(const PdfLine& l) {
  std::size_t all = 0, bold = 0;
  for (const auto& w : l.words) {
    const std::size_t n = ascii_letters(w.text);
    all += n;
    if (w.bold) bold += n;
  }
  return all == 0 ? 0 : static_cast<double>(bold) / static_cast<double>(all);
}

bool capitals(const PdfLine& l) {
  std::size_t all = 0, upper = 0;
  for (const auto& w : l.words)
    for (char c : w.text)
      if (std::isalpha(static_cast<unsigned char>(c))) {
        ++all;
        upper += is_upper(c) ? 1 : 0;
      }
  return all >= 4 && upper * 10 >= all * 8;
}

bool italic_face(const std::string& font) {
  const std::string f = lower_ascii(font);
  return f.find("ital") != std::string::npos || f.find("oblique") != std::string::npos ||
         f.starts_with("cmti") || f.ends_with("ti") || f.ends_with("-it");
}

bool italic(const PdfLine& l) {
  std::size_t all = 0, slanted = 0;
  for (const auto& w : l.words) {
    const std::size_t n = ascii_letters(w.text);
    all += n;
    if (italic_face(w.font)) slanted += n;
  }
  return all > 0 && slanted * 10 >= all * 8;
}

bool small_caps(const PdfLine& l) {
  return !l.words.empty() && lower_ascii(l.words.back().font).find("csc") != std::string::npos;
}

// Set apart from the running text by its type.
bool distinct(const PdfLine& l, double body) {
  return bold_share(l) >= 0.6 || capitals(l) || small_caps(l) || l.font_size >= body * 1.12;
}

double height(const PdfLine& l) { return std::max(1.0, l.bottom - l.top); }

bool same_column(const PdfLine& a, const PdfLine& b) {
  return a.page == b.page && a.band == b.band && a.column == b.column;
}

// Digits in groups of one or two, between dots ("2", "2.1", "3.1.4"): how
// many groups; 0 for anything else (a year or a quantity, "2..").
int numbered_parts(std::string_view w) {
  int parts = 1;
  std::size_t digits = 0;
  for (char c : w) {
    if (is_digit(c)) {
      if (++digits > 2) return 0;
    } else if (c == '.') {
      ++parts;
      digits = 0;
    } else {
      return 0;
    }
  }
  return digits == 0 || parts > 4 ? 0 : parts;
}

// "2.1" → 2, "IV." → 1, "A." → 2, "B.1" → 2 (an appendix's section), "§3."
// → 1; 0 when the word is no section number.
int section_depth(std::string w, bool next_capital) {
  if (w.starts_with("\xC2\xA7")) w.erase(0, 2);
  const bool dot = !w.empty() && w.back() == '.';
  while (!w.empty() && (w.back() == '.' || w.back() == ':')) w.pop_back();
  if (w.empty() || w.size() > 12) return 0;
  if (w.size() >= 3 && is_upper(w[0]) && w[1] == '.' && is_digit(w[2])) {
    const int parts = numbered_parts(std::string_view(w).substr(2));
    return parts == 0 ? 0 : parts + 1;
  }
  if (is_digit(w.front())) return numbered_parts(w);
  if (w.size() <= 5 &&
      std::all_of(w.begin(), w.end(), [](char c) { return c == 'I' || c == 'V' || c == 'X'; }))
    return dot ? 1 : 0;
  if (w.size() == 1 && is_upper(w[0])) return dot ? 2 : (next_capital ? 1 : 0);
  return 0;
}

constexpr std::array<std::string_view, 21> kCommonTitles = {
    "abstract", "introduction", "conclusion", "conclusions", "acknowledgments", "acknowledgements",
    "acknowledgment", "acknowledgement", "references", "bibliography", "appendix", "appendices",
    "relatedwork",
    // The statements journals ask for after the text.
    "dataavailability", "dataavailabilitystatement", "codeavailability", "funding",
    "conflictofinterest", "conflictsofinterest", "competinginterests", "authorcontributions"};

bool reference_title(std::string_view key) {
  return key == "references" || key == "bibliography" || key == "referencesandnotes" ||
         key == "literaturecited" || key == "workscited" || key == "literatur";
}

// The face most of the line is set in, with its size.
std::pair<std::string, long> main_face(const PdfLine& l) {
  const PdfBox* best = nullptr;
  for (const auto& w : l.words)
    if (best == nullptr || ascii_letters(w.text) > ascii_letters(best->text)) best = &w;
  if (best == nullptr) return {};
  return {best->font, std::lround(best->font_size * 2)};
}

bool front_matter_text(const std::string& lower) {
  static constexpr std::array<std::string_view, 25> kMarks = {
      "@",          "orcid",     "doi",       "http",     "www.",       "received",   "accepted",
      "published",  "dated",     "universit", "institut", "department", "dept.",      "dept ",
      "laborator",  "school of", "college",   "faculty",  "centre",     "center for", "corporation",
      "consortium", "address",   "copyright", "\xC2\xA9"};
  return std::any_of(kMarks.begin(), kMarks.end(),
                     [&](std::string_view m) { return lower.find(m) != std::string::npos; });
}

// Running text: body type across most of its column.
struct Widths {
  std::map<std::tuple<int, int, int>, std::pair<double, double>> span;
  explicit Widths(const std::vector<PdfLine>& lines) {
    for (const auto& l : lines) {
      auto [it, fresh] = span.try_emplace({l.page, l.band, l.column}, l.left, l.right);
      if (!fresh) {
        it->second.first = std::min(it->second.first, l.left);
        it->second.second = std::max(it->second.second, l.right);
      }
    }
  }
  double width(const PdfLine& l) const {
    const auto& s = span.at({l.page, l.band, l.column});
    return std::max(1.0, s.second - s.first);
  }
  double left(const PdfLine& l) const { return span.at({l.page, l.band, l.column}).first; }
};

bool body_like(const PdfLine& l, double body, const Widths& widths) {
  return std::fabs(l.font_size - body) <= 0.6 && ascii_letters(l.text()) >= 15 &&
         l.right - l.left >= 0.55 * widths.width(l);
}

std::size_t leading_number(const PdfLine& l) {
  if (l.words.empty()) return 0;
  // "[12]", "12.", "(12)": a bare number is a continued line ("50 pages.").
  std::string w = l.words.front().text;
  if (w.size() >= 3 && w.front() == '[' && w.back() == ']')
    w = w.substr(1, w.size() - 2);
  else if (w.size() >= 3 && w.front() == '(' && w.back() == ')')
    w = w.substr(1, w.size() - 2);
  else if (w.size() >= 2 && w.back() == '.')
    w.pop_back();
  else
    return 0;
  if (w.empty() || w.size() > 3 || !std::all_of(w.begin(), w.end(), is_digit)) return 0;
  return static_cast<std::size_t>(std::stoul(w));
}

PdfLine synthetic_heading(const PdfLine& at, std::string text) {
  PdfLine h;
  h.page = at.page;
  h.band = at.band;
  h.column = at.column;
  h.columns = at.columns;
  h.top = at.top;
  h.bottom = at.top;
  h.left = at.left;
  h.right = at.left;
  h.font_size = at.font_size;
  h.heading = 1;
  PdfBox b;
  b.text = std::move(text);
  b.x = at.left;
  b.y = at.top;
  b.font_size = at.font_size;
  h.words.push_back(std::move(b));
  return h;
}

}  // namespace

void append_line_text(std::string& text, const PdfLine& line) {
  for (std::size_t k = 0; k < line.words.size(); ++k) {
    const std::string& w = line.words[k].text;
    if (k == 0 && !text.empty()) {
      // The line before ended in a word broken here ("imple-" / "mented").
      const auto space = text.find_last_of(' ');
      const std::string last = text.substr(space == std::string::npos ? 0 : space + 1);
      const LineJoin join = line_join(last, w);
      if (join == LineJoin::DropHyphen) text.pop_back();
      if (join == LineJoin::Space) text += ' ';
    } else if (k > 0) {
      text += ' ';
    }
    text += w;
  }
}

bool is_bold_font(std::string_view font_name) {
  const std::string f = lower_ascii(font_name);
  static constexpr std::array<std::string_view, 9> kBold = {
      "bold", "cmbx", "cmb10", "-medi", "semibold", "demi", "black", "heavy", "-bd"};
  if (std::any_of(kBold.begin(), kBold.end(),
                  [&](std::string_view m) { return f.find(m) != std::string::npos; }))
    return true;
  // Libertine and Biolinum name their bold faces "…TB", "…TBI".
  return (f.starts_with("linlibertine") || f.starts_with("linbiolinum")) &&
         (f.ends_with("tb") || f.ends_with("tbi"));
}

double body_font_size(const std::vector<PdfLine>& lines) {
  std::map<long, std::size_t> chars_at;
  for (const auto& l : lines)
    for (const auto& w : l.words) chars_at[std::lround(w.font_size * 10)] += w.text.size();
  if (chars_at.empty()) return 10;
  return static_cast<double>(std::max_element(chars_at.begin(), chars_at.end(),
                                              [](auto& a, auto& b) { return a.second < b.second; })
                                 ->first) /
         10;
}

bool looks_like_paper(const std::vector<PdfLine>& lines, int pages) {
  std::map<int, bool> two_columns;
  bool abstract = false, references = false, markers = false, numbered_list = false;
  for (const auto& l : lines) {
    two_columns[l.page] = two_columns[l.page] || l.columns >= 2;
    if (l.words.empty()) continue;
    // "Abstract", "ABSTRACT.", "Abstract—": not "Abstract Syntax Notation".
    const std::string& word = l.words.front().text;
    const bool delimited =
        l.words.size() == 1 || !std::isalnum(static_cast<unsigned char>(word.back()));
    if (l.page <= 2 && letters_key(word) == "abstract" && delimited) abstract = true;
    if (l.words.size() <= 2 && reference_title(letters_key(l.text()))) references = true;
    if (word == "[2]") numbered_list = true;
    if (l.page == 1) {
      const std::string key = letters_key(l.text());
      for (std::string_view m : {"acmreferenceformat", "keywords", "indexterms", "ccsconcepts"})
        if (key.starts_with(m)) markers = true;
    }
  }
  const auto multi =
      std::count_if(two_columns.begin(), two_columns.end(), [](const auto& p) { return p.second; });
  return abstract || markers || (references && pages <= 40) ||
         (pages > 0 && multi * 2 >= pages && (references || numbered_list));
}

void drop_overprinted(std::vector<PdfLine>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t j = i + 1; j < lines.size() && lines[j].page == lines[i].page; ++j) {
      PdfLine& a = lines[i];
      PdfLine& b = lines[j];
      const double v = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
      const double h = std::min(a.right, b.right) - std::max(a.left, b.left);
      if (v < 0.5 * std::min(height(a), height(b)) ||
          h < 0.5 * std::min(a.right - a.left, b.right - b.left))
        continue;
      PdfLine& shorter = ascii_letters(a.text()) < ascii_letters(b.text()) ? a : b;
      shorter.role = LineRole::Drop;
      shorter.heading = 0;
    }
}

namespace {

// Running text rather than a list of names: ten words or more, five of
// them in lower case.
bool prose(const PdfLine& l) {
  std::size_t lower = 0;
  for (const auto& w : l.words)
    lower += std::islower(static_cast<unsigned char>(w.text.front())) && ascii_letters(w.text) >= 2;
  return l.words.size() >= 10 && lower >= 5;
}

}  // namespace

// Leading words of an author line that names its authors in capitals and
// then, after a comma, where they work in ordinary type ("JOHN SMITH, The
// Thørväld Group, Iceland"): the names, without the comma; 0 for any other.
std::size_t names_before_affiliation(const PdfLine& l) {
  const auto lower_letters = [](std::string_view w) {
    return std::any_of(w.begin(), w.end(),
                       [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; });
  };
  bool name = false;
  for (std::size_t k = 0; k < l.words.size(); ++k) {
    std::string_view w = l.words[k].text;
    const bool comma = w.ends_with(',');
    if (comma) w.remove_suffix(1);
    if (lower_letters(w) && w != "and") return 0;
    name = name || ascii_letters(w) >= 2;
    if (!comma) continue;
    bool rest_lower = false;
    for (std::size_t j = k + 1; j < l.words.size(); ++j)
      rest_lower = rest_lower || lower_letters(l.words[j].text);
    return name && rest_lower ? k + 1 : 0;
  }
  return 0;
}

std::string mark_title_block(std::vector<PdfLine>& lines, double body) {
  std::size_t end = 0;
  while (end < lines.size() && lines[end].page == 1) {
    const PdfLine& l = lines[end];
    if (l.role == LineRole::Drop) {
      ++end;
      continue;
    }
    const std::string first = l.words.empty() ? "" : letters_key(l.words.front().text);
    const bool next_capital = l.words.size() > 1 && is_upper(l.words[1].text.front());
    // An outline often names the title too: only headings every paper has
    // end the block.
    const std::string bare = bare_title(l.text());
    // ("A Template for …" is no appendix A.)
    const bool numbered_line =
        section_depth(l.words.front().text, next_capital) > 0 && l.words.front().text.size() > 1;
    const bool common_heading =
        l.heading > 0 &&
        (std::find(kCommonTitles.begin(), kCommonTitles.end(), bare) != kCommonTitles.end() ||
         numbered_line);
    if (first.starts_with("abstract") || common_heading ||
        (l.words.size() >= 2 && numbered_line && distinct(l, body)) ||
        (prose(l) && l.font_size <= body + 0.5))
      break;
    ++end;
  }
  if (end == 0 || end == lines.size()) return {};
  // The title: the largest type that carries words.
  double size = 0;
  for (std::size_t i = 0; i < end; ++i) {
    const PdfLine& l = lines[i];
    std::size_t words = 0;
    for (const auto& w : l.words) words += ascii_letters(w.text) >= 2 ? 1 : 0;
    const std::string lower = lower_text(l);
    if (words < 2 || front_matter_text(lower)) continue;
    size = std::max(size, l.font_size);
  }
  if (size == 0) return {};
  std::size_t first = 0;
  while (first < end && std::fabs(lines[first].font_size - size) > 0.3) ++first;
  std::size_t last = first;
  while (last + 1 < end && std::fabs(lines[last + 1].font_size - size) <= 0.3) ++last;
  std::string title;
  for (std::size_t i = 0; i < end; ++i) {
    if (i < first) {
      lines[i].role = LineRole::Drop;
    } else if (i <= last) {
      lines[i].role = LineRole::Title;
      lines[i].heading = 0;
      for (const auto& w : lines[i].words)
        if (ascii_letters(w.text) > 0 || is_digit(w.text.front()))
          title += (title.empty() ? "" : " ") + w.text;
    }
  }
  // The authors: the face of the first line after the title that is no
  // address or note.
  std::pair<std::string, long> author_face;
  for (std::size_t i = last + 1; i < end && author_face.first.empty(); ++i)
    if (ascii_letters(lines[i].text()) >= 3 && !front_matter_text(lower_text(lines[i])))
      author_face = main_face(lines[i]);
  for (std::size_t i = last + 1; i < end; ++i) {
    PdfLine& l = lines[i];
    l.heading = 0;
    const bool face = !author_face.first.empty() && main_face(l) == author_face;
    bool author = face && !front_matter_text(lower_text(l));
    // Names and their affiliation on one line: the names are read.
    if (const std::size_t k = face ? names_before_affiliation(l) : 0; k > 0) {
      l.words.resize(k);
      if (l.words.back().text.size() > 1) l.words.back().text.pop_back();
      if (l.words.back().text == ",") l.words.pop_back();
      l.right = l.words.empty() ? l.left : l.words.back().x + l.words.back().w;
      author = !l.words.empty();
    }
    l.role = author ? LineRole::Author : LineRole::Drop;
  }
  return title;
}

void mark_front_notes(std::vector<PdfLine>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PdfLine& l = lines[i];
    if (l.role != LineRole::Text || l.heading > 0) continue;
    const std::string lower = lower_text(l);
    const bool format = lower.starts_with("acm reference format");
    const bool dates =
        lower.starts_with("received") && (lower.find("accepted") != std::string::npos ||
                                          lower.find("revised") != std::string::npos ||
                                          lower.find("published") != std::string::npos);
    // "Authors' addresses: …" under the first page's text: affiliations again.
    const bool addresses = l.page == 1 && lower.starts_with("author") &&
                           lower.substr(0, 24).find("address") != std::string::npos;
    if (!format && !dates && !addresses) continue;
    l.role = LineRole::Drop;
    // The rest of its block: the same type right below.
    while (i + 1 < lines.size()) {
      PdfLine& n = lines[i + 1];
      if (n.role != LineRole::Text || n.heading > 0 || !same_column(lines[i], n) ||
          std::fabs(n.font_size - lines[i].font_size) > 0.3 ||
          n.top - lines[i].bottom > 0.8 * height(lines[i]) || (dates && ends_sentence(lines[i])))
        break;
      n.role = LineRole::Drop;
      ++i;
    }
  }
}

namespace {

// Line i opens (or goes on with) a paragraph set in its own face: two more
// lines right below it in that face and size, or one right above it on
// the page, however the page's bands cut them apart.
bool in_styled_paragraph(const std::vector<PdfLine>& lines, std::size_t i) {
  const PdfLine& l = lines[i];
  const auto style = main_face(l);
  // Headings stacked on each other (an appendix's title over its first
  // section) are no paragraph.
  const auto paragraph_line = [&](const PdfLine& x) {
    return &x == &l || (x.heading == 0 && !x.words.empty() && main_face(x) == style &&
                        section_depth(x.words.front().text, true) == 0);
  };
  const auto close_below = [&](const PdfLine& above, const PdfLine& n) {
    return paragraph_line(above) && paragraph_line(n) && n.page == above.page &&
           n.top >= above.top && n.top - above.bottom < 0.5 * height(above) &&
           std::min(n.right, above.right) > std::max(n.left, above.left);
  };
  std::size_t below = 0;
  for (std::size_t j = i; j + 1 < lines.size() && below < 2 && close_below(lines[j], lines[j + 1]);
       ++j)
    ++below;
  if (below >= 2) return true;
  for (std::size_t j = i; j-- > 0 && lines[j].page == l.page;)
    if (lines[j].role != LineRole::Drop && close_below(lines[j], l) && lines[j].bottom <= l.top)
      return true;
  return false;
}

bool common_title(const std::string& text) {
  const std::string bare = bare_title(text);
  return std::find(kCommonTitles.begin(), kCommonTitles.end(), bare) != kCommonTitles.end() ||
         bare.starts_with("appendix") || letters_key(text).starts_with("appendix") ||
         reference_title(bare);
}

// The section number a line opens with, when a title follows it in capitals.
int leading_depth(const PdfLine& l) {
  if (l.words.size() < 2) return 0;
  const std::string& second = l.words[1].text;
  const bool next_capital =
      is_upper(second.front()) &&
      std::none_of(second.begin(), second.end(), [](char c) { return is_digit(c) || c == '_'; });
  return next_capital ? section_depth(l.words.front().text, true) : 0;
}

// A numbered line in the text's own type that stands alone as a heading
// does ("1.2. How to obtain the style file"): a number of two parts or
// more, white above, short of the column's end, and a paragraph starting
// below it.
bool set_alone(const std::vector<PdfLine>& lines, std::size_t i, const Widths& widths) {
  const PdfLine& l = lines[i];
  if (l.words.size() > 10 || leading_depth(l) < 2 || i + 1 >= lines.size()) return false;
  const PdfLine& n = lines[i + 1];
  const bool white_above =
      i == 0 || !same_column(lines[i - 1], l) || l.top - lines[i - 1].bottom > 0.5 * height(l);
  const bool short_line = l.right - widths.left(l) < 0.8 * widths.width(l);
  const bool paragraph_below = !same_column(l, n) || n.heading > 0 || n.left > l.left + 5 ||
                               n.top - l.bottom > 0.5 * height(l);
  return white_above && short_line && paragraph_below;
}

// The heading level of a line, 0 when it is none: the titles every paper
// has, and numbered lines set apart by their type (or alone in the text's).
int heading_level(const std::vector<PdfLine>& lines, std::size_t i, double body, bool numbered,
                  const Widths& widths) {
  const PdfLine& l = lines[i];
  const std::string text = l.text();
  const bool set_apart = distinct(l, body) || italic(l);
  const int depth = leading_depth(l) > 0  ? leading_depth(l)
                    : l.words.size() >= 2 ? section_depth(l.words.front().text, false)
                                          : 0;
  if (common_title(text) && distinct(l, body) &&
      (l.words.size() <= 4 || letters_key(text).starts_with("appendix")))
    return depth > 0 ? depth : 1;
  if (!numbered || leading_depth(l) == 0 || (text.back() == '.' && l.words.size() > 6) ||
      in_styled_paragraph(lines, i))
    return 0;
  if (set_apart || (std::fabs(l.font_size - body) <= 0.6 && set_alone(lines, i, widths)))
    return leading_depth(l);
  return 0;
}

// `n` goes on with the heading `l` (whose last line so far is `above`):
// set the same way right below it; or the title under a heading that is
// only a label ("Appendix A" over "How to Make an Appendix").
bool wraps_onto(const PdfLine& l, const PdfLine& above, const PdfLine& n, double body) {
  if (n.role != LineRole::Text || n.heading > 0 || !same_column(above, n) || n.words.empty() ||
      n.top - above.bottom > height(above) || n.words.size() > 10 ||
      std::fabs(n.font_size - l.font_size) > 0.3 || section_depth(n.words.front().text, true) > 0)
    return false;
  const bool label_only = &l == &above && only_label(l.text());
  if (label_only) return distinct(n, body) || italic(n);
  return distinct(n, body) && (bold_share(n) >= 0.6) == (bold_share(l) >= 0.6);
}

}  // namespace

std::size_t mark_paper_headings(std::vector<PdfLine>& lines, double body, bool numbered) {
  const Widths widths(lines);
  std::size_t marked = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PdfLine& l = lines[i];
    // Table rows ("4 CARD32 N_ALIASES") and code are no headings.
    if (l.role != LineRole::Text || l.heading > 0 || l.words.empty() || l.words.size() > 14 ||
        l.cells || l.code())
      continue;
    // A heading may break after a comma ("FLOATS: FIGURES, TABLES, VIDEOS," / "ETC.").
    const char end = l.text().back();
    if (end == ';' ||
        (end == ',' && !(i + 1 < lines.size() && wraps_onto(l, l, lines[i + 1], body))))
      continue;
    const int level = heading_level(lines, i, body, numbered, widths);
    if (level == 0) continue;
    l.heading = level;
    ++marked;
    while (i + 1 < lines.size() && wraps_onto(l, lines[i], lines[i + 1], body))
      lines[++i].heading = level;
  }
  return marked;
}

std::size_t mark_styled_headings(std::vector<PdfLine>& lines, double body) {
  // Candidates: short lines set apart by their type and by white above.
  using Style = std::tuple<std::string, long, bool>;
  std::map<Style, std::vector<std::size_t>> by_style;
  // Lines that go on with the candidate above them (a title broken over two
  // centred lines), and the line right under a candidate, which needs no
  // white above when it is set another way (a subsection's title).
  std::vector<char> goes_on(lines.size(), 0);
  std::optional<std::pair<std::size_t, Style>> under;
  const auto centred_under = [](const PdfLine& a, const PdfLine& b) {
    return std::fabs((a.left + a.right) - (b.left + b.right)) <= 4 &&
           std::fabs(a.left - b.left) > 2;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const PdfLine& l = lines[i];
    if (l.role != LineRole::Text || l.heading > 0 || l.words.empty() || l.words.size() > 10 ||
        l.font_size < body - 0.2 || ascii_letters(l.text()) < 4 || !distinct(l, body))
      continue;
    const char end = l.text().back();
    if (end == '.' || end == ',' || end == ';' || end == ':') continue;
    const Style style{main_face(l).first, std::lround(l.font_size * 2), capitals(l)};
    const PdfLine* prev = i > 0 ? &lines[i - 1] : nullptr;
    // Some faces give their lines boxes half as tall again as the type: the
    // white above is measured against the type's size.
    const bool white_above = prev == nullptr || !same_column(*prev, l) ||
                             l.top - prev->bottom > 0.5 * std::min(height(l), 0.8 * l.font_size) ||
                             prev->heading > 0 ||
                             (under && under->first == i && under->second != style);
    if (!white_above || in_styled_paragraph(lines, i)) continue;
    by_style[style].push_back(i);
    while (i + 1 < lines.size() && wraps_onto(l, lines[i], lines[i + 1], body) &&
           centred_under(lines[i], lines[i + 1]))
      goes_on[++i] = 1;
    under = {i + 1, style};
  }
  // A heading style is used twice at least, and for few lines.
  std::vector<std::pair<double, std::vector<std::size_t>>> styles;
  for (auto& [style, at] : by_style)
    if (at.size() >= 2 && at.size() * 10 < lines.size())
      styles.emplace_back(std::get<1>(style) / 2.0 + (std::get<2>(style) ? 0.1 : 0), at);
  std::sort(styles.begin(), styles.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::size_t marked = 0;
  for (std::size_t rank = 0; rank < styles.size(); ++rank)
    for (std::size_t i : styles[rank].second) {
      const int level = static_cast<int>(std::min<std::size_t>(rank + 1, 3));
      lines[i].heading = level;
      for (std::size_t k = i + 1; k < lines.size() && goes_on[k]; ++k) lines[k].heading = level;
      ++marked;
    }
  return marked;
}

namespace {

// A paragraph's own label: "a.", "b)", "(c)", "1.", "A.".
bool paragraph_label(std::string_view w) {
  if (w.size() == 3 && w.front() == '(' && w.back() == ')')
    return std::isalnum(static_cast<unsigned char>(w[1])) != 0;
  if (w.size() < 2 || (w.back() != '.' && w.back() != ')')) return false;
  const std::string_view body = w.substr(0, w.size() - 1);
  return (body.size() == 1 && std::isalpha(static_cast<unsigned char>(body[0]))) ||
         (body.size() <= 2 && std::all_of(body.begin(), body.end(), is_digit));
}

// Leading words of a run-in heading: bold words (six at most), or words set
// in italics after a label of the paragraph's own ("a. Syntax The …"), ten
// at most. 0 when the line opens with none.
std::size_t run_in_words(const PdfLine& l) {
  std::size_t k = 0;
  while (k < l.words.size() && l.words[k].bold) ++k;
  if (k > 0) return k <= 6 ? k : 0;
  if (!paragraph_label(l.words.front().text) || !italic_face(l.words.front().font)) return 0;
  // A name set in type within the title ("A few notes on \texttt{tag}s").
  for (std::size_t j = 0; j < l.words.size() && (italic_face(l.words[j].font) || l.words[j].mono);
       ++j)
    if (!l.words[j].mono) k = j + 1;
  return k >= 2 && k <= 10 ? k : 0;
}

}  // namespace

void mark_run_in_headings(std::vector<PdfLine>& lines, double body) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PdfLine& l = lines[i];
    if (l.role != LineRole::Text || l.heading > 0 || l.words.size() < 2) continue;
    const PdfLine* prev = i > 0 ? &lines[i - 1] : nullptr;
    const bool starts_paragraph = prev == nullptr || prev->heading > 0 ||
                                  prev->role != LineRole::Text || !same_column(*prev, l) ||
                                  (ends_sentence(*prev) && l.left > prev->left + 1) ||
                                  l.top - prev->bottom > 0.6 * height(l);
    if (!starts_paragraph) continue;
    // "Abstract—We …", "ABSTRACT. We …", in whatever size the front matter sets it.
    if (letters_key(l.words.front().text) == "abstract" && ascii_letters(l.text()) > 12 &&
        (l.page <= 2 || std::fabs(l.font_size - body) <= 0.6)) {
      l.run_in = 1;
      continue;
    }
    // After the reference list a paragraph led by a name in bold is an
    // author's biography ("Patrick Egan received his …"), set as small.
    const bool after_list = prev != nullptr && prev->role == LineRole::Reference;
    if (std::fabs(l.font_size - body) > 0.6 && !after_list) continue;
    const std::size_t k = run_in_words(l);
    if (k == 0 || k == l.words.size()) continue;
    const std::string& last = l.words[k - 1].text;
    // "ACKNOWLEDGMENTS Place any …": a heading every paper has needs no stop,
    // nor does one after a label.
    std::string lead;
    for (std::size_t j = 0; j < k; ++j) lead += l.words[j].text + " ";
    const std::string bare = bare_title(lead);
    const bool common =
        std::find(kCommonTitles.begin(), kCommonTitles.end(), bare) != kCommonTitles.end();
    const bool labelled = !l.words.front().bold;
    const bool name = std::all_of(l.words.begin(), l.words.begin() + static_cast<long>(k),
                                  [](const PdfBox& w) { return is_upper(w.text.front()); });
    // Nor does a title in title case, two words or more ("Third-level
    // Headings These should …"), where the text's first word comes after.
    const bool title_case =
        k >= 2 &&
        std::all_of(l.words.begin(), l.words.begin() + static_cast<long>(k), [](const PdfBox& w) {
          return is_upper(w.text.front()) ||
                 (ascii_letters(w.text) == w.text.size() && w.text.size() <= 3);
        });
    if (last.back() != '.' && last.back() != ':' && !common && !labelled && !(after_list && name) &&
        !title_case)
      continue;
    l.run_in = k;
  }
}

bool insert_abstract_heading(std::vector<PdfLine>& lines, double body) {
  bool block = false, multi = false;
  std::size_t at = lines.size();
  for (std::size_t i = 0; i < lines.size() && lines[i].page == 1; ++i) {
    multi = multi || lines[i].columns > 1;
    if (lines[i].role == LineRole::Title || lines[i].role == LineRole::Author) block = true;
    if (block && at == lines.size() && lines[i].role == LineRole::Text) at = i;
  }
  if (!block || at == lines.size()) return false;
  const PdfLine& l = lines[at];
  if (l.heading > 0 || l.run_in > 0 || l.words.empty() ||
      letters_key(l.words.front().text).starts_with("abstract"))
    return false;
  if (!(l.font_size < body - 0.3 || (l.columns == 1 && multi))) return false;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), synthetic_heading(l, "Abstract"));
  return true;
}

namespace {

// The last heading so named that a list follows: a label, or smaller type
// than the text (a section "References" of a style guide is no list).
// Without one, a list under a rule ("[1] …" followed by "[2] …" within a
// few lines, in the later part of the paper) gets a heading put in.
// lines.size() when there is no list.
std::size_t reference_heading(std::vector<PdfLine>& lines, double body) {
  std::size_t head = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].words.size() > 3 || lines[i].role != LineRole::Text ||
        !reference_title(bare_title(lines[i].text())))
      continue;
    std::size_t j = i + 1;
    while (j < lines.size() && (lines[j].role == LineRole::Drop || lines[j].words.empty())) ++j;
    if (j >= lines.size()) continue;
    const bool hanging = j + 1 < lines.size() && same_column(lines[j], lines[j + 1]) &&
                         lines[j].left < lines[j + 1].left - 3 && !distinct(lines[j], body);
    if (leading_number(lines[j]) == 1 || lines[j].font_size < body - 0.3 || hanging) head = i;
  }
  if (head != lines.size()) return head;
  for (std::size_t i = lines.size() * 2 / 5; i < lines.size(); ++i) {
    if (lines[i].role != LineRole::Text || lines[i].words.empty() ||
        lines[i].words.front().text != "[1]")
      continue;
    for (std::size_t j = i + 1; j < lines.size() && j <= i + 60; ++j)
      if (!lines[j].words.empty() && lines[j].words.front().text == "[2]") {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i),
                     synthetic_heading(lines[i], "References"));
        return i;
      }
  }
  return lines.size();
}

// The entries under the heading at `head`, up to the next heading. A list
// set smaller than the text may stand under it: some classes set the list
// at the foot of the columns while the text (an appendix, say) goes on
// above it in the next column. Text in body type, and headings, interrupt
// such a list; it goes on at its next entry in turn.
void mark_entries(std::vector<PdfLine>& lines, std::size_t head, double body) {
  double list_size = 0;
  for (std::size_t i = head + 1; i < lines.size() && list_size == 0; ++i)
    if ((lines[i].role == LineRole::Text || lines[i].role == LineRole::Footnote) &&
        lines[i].heading == 0 && !lines[i].words.empty())
      list_size = lines[i].font_size;
  const bool set_small = list_size > 0 && list_size < body - 0.3;
  const PdfLine* prev = nullptr;
  std::string list_face;
  std::size_t last_number = 0;
  bool interrupted = false;
  for (std::size_t i = head + 1; i < lines.size(); ++i) {
    PdfLine& l = lines[i];
    const bool readable = l.role == LineRole::Text || l.role == LineRole::Footnote;
    if (interrupted) {
      if (!readable || l.heading > 0 || std::fabs(l.font_size - list_size) > 0.3 ||
          last_number == 0 || leading_number(l) != last_number + 1)
        continue;
      interrupted = false;
      prev = nullptr;
    }
    if (l.heading > 0 || (set_small && readable && l.font_size > list_size + 0.3)) {
      if (!set_small) break;
      interrupted = true;
      continue;
    }
    if (!readable) continue;
    // Well below the list and in another face, the back matter after it
    // begins (the authors' biographies).
    if (prev != nullptr && same_column(*prev, l) && l.top - prev->bottom > 3 * height(*prev) &&
        main_face(l).first != list_face)
      break;
    if (prev == nullptr && list_face.empty()) list_face = main_face(l).first;
    l.role = LineRole::Reference;
    const std::size_t number = leading_number(l);
    // The next label in turn, or a label where the entries' first lines start.
    const bool numbered = number > 0 && (number == last_number + 1 || prev == nullptr ||
                                         !same_column(*prev, l) || l.left <= prev->left + 1);
    if (numbered) last_number = number;
    const bool hanging = prev != nullptr && same_column(*prev, l) && l.left < prev->left - 3;
    l.entry_start = prev == nullptr || numbered || hanging ||
                    (prev != nullptr && !same_column(*prev, l) && prev->left > l.left + 3);
    prev = &l;
  }
}

// The list read as one, before the appendix it stands under (or after the
// text that interrupts it), so that the text reads on across it.
void read_list_whole(std::vector<PdfLine>& lines, std::size_t head) {
  std::vector<PdfLine> list, rest;
  for (std::size_t i = head; i < lines.size(); ++i)
    (i == head || lines[i].role == LineRole::Reference ? list : rest).push_back(lines[i]);
  std::size_t last_ref = head;
  for (std::size_t i = head; i < lines.size(); ++i)
    if (lines[i].role == LineRole::Reference) last_ref = i;
  const std::size_t between = last_ref + 1 - head - list.size();
  if (between == 0) return;
  std::size_t at = head;
  for (std::size_t i = 0; i < head; ++i)
    if (lines[i].heading > 0 && letters_key(lines[i].text()).starts_with("appendix")) {
      at = i;
      break;
    }
  std::vector<PdfLine> out(
      std::make_move_iterator(lines.begin()),
      std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(at)));
  std::vector<PdfLine> moved;  // lines from `at` up to the list's head
  for (std::size_t i = at; i < head; ++i) moved.push_back(std::move(lines[i]));
  if (at == head) {
    // No appendix before it: the interrupting text first, then the list.
    for (std::size_t k = 0; k < between; ++k) out.push_back(std::move(rest[k]));
    for (auto& l : list) out.push_back(std::move(l));
  } else {
    for (auto& l : list) out.push_back(std::move(l));
    for (auto& l : moved) out.push_back(std::move(l));
    for (std::size_t k = 0; k < between; ++k) out.push_back(std::move(rest[k]));
  }
  for (std::size_t k = between; k < rest.size(); ++k) out.push_back(std::move(rest[k]));
  lines = std::move(out);
}

}  // namespace

void mark_references(std::vector<PdfLine>& lines) {
  const double body = body_font_size(lines);
  const std::size_t head = reference_heading(lines, body);
  if (head == lines.size()) return;
  lines[head].heading = 1;
  mark_entries(lines, head, body);
  read_list_whole(lines, head);
}

void mark_figures(std::vector<PdfLine>& lines, double body) {
  static const std::regex kCaption(
      R"(^(Figure|Fig\.|FIGURE|FIG\.|Table|TABLE|Algorithm|ALGORITHM|Listing|Scheme)$)");
  static const std::regex kNumber(R"(^([0-9]{1,3}|[IVX]{1,5}|[A-Z]\.?[0-9]{0,2})[.:]$)");
  const Widths widths(lines);
  int figure = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    PdfLine& l = lines[i];
    if (l.role != LineRole::Text || l.heading > 0 || l.words.size() < 2) continue;
    // "Table 3." or, for the part of a table set on the next page, "Table 3 – continued".
    static const std::regex kBare(R"(^([0-9]{1,3}|[IVX]{1,5})$)");
    const auto goes_on = [&] {
      if (l.words.size() < 3 || !std::regex_match(l.words[1].text, kBare)) return false;
      const std::string next = lower_ascii(l.words[2].text);
      return next == "\xE2\x80\x93" || next == "\xE2\x80\x94" || next.starts_with("continued") ||
             next.starts_with("(cont");
    };
    if (!std::regex_match(l.words[0].text, kCaption) || l.words[1].text.size() > 8 ||
        !(std::regex_match(l.words[1].text, kNumber) || goes_on()))
      continue;
    // Inside a paragraph "Fig. 2." may start a line; a caption starts its own.
    if (i > 0 && lines[i - 1].role == LineRole::Text && same_column(lines[i - 1], l) &&
        body_like(lines[i - 1], body, widths) && !ends_sentence(lines[i - 1]) &&
        l.top - lines[i - 1].bottom < 0.6 * height(l))
      continue;
    const int id = figure++;
    l.role = LineRole::Caption;
    l.figure = id;
    std::size_t end = i;
    while (end + 1 < lines.size()) {
      PdfLine& n = lines[end + 1];
      if (n.role != LineRole::Text || n.heading > 0 || !same_column(lines[end], n) ||
          std::fabs(n.font_size - l.font_size) > 0.3 ||
          n.top - lines[end].bottom > 0.6 * height(lines[end]))
        break;
      if (std::regex_match(n.words.front().text, kCaption)) break;
      n.role = LineRole::Caption;
      n.figure = id;
      ++end;
    }
    // The figure's or table's own lines next to the caption: no running text.
    // (A listing's or algorithm's lines are read by the rules for code.)
    const std::string label = lower_ascii(l.words[0].text);
    if (!label.starts_with("fig") && !label.starts_with("table")) continue;
    const auto part_of_float = [&](std::size_t j, std::size_t towards) {
      const PdfLine& c = lines[j];
      if (c.role != LineRole::Text || c.heading > 0 || !same_column(c, lines[towards]))
        return false;
      // Another float's caption right under this one's ("FIG. 2. …" over "TABLE II. …").
      if (c.words.size() >= 2 && std::regex_match(c.words[0].text, kCaption) &&
          std::regex_match(c.words[1].text, kNumber))
        return false;
      // (A row of cells spans its column too.)
      if (body_like(c, body, widths) && !c.cells) return false;
      // The short last line of a paragraph above.
      return !(ends_sentence(c) && j > 0 && same_column(lines[j - 1], c) &&
               body_like(lines[j - 1], body, widths));
    };
    for (std::size_t j = i; j-- > 0 && part_of_float(j, i);) {
      lines[j].role = LineRole::Float;
      lines[j].figure = id;
    }
    for (std::size_t j = end + 1; j < lines.size(); ++j) {
      if (lines[j].role == LineRole::Drop) continue;  // a note under a table's cells
      if (!part_of_float(j, end)) break;
      lines[j].role = LineRole::Float;
      lines[j].figure = id;
    }
  }
}

void mark_footnotes(std::vector<PdfLine>& lines, double body) {
  std::map<int, double> page_bottom;
  for (const auto& l : lines) page_bottom[l.page] = std::max(page_bottom[l.page], l.bottom);
  // Where the text block ends on most pages: a last page that ends early
  // has no foot higher up (the back matter under the reference list).
  std::vector<double> bottoms;
  for (const auto& [page, bottom] : page_bottom) bottoms.push_back(bottom);
  std::sort(bottoms.begin(), bottoms.end());
  const double foot = bottoms.empty() ? 0 : bottoms[bottoms.size() / 2];
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The last line of a column: walk up through its smaller type.
    const bool last = i + 1 == lines.size() || !same_column(lines[i], lines[i + 1]);
    if (!last) continue;
    std::size_t top = i + 1;
    while (top > 0) {
      const PdfLine& l = lines[top - 1];
      // By the type most of it is set in: a folio in large type at the end
      // of a note's row does not make the note large.
      // Through notes dropped already (a permission block under the notes).
      const bool note = l.role == LineRole::Text || l.role == LineRole::Drop;
      if (!same_column(l, lines[i]) || !note || l.heading > 0 || l.words.empty() ||
          main_face(l).second > std::lround((body - 0.8) * 2))
        break;
      --top;
    }
    if (top > i || i + 1 - top > 16) continue;
    // At the foot of the page: an abstract set small closes a band higher up.
    if (lines[i].bottom < std::max(page_bottom[lines[i].page], foot) - 3 * height(lines[i]))
      continue;
    // Nothing but small type in the column is no footnote: a list or a
    // caption set small.
    if (top == 0 || !same_column(lines[top - 1], lines[i])) continue;
    for (std::size_t k = top; k <= i; ++k)
      if (lines[k].role == LineRole::Text)
        lines[k].role = lines[k].page == 1 ? LineRole::Drop : LineRole::Footnote;
  }
}

std::string figure_announcement(const std::vector<PdfLine>& lines, int figure) {
  std::string caption;
  std::size_t rows = 0;
  for (const auto& l : lines) {
    if (l.figure != figure) continue;
    if (l.role == LineRole::Float) ++rows;
    if (l.role != LineRole::Caption) continue;
    append_line_text(caption, l);
  }
  const auto space = caption.find(' ');
  if (space == std::string::npos) return caption;
  const std::string label = lower_ascii(caption.substr(0, space));
  const bool table = label == "table";
  std::string rest = caption.substr(space + 1);
  const auto after = rest.find(' ');
  std::string number = rest.substr(0, after);
  rest = after == std::string::npos ? "" : rest.substr(after + 1);
  while (!number.empty() && (number.back() == '.' || number.back() == ':')) number.pop_back();
  // "Table 3 – continued …": the dash only joins the label to the rest.
  for (std::string_view dash : {"\xE2\x80\x93 ", "\xE2\x80\x94 "})
    if (rest.starts_with(dash)) rest.erase(0, dash.size());
  std::string name = table                      ? "Table"
                     : label.starts_with("fig") ? "Figure"
                                                : caption.substr(0, space);
  if (name.size() > 1 && std::all_of(name.begin() + 1, name.end(), is_upper))
    name = name.substr(0, 1) + lower_ascii(name.substr(1));
  std::string out = name + " " + number;
  if (table && rows > 0) out += ", " + std::to_string(rows) + (rows == 1 ? " row" : " rows");
  out += ".";
  if (!rest.empty()) out += " " + rest;
  return out;
}

void references_before_appendices(std::vector<Block>& blocks) {
  std::size_t refs = blocks.size();
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].level > 0 && reference_title(bare_title(blocks[i].text))) refs = i;
  if (refs == blocks.size()) return;
  std::size_t end = refs + 1;
  while (end < blocks.size() && (blocks[end].level == 0 || blocks[end].level > blocks[refs].level))
    ++end;
  const auto appendix = std::find_if(
      blocks.begin(), blocks.begin() + static_cast<long>(refs),
      [](const Block& b) { return b.level > 0 && letters_key(b.text).starts_with("appendix"); });
  if (appendix == blocks.begin() + static_cast<long>(refs)) return;
  std::rotate(appendix, blocks.begin() + static_cast<long>(refs),
              blocks.begin() + static_cast<long>(end));
}

}  // namespace sonvera::convert::detail
