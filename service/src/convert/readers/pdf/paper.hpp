// What papers set apart from their running text, found from the type and the
// page: the title block (title, authors, and the affiliations, addresses and
// notes that are not read), headings set as numbered, bold or capital lines
// with or without an outline, run-in headings, figures and tables with their
// captions, footnotes, and the reference list with its entries. Pure
// functions over the lines of all pages in reading order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/readers/pdf/pdf_layout.hpp"
#include "convert/reading/chapters.hpp"

namespace sonvera::convert::detail {

// Appends a line's words to `text`, joining a word broken at the line end
// before as the running text does.
void append_line_text(std::string& text, const PdfLine& line);

// Bold faces by their names: "CMBX10", "TeXGyreTermes-Bold", "NimbusRomNo9L-Medi",
// "LinLibertineTB".
bool is_bold_font(std::string_view font_name);

// The size most characters are set in.
double body_font_size(const std::vector<PdfLine>& lines);

// A paper rather than a manual: an abstract on its first two pages, the
// marks of a paper's first page ("Keywords", "Index Terms", "ACM Reference
// Format"), a reference list in forty pages or fewer, or two columns on half
// its pages or more with a reference list.
bool looks_like_paper(const std::vector<PdfLine>& lines, int pages);

// Text printed over other text (an invisible anchor a template leaves
// under the title): the line with fewer letters is dropped.
void drop_overprinted(std::vector<PdfLine>& lines);

// The first page's lines above the running text: the title (the largest
// type with words in it), then the author names (the face of the first line
// after the title), read; everything else in the block (running heads,
// affiliations, e-mail, dates, notes) dropped. Returns the title, empty
// when the page has no such block.
std::string mark_title_block(std::vector<PdfLine>& lines, double body_size);

// Notes the classes print beside the text that a listener does not need:
// the "ACM Reference Format" block, "Received … accepted …" lines.
void mark_front_notes(std::vector<PdfLine>& lines);

// Headings set apart by their type (bold, capitals, larger) that carry a
// section number ("2.1 Method", "IV. RESULTS", "A. Setup") or are the ones
// every paper has ("Abstract", "Acknowledgments", "References",
// "Appendix B …"). Numbered ones only when `numbered`, for a PDF whose
// outline gave none. Returns how many lines it marked.
std::size_t mark_paper_headings(std::vector<PdfLine>& lines, double body_size, bool numbered);

// Headings without numbers, for a PDF whose outline gave few: short lines
// set apart by their type and the white above them, in a style the paper
// uses for two such lines or more; larger styles rank higher.
std::size_t mark_styled_headings(std::vector<PdfLine>& lines, double body_size);

// Leading bold words ending in a full stop or colon, at the start of a
// paragraph set in a regular face: "Some examples. A paginated …".
void mark_run_in_headings(std::vector<PdfLine>& lines, double body_size);

// Where the running text of the first page starts right after the title
// block without a heading, set smaller or across both columns, it is the
// abstract: a heading is put before it. Returns whether one was.
bool insert_abstract_heading(std::vector<PdfLine>& lines, double body_size);

// The reference list: its heading (one is put in when the class prints the
// list under a rule alone), its entries, up to the next heading.
void mark_references(std::vector<PdfLine>& lines);

// Captions ("Figure 3:", "FIG. 2.", "TABLE I."), and the lines of the figure
// or table next to them in their column that are no running text.
void mark_figures(std::vector<PdfLine>& lines, double body_size);

// Smaller type at the foot of a column, below its running text. Notes on
// the front matter (permission and copyright blocks, notes on the authors,
// dates) are dropped; others are read after their paragraph.
void mark_footnotes(std::vector<PdfLine>& lines, double body_size);

// A reference list printed after the appendices is read before them, so
// that the body ends, the references follow, and the appendices come last.
void references_before_appendices(std::vector<Block>& blocks);

// What a listener hears for a figure or table: "Figure 3." then the caption;
// a table also by its size ("Table 2, 4 rows.") since its cells read as
// running text say nothing.
std::string figure_announcement(const std::vector<PdfLine>& lines, int figure);

}  // namespace sonvera::convert::detail
