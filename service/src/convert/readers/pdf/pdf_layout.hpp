// Page layout rules of the PDF reader: word boxes → lines in reading order,
// then what a listener should not hear (page furniture, contents pages) and
// how lines join. Pure functions over plain structs, so each rule can be
// tried on a few hand-made lines.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sonvera::convert::detail {

struct PdfBox {
  std::string text;
  double x = 0, y = 0, w = 0, h = 0;  // y grows downwards
  double font_size = 0;
  bool space_after = true;
  bool mono = false;      // set in a fixed-pitch font
  bool math = false;      // set in a face made for formulas
  bool bold = false;      // set in a bold face
  std::string font = {};  // the face's name, without the subset tag
};

// What a line is to a listener beyond running text (papers set much of it
// apart: the title block, figures and tables, footnotes, the references).
enum class LineRole {
  Text,
  Drop,       // not narrated: affiliations, e-mail, permission blocks
  Title,      // the paper's title
  Author,     // author names
  Caption,    // a figure's or table's caption
  Float,      // inside a figure or table: cells, axis labels
  Footnote,   // read after the paragraph it stands beside
  Reference,  // an entry of the reference list
};

struct PdfLine {
  std::vector<PdfBox> words;
  int page = 1;
  double top = 0, bottom = 0, left = 0, right = 0;
  double font_size = 0;
  bool cells = false;  // holds gaps wider than a few spaces: a table row
  int heading = 0;     // outline depth or font rank when the line is (part of) a heading
  int entry = -1;      // which outline entry the heading line belongs to
  int band = 0;        // the page's horizontal band, top to bottom
  int column = 0;      // column within the band, left to right
  int columns = 1;     // columns of that band
  LineRole role = LineRole::Text;
  int figure = -1;           // which figure or table a Caption or Float line belongs to
  bool entry_start = false;  // a reference entry begins here
  std::size_t run_in = 0;    // leading words that are a run-in heading

  std::string text() const;
  bool code() const;  // nearly all of its letters are set in a fixed-pitch font
  // Set mostly in formula faces: half its letters and digits or more, or
  // nothing but formula glyphs (the large brackets around a derivation).
  bool formula() const;
};

// Letters and digits only, lower case, for comparing titles and lines:
// punctuation, typographic quotes and spaces dropped.
std::string letters_key(std::string_view s);

// Ligature glyphs as their letters ("ï¬rst" → "first"): a face that maps
// them to the one ligature character leaves words the speech engine cannot
// say, and a search for "first" would not find them.
std::string expand_ligatures(std::string_view text);

// True for font names of fixed-pitch faces ("Courier", "LMMono10", "CMTT10").
bool is_mono_font(std::string_view font_name);

// True for faces that set formulas ("CMMI10", "CMSY7", "CMEX10", "STIXMath").
bool is_math_font(std::string_view font_name);

// Boxes of one page in the order the PDF gives them → lines in reading order.
// Boxes closer than a space are one word; boxes sharing a baseline are one
// line, left to right, so table rows and numbered code lines stay whole.
// Small raised digits right after a box are its exponent or footnote mark.
// Lines come band by band, each band's columns left to right.
std::vector<PdfLine> build_lines(std::vector<PdfBox> boxes, int page);

// Lines of code starting at `from`: lines set in a fixed-pitch face, and
// numbered listings (lines opening with 1, 2, 3, …). 0 when `from` is prose.
std::size_t code_run(const std::vector<PdfLine>& lines, std::size_t from);

// "2" → "²", "-1" → "⁻¹": the exponent as superscript characters, so that
// "y²" stays one word on screen and is said "y squared"; empty when a
// character has no superscript form.
std::string superscript(std::string_view exponent);

// Lines of a displayed formula starting at `from`: formula lines, one of
// them at least with an operator ("=", "<", "+", "−"…) and with more than a
// few letters and digits in all, since "k = 0" is heard as well as read.
// 0 when `from` starts no such run.
std::size_t formula_run(const std::vector<PdfLine>& lines, std::size_t from);

// What a listener hears instead of a formula run: flattened out of its
// layout ("y 2 = x 3") it would say something else than it means. Equation
// numbers set beside it ("(4)") are kept, since the text refers to them:
// "Formula.", "Formula 4.", "Formulas 4 and 5.".
std::string formula_announcement(const std::vector<PdfLine>& lines, std::size_t from,
                                 std::size_t count);

// Numbers (arabic and roman) folded so that "Page 4 of 12" and "Page 5 of 12"
// compare equal; letters and digits only otherwise.
std::string furniture_key(std::string_view line_text);

// Drops running headers and footers and page numbers: lines at the top or
// bottom edge of a page that repeat on at least three pages, or that are
// only a page number. `pages` holds each page's lines in reading order.
// Returns how many lines were dropped.
std::size_t drop_furniture(std::vector<std::vector<PdfLine>>& pages);

// Without a title in the metadata or a paper's title block: of the first
// page's opening lines, the one in the largest type (with up to two lines
// right below it in that type), when that type stands well apart from the
// text's; empty otherwise.
std::string first_page_title(const std::vector<PdfLine>& lines);

// A contents page (or list of figures): most lines end in a page number or
// run into dot leaders, under a "Contents" heading or right after such a page.
bool is_contents_page(const std::vector<PdfLine>& lines, bool follows_contents);

// A contents list inside the text (a page's few lines, a column's): three
// lines or more in a row, or any under a "Contents" title, each naming a
// heading further on, with or without a page number. Marks them (and the
// title) dropped, and no headings; returns how many entries it found.
std::size_t drop_contents_lists(std::vector<PdfLine>& lines);

// Letters and digits of a heading without its label ("Chapter 3.",
// "Appendix A", "2.1", "IV."): compares outline entries with page text.
std::string bare_title(std::string_view title);
bool same_title(std::string_view outline_entry, std::string_view page_text);

// Nothing but a label: "Appendix A", "APPENDIX", "§3", "IV.".
bool only_label(std::string_view title);

// Marks the lines that carry outline titles (entry title, depth), setting
// `heading` and `entry`. Returns how many entries were found.
std::size_t mark_outline(std::vector<PdfLine>& lines,
                         const std::vector<std::pair<std::string, int>>& outline);

// How the last word of a line meets the first word of the next.
enum class LineJoin { Space, Glue, DropHyphen };
LineJoin line_join(std::string_view last_word, std::string_view next_word);

// A URL broken at the end of `line` goes on in `next`, whatever face that
// line is set in: a typewriter URL tail alone on its line is no listing.
bool url_goes_on(const PdfLine& line, const PdfLine& next);

// Compounds the document prints with their hyphen inside a line
// ("real-time"), lower case, without surrounding marks.
std::set<std::string> inline_compounds(const std::vector<PdfLine>& lines);

// As above, but a word broken at the hyphen of such a compound keeps it
// ("real-" / "time" → "real-time"); other hyphens at a line end are the
// typesetter's and go ("narra-" / "tion" → "narration").
LineJoin line_join(std::string_view last_word, std::string_view next_word,
                   const std::set<std::string>& compounds);

}  // namespace sonvera::convert::detail
