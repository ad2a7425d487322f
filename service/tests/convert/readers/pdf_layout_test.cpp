/*
 * Checks how word boxes from a PDF page become lines of text, and how those lines are then told
 * apart as headings, contents entries, page furniture, formulas, code or broken URLs. The first
 * tests feed raw boxes to build_lines; later ones skip that step and make PdfLine values with the
 * helpers line and faced, so they exercise the later steps alone. Some functions only answer a
 * question, while drop_furniture removes lines, drop_contents_lists changes their role and
 * mark_outline writes heading and entry. drop_contents_lists works from headings that are already
 * set, so the outline has to be marked before it. The tests share helpers but no state.
 */
#include "convert/readers/pdf/pdf_layout.hpp"

#include <gtest/gtest.h>

#include <set>

namespace sonvera::convert::detail {
namespace {

// The sixth value, the type size, stays 10 even when h is given. A box made here with h 6 is
// therefore low but not set in small type; cases that need smaller type or the ninth flag build
// PdfBox directly. Heights grow down the page, so a smaller y means a raised box.
PdfBox box(std::string text, double x, double y, double w, bool space = true, bool mono = false,
           double h = 10) {
  return PdfBox{std::move(text), x, y, w, h, 10, space, mono};
}

std::vector<std::string> texts(const std::vector<PdfLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text());
  return out;
}

// The name becomes part of the test's name through the generator at the end of the instantiation,
// so it must be unique and made of letters, digits and underscores.
struct LinesCase {
  const char* name;
  std::vector<PdfBox> boxes;  // in the order the page gives them
  // One string per expected line, with non-ASCII results as UTF-8 bytes. A "2" of size 7 at y 8,
  // half a unit after a "y" at y 10, turns into a superscript two (C2 B2) attached to it. A raised
  // "2" whose type size is 10 stays a word of its own.
  std::vector<std::string> want;
};

class BuildLines : public ::testing::TestWithParam<LinesCase> {};

// Comparing the whole list checks the text, the splitting into lines and their order at once.
TEST_P(BuildLines, ReadsBoxesInReadingOrder) {
  EXPECT_EQ(texts(build_lines(GetParam().boxes, 1)), GetParam().want);
}

// Left boxes span x 50 to 250 and right boxes start at 320, with the same six heights in both
// columns. Grouping by height alone would give "left0 right0"; the expected result reads the left
// column to its end first.
std::vector<PdfBox> two_column_page() {
  std::vector<PdfBox> out;
  for (int i = 0; i < 6; ++i)
    out.push_back(box("left" + std::to_string(i), 50, 100 + 20.0 * i, 200));
  for (int i = 0; i < 6; ++i)
    out.push_back(box("right" + std::to_string(i), 320, 100 + 20.0 * i, 200));
  return out;
}

// The gap between boxes matters more than the box count. In the letter-spaced listing "i" ends at
// 12.4 and "n" starts at 13.6, a gap of 1.2 that joins them, while the 7.2 between "t" and "b"
// starts a new word. In prose a gap of 3 already separates "A" from "cat", and "U S A" has the
// same gap. The table and the two-column page both arrive column by column, yet the two-row table
// must read across and the six-row page must read down.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildLines,
    ::testing::Values(
        LinesCase{"fixed_pitch_letters_form_words",
                  {box("r", 10, 10, 5, false, true), box("e", 16, 10, 5, false, true),
                   box("t", 22, 10, 5, false, true), box("x", 40, 10, 5, false, true)},
                  {"ret x"}},
        LinesCase{"letter_spaced_listing_forms_words",
                  {box("i", 10, 10, 2.4), box("n", 13.6, 10, 4.7), box("t", 19.5, 10, 3.3),
                   box("b", 30, 10, 4.7), box("y", 35.9, 10, 4.5), box("e", 41.6, 10, 4)},
                  {"int bye"}},
        LinesCase{"prose_words_stay_apart",
                  {box("A", 10, 10, 7), box("cat", 20, 10, 15), box("sat.", 38, 10, 18)},
                  {"A cat sat."}},
        LinesCase{
            "logo_of_kerned_raised_capitals_is_one_word",
            {box("L", 10, 10, 6), PdfBox{"A", 14.5, 8, 5, 7, 7, true, false},
             box("TEX", 18.6, 11, 18), box("and", 40, 10, 15), box("P", 60, 10, 6, true, false, 10),
             PdfBox{"T", 66.3, 9, 5, 10, 10, true, false, true}, box("P", 71.8, 10, 6),
             box("TEX,", 78.3, 10.5, 20), box("too.", 102, 10, 16)},
            {"LATEX and PTPTEX, too."}},
        LinesCase{"spaced_capitals_stay_apart",
                  {box("U", 10, 10, 6), box("S", 19, 10, 6), box("A", 28, 10, 6)},
                  {"U S A"}},
        LinesCase{"table_given_column_by_column_reads_by_row",
                  {box("Name", 10, 10, 30), box("a.out", 10, 30, 30), box("Size", 200, 10, 30),
                   box("12", 200, 30, 15)},
                  {"Name Size", "a.out 12"}},
        LinesCase{"line_numbers_given_first_join_their_lines",
                  {box("1", 5, 10, 5), box("2", 5, 22, 5), box("int", 30, 10, 15),
                   box("x;", 50, 10, 10), box("return", 30, 22, 30), box("x;", 65, 22, 10)},
                  {"1 int x;", "2 return x;"}},
        LinesCase{"superscript_rides_with_its_line",
                  {box("Energy", 10, 10, 35), box("2", 46, 7, 4, true, false, 6),
                   box("rises.", 52, 10, 30)},
                  {"Energy 2 rises."}},
        LinesCase{"raised_small_digits_are_exponents",
                  {box("y", 10, 10, 5), PdfBox{"2", 15.5, 8, 4, 6, 7, true, false},
                   box("=", 25, 10, 6), box("x", 35, 10, 5),
                   PdfBox{"-1", 40.5, 8, 6, 6, 7, true, false}, box("holds.", 55, 10, 30),
                   box("Note", 90, 10, 20, false), PdfBox{"3", 110.5, 8, 4, 6, 7, true, false}},
                  {"y\xC2\xB2 = x\xE2\x81\xBB\xC2\xB9 holds. Note\xC2\xB3"}},
        LinesCase{"raised_digit_of_a_symbol_face_is_a_prime",
                  {box("v", 10, 10, 5), PdfBox{"0", 15.5, 8, 3, 6, 7, true, false, true}},
                  {"v\xE2\x80\xB2"}},
        LinesCase{"same_size_raised_digit_stays_apart",
                  {box("Page", 10, 10, 20), PdfBox{"2", 31, 8, 4, 10, 10, true, false}},
                  {"Page 2"}},
        LinesCase{"two_columns_keep_their_order",
                  two_column_page(),
                  {"left0", "left1", "left2", "left3", "left4", "left5", "right0", "right1",
                   "right2", "right3", "right4", "right5"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildLines, MarksTableRowsAndCode) {
  // "Name" ends at 40 and "Size" starts at 200, and that wide gap makes the first row one of
  // cells. In the second row "int" ends at 25 and "x;" starts at 30, so it is ordinary spacing,
  // and its fixed-pitch boxes make it code.
  const auto rows =
      build_lines({box("Name", 10, 10, 30), box("Size", 200, 10, 30),
                   box("int", 10, 30, 15, true, true), box("x;", 30, 30, 10, true, true)},
                  1);
  // Stops the test here if the row count is wrong, because the checks below index both rows.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].cells);
  EXPECT_FALSE(rows[0].code());
  EXPECT_FALSE(rows[1].cells);
  EXPECT_TRUE(rows[1].code());
}

struct KeyCase {
  const char* line;
  const char* want;
};

// The key lets lines that differ only in their numbers compare equal from page to page: "Page 4 of
// 12" and "Page 5 of 12" both give "page # of #". Case is folded, and the full stop after a
// chapter number disappears with the number.
TEST(FurnitureKey, FoldsPageNumbersOnly) {
  const KeyCase cases[] = {
      {"Page 4 of 12", "page # of #"},
      {"xii", "#"},
      {"Chapter 2. Using Valgrind 13", "chapter # using valgrind #"},
      {"vii Preface", "# preface"},
      {"What we did", "what we did"},  // a word of roman letters is no numeral
      {"Appendix D", "appendix d"},    // nor is a capital letter
  };
  for (const auto& c : cases) EXPECT_EQ(furniture_key(c.line), c.want) << c.line;
}

// Builds a line one box per word, each 20 wide and 25 after the last whatever its length, so words
// sit 5 apart. Only page, words, top and bottom are set; the line's own font_size, heading, entry
// and role keep their defaults, and a test that depends on one of them must set it. Text must use
// single spaces, since a double space would add an empty word.
PdfLine line(std::string text, double top, int page = 1) {
  PdfLine l;
  l.page = page;
  double x = 50;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find(' ', start);
    // The last word has no space after it, so it runs to the end of the text; start then moves
    // past the end and the loop stops.
    if (end == std::string::npos) end = text.size();
    l.words.push_back(box(text.substr(start, end - start), x, top, 20));
    x += 25;
    start = end + 1;
  }
  l.top = top;
  l.bottom = top + 10;
  return l;
}

TEST(DropFurniture, RunningHeadsAndPageNumbersGoBodyStays) {
  std::vector<std::vector<PdfLine>> pages;
  // Roman and arabic numbers are mixed as in a book whose front matter is numbered separately.
  // They count as one repeating line only because furniture_key folds both kinds to "#".
  const char* numbers[] = {"iii", "iv", "1", "2"};
  for (int p = 0; p < 4; ++p) {
    // The body lines differ only in their digit and share the height 100, so their folded keys are
    // equal too, yet they must survive. A matching key and height is thus not enough to drop a
    // line.
    pages.push_back({line("Chapter 2. Using the core", 20, p + 1),
                     line("Body text of page " + std::to_string(p + 1), 100, p + 1),
                     // Repeats on every page, but never at the same height: text.
                     line("Possible return values:", 300 + 40.0 * p, p + 1),
                     // The same place and text on every page, amid the text:
                     // a sidebar of the sections.
                     line("Installation Usage Floats", 420, p + 1), line(numbers[p], 780, p + 1)});
  }
  // A heading at the top of two pages only is not a running head.
  pages[0].insert(pages[0].begin() + 1, line("Synopsis", 40, 1));
  // Inserted after the running head so that the heights still ascend: 20, 40, 100.
  pages[1].insert(pages[1].begin() + 1, line("Synopsis", 40, 2));

  // Three lines go from each of the four pages: the running head, the sidebar of sections and the
  // page number. That leaves three lines on the first two pages, which have the extra heading, and
  // two on the others after the body text and the return values line are counted.
  EXPECT_EQ(drop_furniture(pages), 12u);
  for (int p = 0; p < 4; ++p) {
    std::vector<std::string> want;
    if (p < 2) want.push_back("Synopsis");
    want.push_back("Body text of page " + std::to_string(p + 1));
    want.push_back("Possible return values:");
    EXPECT_EQ(texts(pages[static_cast<std::size_t>(p)]), want) << "page " << p + 1;
  }
}

// The title stands at the same height on both pages, but two pages are too few to prove a running
// head, so nothing is removed.
TEST(DropFurniture, ShortDocumentsKeepRepeatedLines) {
  std::vector<std::vector<PdfLine>> pages = {{line("A Title", 20), line("Text one", 100)},
                                             {line("A Title", 20, 2), line("Text two", 100, 2)}};
  EXPECT_EQ(drop_furniture(pages), 0u);
}

TEST(FirstPageTitle, TheLargestTypeOfPageOneWhenItStandsApart) {
  // Sets the size on the words and on the line, because line() gives its words size 10 and leaves
  // the line's own size untouched.
  const auto sized = [](std::string text, double top, double size, int page = 1) {
    PdfLine l = line(std::move(text), top, page);
    for (auto& w : l.words) w.font_size = size;
    l.font_size = size;
    return l;
  };
  struct Case {
    const char* name;
    std::vector<PdfLine> lines;
    std::string want;
  };
  // In the first case the two lines of size 17 are joined with a space, the size 10 version line
  // is left out, and the size 20 heading is ignored because it is on page 2. The others must give
  // an empty string: a bare number at size 24, a size 17 heading at height 300 below five lines of
  // text, and a heading of 11 over text of 10.
  const std::vector<Case> cases = {
      {"a title over two lines",
       {sized("Instructions for Using the", 40, 17), sized("Proceedings Class", 60, 17),
        sized("Version 2.2, 2022", 80, 10), line("The text of the guide begins here.", 120),
        sized("A Larger Heading Later", 40, 20, 2), line("More text on page two.", 80, 2)},
       "Instructions for Using the Proceedings Class"},
      {"a page number in large type is no title",
       {sized("7", 20, 24), line("The text of the guide begins here.", 120)},
       ""},
      {"a section's heading lower on a page that starts inside a manual",
       {line("the end of a paragraph from the page before.", 40),
        line("And the text goes on here.", 52), line("More text.", 64), line("More text.", 76),
        line("More text.", 88), sized("Unified System", 300, 17),
        line("The text of the section.", 330), line("The page ends here.", 700)},
       ""},
      {"nothing much larger than the text",
       {sized("Section One", 40, 11), line("The text of the guide begins here.", 120),
        line("And goes on here.", 132)},
       ""},
  };
  for (const auto& c : cases) EXPECT_EQ(first_page_title(c.lines), c.want) << c.name;
}

struct ContentsCase {
  const char* name;
  std::vector<std::string> lines;
  // Passed as the second argument, it says that the page comes after a contents page. This lets a
  // page of entries count without a heading of its own, but it does not make prose count.
  bool follows;
  bool want;
};

// Neither a heading nor the follows flag decides alone: "Contents" over prose is refused, and so
// is prose with follows set. Index lines also end in numbers and must still be refused.
TEST(ContentsPage, Detection) {
  const ContentsCase cases[] = {
      {"headed with leaders",
       {"Table of Contents", "1. Introduction ........ 1", "1.1. Why ........ 2",
        "2. Using the core ........ 5", "A. Licences ........ 90"},
       false,
       true},
      {"continued without heading",
       {"3.2. Options 14", "3.3. Limits 15", "4. Memcheck 17", "4.1. Overview 17"},
       true,
       true},
      {"roman page numbers", {"Contents", "Preface vii", "Thanks ix", "1 Start 1"}, false, true},
      {"short contents page",
       {"Valgrind FAQ", "Table of Contents", "Frequently Asked Questions ........ 1"},
       false,
       true},
      {"a contents heading over prose",
       {"Contents", "The box holds 3 parts.", "Keep them dry."},
       false,
       false},
      {"index page is not contents",
       {"abort, 12", "alloc, 14", "argv, 3", "assert, 15", "atexit, 20"},
       false,
       false},
      {"prose after contents is not contents",
       {"This chapter explains the core.", "It has three parts and many options,",
        "which we describe in turn below."},
       true,
       false},
  };
  for (const auto& c : cases) {
    std::vector<PdfLine> lines;
    double top = 10;
    // The height is raised before use, so the first line sits at 25 and the rest follow 15 apart.
    for (const auto& t : c.lines) lines.push_back(line(t, top += 15));
    EXPECT_EQ(is_contents_page(lines, c.follows), c.want) << c.name;
  }
}

TEST(ContentsList, EntriesNamingLaterHeadingsAreDropped) {
  // Keeps the whole text in a single box, unlike line(), and sets the heading level that the
  // search for later headings depends on.
  const auto at = [](std::string text, double top, int heading = 0) {
    PdfLine l;
    l.words.push_back(box(std::move(text), 72, top, 100));
    l.top = top;
    l.bottom = top + 10;
    l.heading = heading;
    return l;
  };
  // "1 Introduction 1" matches the heading "1 Introduction" at 200 once its page number is set
  // aside, and "2 Installation 1" matches the one at 300. The abstract line names no heading and
  // ends the list.
  std::vector<PdfLine> lines = {at("Contents", 40),           at("1 Introduction 1", 52),
                                at("2 Installation 1", 64),   at("Abstract text here", 76),
                                at("1 Introduction", 200, 1), at("Text of it.", 212),
                                at("2 Installation", 300, 1), at("Text of it.", 312)};
  // The count covers the entries only. The "Contents" title is marked Drop as well, so three roles
  // change for a result of 2, and the lines themselves stay in the vector.
  EXPECT_EQ(drop_contents_lists(lines), 2u);
  std::vector<LineRole> roles;
  for (const auto& l : lines) roles.push_back(l.role);
  EXPECT_EQ(roles, (std::vector<LineRole>{LineRole::Drop, LineRole::Drop, LineRole::Drop,
                                          LineRole::Text, LineRole::Text, LineRole::Text,
                                          LineRole::Text, LineRole::Text}));
  // Without a title, two entries are a coincidence; three are a list.
  std::vector<PdfLine> two = {at("1 Introduction", 52), at("2 Installation", 64),
                              at("1 Introduction", 200, 1), at("2 Installation", 300, 1)};
  EXPECT_EQ(drop_contents_lists(two), 0u);
}

TEST(SameTitle, ToleratesLabelsCaseAndSpacing) {
  struct Case {
    const char* entry;
    const char* text;
    bool want;
  };
  const Case cases[] = {
      {"A Options", "Appendix A Options", true},
      {"Appendix A Options", "A. Options", true},
      {"Chapter 3. Memcheck", "3 MEMCHECK", true},
      {"2.1 Methods", "Methods", true},
      {"IV. Results", "Results", true},
      {"Getting  started", "Getting started", true},
      {"Nettle's RSA support", "7.7.1.1 Nettle\xE2\x80\x99s RSA support", true},
      {"Options", "Other options", false},
      {"Appendix A", "Appendix B", false},
      {"Part II", "Part III", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(same_title(c.entry, c.text), c.want) << c.entry << " / " << c.text;
}

TEST(MarkOutline, AStrayMatchDoesNotSwallowLaterChapters) {
  // The first entry's title only turns up near the end (its page was left
  // out); taking it would skip every chapter before it.
  std::vector<PdfLine> lines = {line("1 Introduction", 10),
                                line("Text.", 30),
                                line("2 Methods", 50),
                                line("Text.", 70),
                                line("Table of Contents", 90),
                                line("Appendix A Options", 110),
                                line("Text.", 130)};
  // Each pair is a title and its level. Matches must keep the outline's order, so taking "Table of
  // Contents" at index 4 would leave only the appendix after it, two matches in all. Skipping that
  // entry gives three.
  const std::vector<std::pair<std::string, int>> outline = {
      {"Table of Contents", 1}, {"Introduction", 1}, {"Methods", 1}, {"A Options", 2}};
  EXPECT_EQ(mark_outline(lines, outline), 3u);
  std::vector<int> headings;
  for (const auto& l : lines) headings.push_back(l.heading);
  EXPECT_EQ(headings, (std::vector<int>{1, 0, 1, 0, 0, 2, 0}));
  // entry is the zero-based position in the outline, counting entries that found no line: "A
  // Options" is 3 although it is the third match.
  EXPECT_EQ(lines[5].entry, 3);
}

TEST(MarkOutline, HeadingWrappedOverTwoLines) {
  std::vector<PdfLine> lines = {line("Text.", 10), line("3 Using and understanding", 30),
                                line("the core", 45), line("Text.", 70)};
  // The result counts outline entries, not lines: both halves of the wrapped heading get entry 0
  // and count once. A line that belongs to no entry keeps -1.
  EXPECT_EQ(mark_outline(lines, {{"3. Using and understanding the core", 1}}), 1u);
  EXPECT_EQ(lines[1].entry, 0);
  EXPECT_EQ(lines[2].entry, 0);
  EXPECT_EQ(lines[3].entry, -1);
}

TEST(CodeRun, FixedPitchLinesAndNumberedListings) {
  const auto mono = [](std::string t, double top) {
    PdfLine l = line(std::move(t), top);
    for (auto& w : l.words) w.mono = true;
    return l;
  };
  // The first listing is code because of its typeface. The second is set like the prose, so only
  // its line numbers can show that it is a listing.
  const std::vector<PdfLine> lines = {line("Prose here.", 10),     mono("int main() {", 20),
                                      mono("return 0;", 30),       mono("}", 40),
                                      line("More prose.", 50),     line("1 Crc Interleaved (", 60),
                                      line("2 Word data ) {", 70), line("3 }", 80),
                                      line("4 To be read.", 90)};
  // code_run gives the number of code lines starting at the index, or 0 if that line starts none.
  EXPECT_EQ(code_run(lines, 0), 0u);
  EXPECT_EQ(code_run(lines, 1), 3u);
  EXPECT_EQ(code_run(lines, 4), 0u);
  EXPECT_EQ(code_run(lines, 5), 4u);  // numbering 1–4 runs on
  // The numbers 1, 3, 5 skip, so this is an ordinary list and not a numbered listing.
  const std::vector<PdfLine> list = {line("1 apple", 10), line("3 pears", 20), line("5 figs", 30)};
  EXPECT_EQ(code_run(list, 0), 0u);
}

// A line from "word:face" pieces: "x:m" is set in a formula face, "int:t" in
// a typewriter face, anything else upright.
PdfLine faced(const std::string& pieces, double top = 10) {
  PdfLine l = line(pieces, top);
  for (auto& w : l.words) {
    // The last colon is used so that colons inside the word survive. A piece with no colon, or
    // with its only colon in front, stays as it is.
    const auto colon = w.text.rfind(':');
    if (colon == std::string::npos || colon == 0) continue;
    const std::string face = w.text.substr(colon + 1);
    // The tag must be copied out before this cut. Any text after the last colon is removed, even a
    // tag that is neither "m" nor "t", so a plain word in a test line must not contain a colon.
    w.text.resize(colon);
    w.math = face == "m";
    w.mono = face == "t";
  }
  return l;
}

TEST(Superscript, DigitsAndLeadingMinusOnly) {
  struct Case {
    const char* exponent;
    const char* want;
  };
  // An empty result means the text cannot be written as a superscript, and a single letter in it
  // or a misplaced minus is enough for that. A hyphen and a real minus sign give the same raised
  // minus. The split literal is needed because a hex escape takes in the hex digits that follow,
  // so the "2" would become part of the last byte.
  const Case cases[] = {{"2", "\xC2\xB2"},
                        {"10", "\xC2\xB9\xE2\x81\xB0"},
                        {"-1", "\xE2\x81\xBB\xC2\xB9"},
                        {"\xE2\x88\x92"
                         "2",
                         "\xE2\x81\xBB\xC2\xB2"},
                        {"n", ""},
                        {"1-", ""},
                        {"-", ""},
                        {"12345", ""},
                        {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(superscript(c.exponent), c.want) << c.exponent;
}

TEST(Ligatures, BecomeTheirLetters) {
  struct Case {
    const char* text;
    const char* want;
  };
  // Literals are split where the next letter is a hex digit, such as the "e" of "erent", which the
  // escape would otherwise swallow. The last case is a character cut off after two of its three
  // bytes; it must come back unchanged.
  const Case cases[] = {{"\xEF\xAC\x81rst", "first"},
                        {"a\xEF\xAC\x83liations, di\xEF\xAC\x80"
                         "erent",
                         "affiliations, different"},
                        {"\xEF\xAC\x82ow \xEF\xAC\x84"
                         "e \xEF\xAC\x86",
                         "flow ffle st"},
                        // Neighbours in the same block that are no ligatures stay.
                        {"\xEF\xAC\x87 \xEF\xAB\xBF", "\xEF\xAC\x87 \xEF\xAB\xBF"},
                        {"plain", "plain"},
                        {"\xEF\xAC", "\xEF\xAC"}};
  for (const auto& c : cases) EXPECT_EQ(expand_ligatures(c.text), c.want) << c.text;
}

TEST(FormulaLine, TellsFormulasFromProseAndMarkup) {
  struct Case {
    const char* line;
    bool want;
  };
  // Neither a formula face nor an operator is enough alone: "x + y = z" has no formula face, and
  // the "Computes" line has both but reads as a sentence. Upright words such as "CRC" and "mod" do
  // not stop a line from being a formula.
  const Case cases[] = {
      {"y:m =:m x:m 3:m", true},
      {"CRC u:m (M,:m v:m ) = (v:m \xE2\x88\x92:m u)x:m mod P:m (4)", true},  // upright CRC, mod
      {"\xE2\x88\x91:m", true},  // a large sum sign on its own
      {"The parameter v(x):m allows incremental computation", false},
      {"Computes Q:m = N:m G,:m where G:m is the generator", false},
      {"<family>:m elements to be used", false},  // markup set in a formula face
      {"<?xml:m version=\"1.0\"?>:t", false},
      {"x + y = z", false},  // no formula face at all
  };
  for (const auto& c : cases) EXPECT_EQ(faced(c.line).formula(), c.want) << c.line;
}

TEST(FormulaRun, NeedsAnOperatorAndTakesItsNumber) {
  const std::vector<PdfLine> lines = {
      faced("Consider the value", 10),   faced("D\xE2\x88\x92:m 1", 20),  // the limit above a sum
      faced("u(x):m = X:m x:m k:m", 30), faced("k:m =:m 0", 40),         faced("(2)", 50),
      faced("since it holds.", 60),      faced("k:m =:m 0:m", 70),  // too small to be worth
                                                                    // announcing
  };
  EXPECT_EQ(formula_run(lines, 0), 0u);
  EXPECT_EQ(formula_run(lines, 1), 4u);
  // The last argument is a count of lines, not an end index: four lines from index 1 reach the
  // bare "(2)" at index 4, which supplies the number.
  EXPECT_EQ(formula_announcement(lines, 1, 4), "Formula 2.");
  EXPECT_EQ(formula_run(lines, 5), 0u);
  EXPECT_EQ(formula_run(lines, 6), 0u);
  // Variables alone, without an operator, are no formula to announce.
  EXPECT_EQ(formula_run({faced("x:m y:m z:m w:m v:m")}, 0), 0u);
}

TEST(FormulaRun, TakesAStackOfIndicesBetweenItsLines) {
  // "x^(2^k)": the raised 2 and k stand in a row of their own, in smaller type.
  PdfLine indices = faced("2 k 2", 28);
  // Both sizes have to change, on the words and on the line, for the row to count as smaller type
  // than the 10 of its neighbours.
  for (auto& w : indices.words) w.font_size = 7;
  indices.font_size = 7;
  std::vector<PdfLine> lines = {faced("a:m =:m x:m mod:m P:m", 20), indices,
                                faced("=:m x:m mod:m P(x):m", 36), faced("so it holds.", 50)};
  // line() leaves the line's own size at its default, so the formula lines and the prose line need
  // 10 set here to compare against the 7 of the index row.
  for (std::size_t i : {0u, 2u, 3u}) lines[i].font_size = 10;
  EXPECT_EQ(formula_run(lines, 0), 3u);
  // In the type of the text the same row is no index.
  std::vector<PdfLine> plain = lines;
  // With the same words at size 10 the run ends before this row, so only the first formula line is
  // counted.
  plain[1] = faced("2 k 2", 28);
  plain[1].font_size = 10;
  EXPECT_EQ(formula_run(plain, 0), 1u);
}

TEST(FormulaAnnouncement, NamesTheEquationNumbers) {
  struct Case {
    std::vector<const char*> lines;
    const char* want;
  };
  // A number counts when it stands in parentheses at the end of its line, with a trailing comma
  // allowed and a letter suffix kept, as in "9a". Several are joined with commas and a final
  // "and". The "(x)" inside a formula is not taken for one.
  const Case cases[] = {
      {{"a:m = b:m c:m"}, "Formula."},
      {{"a:m = b:m c:m (3.1)"}, "Formula 3.1."},
      {{"a:m = b:m (5),", "c:m = d:m (6)"}, "Formulas 5 and 6."},
      {{"a:m = (7)", "b:m = (8)", "c:m = (9a)"}, "Formulas 7, 8 and 9a."},
      {{"f(x):m = (x):m + 1 (see 4)"}, "Formula."},           // a remark, no number
      {{"a:m = (1.1.1.1.1.1.1.1.1.1.1.1.1.1)"}, "Formula."},  // no number that long
  };
  for (const auto& c : cases) {
    std::vector<PdfLine> lines;
    for (const char* t : c.lines) lines.push_back(faced(t));
    EXPECT_EQ(formula_announcement(lines, 0, lines.size()), c.want) << c.lines.front();
  }
}

TEST(LineJoin, HyphensAndUrls) {
  struct Case {
    const char* last;
    const char* next;
    LineJoin want;
  };
  // DropHyphen gives "narration", Glue joins the parts and keeps each character, and Space leaves
  // two words. A capital after the hyphen or a single letter before it rules out a split word. A
  // URL is glued even at a hyphen, but not to an ordinary word such as "for".
  const Case cases[] = {
      {"narra-", "tion", LineJoin::DropHyphen},
      {"self-", "Contained", LineJoin::Space},
      {"a-", "b", LineJoin::Space},
      {"http://example.com/docs/", "index.html", LineJoin::Glue},
      {"https://example.org/some-", "path", LineJoin::Glue},
      {"www.example.com/a_", "b", LineJoin::Glue},
      {"http://example.com/", "for", LineJoin::Space},
      {"plain", "words", LineJoin::Space},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(line_join(c.last, c.next)), static_cast<int>(c.want))
        << c.last << " + " << c.next;
}

TEST(LineJoin, CompoundsTheDocumentPrintsKeepTheirHyphen) {
  const std::vector<PdfLine> lines = {line("a real-time clock, (user-defined) and", 10),
                                      line("the fast-", 20),  // broken here: no evidence
                                      line("forwarding of self-Test units", 30)};
  // Compounds are stored in lower case without the punctuation around them, so "(user-defined)" is
  // found as "user-defined".
  const auto compounds = inline_compounds(lines);
  EXPECT_EQ(compounds, (std::set<std::string>{"real-time", "self-test", "user-defined"}));
  struct Case {
    const char* last;
    const char* next;
    LineJoin want;
  };
  // Lookups ignore case and outer punctuation as well, so "(User-" and "defined)," keep their
  // hyphen. Without an entry the hyphen goes, as in "fast-" and "forwarding". The entry
  // "real-time" has no effect on "real" and "time", where no hyphen was printed at the break.
  const Case cases[] = {
      {"real-", "time", LineJoin::Glue},        {"(User-", "defined),", LineJoin::Glue},
      {"self-", "test.", LineJoin::Glue},       {"fast-", "forwarding", LineJoin::DropHyphen},
      {"narra-", "tion", LineJoin::DropHyphen}, {"http://example.com/a-", "b", LineJoin::Glue},
      {"real", "time", LineJoin::Space},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(line_join(c.last, c.next, compounds)), static_cast<int>(c.want))
        << c.last << " + " << c.next;
}

TEST(UrlGoesOn, TypewriterTailJoinsItsUrl) {
  PdfLine tail = faced("braun01fast-techreport.pdf.:t", 30);
  // Confirms that the tail would pass for a line of code on its own; otherwise the next checks
  // would not show that a URL takes precedence over that.
  EXPECT_TRUE(tail.code());
  EXPECT_TRUE(url_goes_on(line("Available at http://example.org/Publications/", 20), tail));
  EXPECT_TRUE(url_goes_on(line("at http://download.example.", 20), faced("com/papers/1.pdf:t")));
  EXPECT_FALSE(url_goes_on(line("see http://example.org/", 20), line("for details.", 30)));
  EXPECT_FALSE(url_goes_on(line("Run this:", 20), tail));
  PdfLine heading = line("4.5 Limitations", 30);
  // The line before ends in a hyphen inside a URL, which would normally invite a join, but a
  // heading must never be pulled into it.
  heading.heading = 2;
  EXPECT_FALSE(url_goes_on(line("at http://example.org/a-", 20), heading));
}

TEST(MathFont, Names) {
  // Embedded subset fonts carry a tag of six capitals and a plus sign before the name, so the
  // family has to be found behind it. CMMI, CMSY and CMEX are formula faces, while CMR and CMBX
  // share the "CM" start and are not.
  for (const char* f : {"IFKLVH+CMMI10", "ZHWRQG+CMSY7", "APKYDZ+CMEX10", "STIXMath-Regular",
                        "LMMathItalic10-Regular", "MSBM10"})
    EXPECT_TRUE(is_math_font(f)) << f;
  for (const char* f : {"JBDKRM+CMR10", "NimbusMonL-Regu", "URWPalladioL-Ital", "CMBX12"})
    EXPECT_FALSE(is_math_font(f)) << f;
}

TEST(MonoFont, Names) {
  // "NimbusMonL" has only "Mon" and "CMTT" not even that, so a search for "Mono" alone would miss
  // both.
  for (const char* f : {"NimbusMonL-Regu", "ABCDEF+CMTT10", "Courier-Bold", "DejaVuSansMono"})
    EXPECT_TRUE(is_mono_font(f)) << f;
  for (const char* f : {"Times-Roman", "URWPalladioL-Ital", "CMR10"})
    EXPECT_FALSE(is_mono_font(f)) << f;
}

}  // namespace
}  // namespace sonvera::convert::detail
