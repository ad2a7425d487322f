// Rules for papers over hand-made page lines: the title block, headings,
// figures and tables, footnotes, the reference list.
#include "convert/readers/pdf/paper.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paper_lines.hpp"

namespace sonvera::convert::detail {
namespace {

// Gives the roles in line order, so one comparison covers the whole page, and a line added or lost
// shows up as well as a wrong role.
std::vector<LineRole> roles(const std::vector<PdfLine>& lines) {
  std::vector<LineRole> out;
  for (const auto& l : lines) out.push_back(l.role);
  return out;
}

// A line's fate depends on its type and its words: the title is the largest line, names are set at
// 12 points, and affiliations and the running head at 8. From "Abstract" on, lines stay Text.
TEST(TitleBlock, TitleAndAuthorsReadTheRestDropped) {
  using R = LineRole;
  struct Case {
    const char* name;
    std::vector<PdfLine> lines;
    std::vector<LineRole> roles;
    std::vector<std::string> authors;  // as read
  };
  // In the first case "Grace Hopper" comes after two dropped lines, so the block must not end at
  // the first line that is no name. In the second, names and affiliation share a line, which stays
  // an Author line but loses what follows the names.
  const std::vector<Case> cases = {
      {"names on lines of their own",
       {line("Proceedings of a Workshop 2026", 1, 20, 72, kSmall),
        line("Reading Papers Aloud", 1, 60, 150, kTitle),
        line("Ada Lovelace and Alan Turing", 1, 90, 160, kAuthor),
        line("Department of Engines, University of Somewhere", 1, 104, 140, kSmall),
        line("ada@example.org", 1, 114, 180, kSmall), line("Grace Hopper", 1, 130, 200, kAuthor),
        line("Abstract", 1, 160, 72, kBold), line(kProse, 1, 175)},
       {R::Drop, R::Title, R::Author, R::Drop, R::Drop, R::Author, R::Text, R::Text},
       {"Ada Lovelace and Alan Turing", "Grace Hopper"}},
      {"names in capitals, then their affiliation",
       {line("Reading Papers Aloud", 1, 60, 72, kTitle),
        line("ADA LOVELACE * and ALAN TURING, Institute for Engines, UK", 1, 90, 72, kAuthor),
        line("GRACE HOPPER, The Compiler Group, USA", 1, 104, 72, kAuthor),
        line("Abstract", 1, 160, 72, kBold), line(kProse, 1, 175)},
       {R::Title, R::Author, R::Author, R::Text, R::Text},
       {"ADA LOVELACE * and ALAN TURING", "GRACE HOPPER"}},
  };
  // Each case is copied because mark_title_block changes the lines in place and the table is
  // const.
  for (auto c : cases) {
    // The title is the return value, while the roles and the shortened author lines are left in
    // c.lines. The 10 matches the default size in Look, the size of the running text in these
    // tests.
    EXPECT_EQ(mark_title_block(c.lines, 10), "Reading Papers Aloud") << c.name;
    EXPECT_EQ(roles(c.lines), c.roles) << c.name;
    std::vector<std::string> authors;
    for (const auto& l : c.lines)
      if (l.role == LineRole::Author) authors.push_back(l.text());
    EXPECT_EQ(authors, c.authors) << c.name;
  }
}

// Both lines are in the text's own size, so nothing stands out as a title and no role may change.
TEST(TitleBlock, NoneWhenThePageStartsWithText) {
  std::vector<PdfLine> lines = {line(kProse, 1, 60), line(kProse, 1, 72)};
  EXPECT_EQ(mark_title_block(lines, 10), "");
  EXPECT_EQ(roles(lines), (std::vector<LineRole>{LineRole::Text, LineRole::Text}));
}

// The text and look build the line, and cells marks it as a table row. The last field is the
// heading level expected, with 0 for no heading.
struct HeadingCase {
  const char* text;
  Look look;
  bool cells;
  int want;
};

// A number alone makes no heading: "1 Introduction" is level 1 in bold and nothing in plain type.
// Depth follows the label, so "2.1", "B." and "B.1" give level 2, while "1" and "IV." give level
// 1.
TEST(PaperHeadings, NumberedAndCommonOnesByTheirType) {
  // The section sign is a literal of its own because a hex escape takes in all hex digits after
  // it; joined to "6. Tables", the \xA7 would swallow the 6. Commonly used titles such as "DATA
  // AVAILABILITY" need no number, but a sentence opening with the same words in plain type is no
  // heading.
  const HeadingCase cases[] = {
      {"1 Introduction", kBold, false, 1},
      {"2.1 Method and Data", kBold, false, 2},
      {"IV. RESULTS", {10, false, "Times-Roman"}, false, 1},  // capitals set it apart
      {"B. Setup", kBold, false, 2},
      {"ACKNOWLEDGMENTS", {10, false, "Times-Roman"}, false, 1},
      {"References", kBold, false, 1},
      {"DATA AVAILABILITY", {10, false, "Times-Roman"}, false, 1},
      {"Conflict of Interest", kBold, false, 1},
      {"Data availability is not assured", {10, false, "Times-Roman"}, false, 0},
      {"1 Introduction", {10, false, "Times-Roman"}, false, 0},     // plain type: a list item
      {"4 CARD32 N_ALIASES", {10, false, "Times-Roman"}, true, 0},  // a table row
      {"2 The first step of the method, done by hand with care.", kBold, false, 0},
      {"2019 Annual Report", kBold, false, 0},     // a year is no section number
      {"B.1 Margins and Fonts", kBold, false, 2},  // an appendix's section
      {"\xC2\xA7"
       "6. Tables",
       kBold, false, 1},
      {"2.1. Cras sagittis", {10, false, "NimbusRomNo9L-ReguItal"}, false, 2},
  };
  for (const auto& c : cases) {
    // Each candidate has 20 points of white above it (50 to 70) and 10 below (80 to 90). The
    // spacing is the same in all cases, so the outcome hangs on the words, the type and the cells
    // flag.
    std::vector<PdfLine> lines = {line(kProse, 1, 40), line(c.text, 1, 70, 72, c.look),
                                  line(kProse, 1, 90)};
    lines[1].cells = c.cells;
    mark_paper_headings(lines, 10, true);
    EXPECT_EQ(lines[1].heading, c.want) << c.text;
    EXPECT_EQ(lines[0].heading, 0) << c.text;
  }
}

TEST(PaperHeadings, AHeadingBrokenAfterACommaAndATitleUnderALabel) {
  // The heading ends at 80 and "ETC." starts at 81, in the same bold type though further right.
  // The trailing comma shows that the first line is unfinished, so the second takes the same
  // level.
  std::vector<PdfLine> floats = {line("IV. FLOATS: FIGURES, TABLES, VIDEOS,", 1, 70, 72, kBold),
                                 line("ETC.", 1, 81, 150, kBold), line(kProse, 1, 100)};
  mark_paper_headings(floats, 10, true);
  EXPECT_EQ(floats[0].heading, 1);
  EXPECT_EQ(floats[1].heading, 1);
  // The title under "Appendix A" is not bold and has no number. It counts as a heading through the
  // label right above it, and the prose 8 points further down does not.
  std::vector<PdfLine> appendix = {
      line("Appendix A", 1, 70, 200, kBold),
      line("How to Make an Appendix", 1, 82, 180, {10, false, "CMTI10"}), line(kProse, 1, 100)};
  mark_paper_headings(appendix, 10, true);
  EXPECT_EQ(appendix[0].heading, 1);
  EXPECT_EQ(appendix[1].heading, 1);
  EXPECT_EQ(appendix[2].heading, 0);
  // A line of text ending in a comma is no heading.
  std::vector<PdfLine> list = {line("2 Results, as follows,", 1, 70, 72, kBold),
                               line(kProse, 1, 81)};
  // Here the comma leads into plain prose one point below, not into another bold line, so neither
  // the number nor the bold type makes it a heading.
  mark_paper_headings(list, 10, true);
  EXPECT_EQ(list[0].heading, 0);
}

TEST(PaperHeadings, ANumberedLineInTheTextsTypeSetAlone) {
  // A column 400 points wide; the heading stands alone above an indented paragraph.
  const std::string full = kProse + " and on to the end of the column";
  // The numbered line is in the text's own type, so the layout must decide. It ends at 70, the
  // next line starts at 75, and that line is indented by 20 points, as a new paragraph would be.
  std::vector<PdfLine> alone = {line(full, 1, 40), line("1.2. How to obtain the style file", 1, 60),
                                line(full, 1, 75, 92), line(full, 1, 87)};
  mark_paper_headings(alone, 10, true);
  EXPECT_EQ(alone[1].heading, 2);
  // The same words going on into the line below are a numbered item.
  std::vector<PdfLine> item = {line(full, 1, 40), line("1.2. How to obtain the style file", 1, 60),
                               line(full, 1, 72), line(full, 1, 84)};
  // The line below now starts at 72, just 2 points under the numbered one, and at the same left
  // edge. With the type and the words unchanged, that is enough to turn the heading into an item.
  mark_paper_headings(item, 10, true);
  EXPECT_EQ(item[1].heading, 0);
  // A single number in the text's type is a list's.
  std::vector<PdfLine> single = {line(full, 1, 40), line("2. How to obtain the style file", 1, 60),
                                 line(full, 1, 75, 92)};
  // White and indent are as in the first case, but "2." has one part where "1.2." has two. Layout
  // alone must not promote a one-part number.
  mark_paper_headings(single, 10, true);
  EXPECT_EQ(single[1].heading, 0);
}

TEST(PaperHeadings, ABoldParagraphIsNoHeading) {
  // An abstract set bold, its first line opening with a number.
  std::vector<PdfLine> lines = {line("1 This package implements the layout", 1, 70, 72, kBold),
                                line("requirements for Transactions of the", 1, 81, 72, kBold),
                                line("Society. This covers the Transactions", 1, 92, 72, kBold),
                                line(kProse, 1, 120)};
  // Bold type and a leading number would make the first line a heading if it stood alone. Two more
  // bold lines follow at 11-point steps and carry its sentence on, which marks the whole as a
  // paragraph.
  mark_paper_headings(lines, 10, true);
  EXPECT_EQ(lines[0].heading, 0);
  // Stacked headings are headings still.
  std::vector<PdfLine> stacked = {line("APPENDIX B. SOME GUIDANCE", 1, 70, 72, kBold),
                                  line("B.1 Margins and Fonts", 1, 82, 72, kBold),
                                  line(kProse, 1, 100)};
  // The second line is as close as a wrapped one would be, but it has a label of its own. It must
  // get level 2 from "B.1" and not inherit level 1 from the line above.
  mark_paper_headings(stacked, 10, true);
  EXPECT_EQ(stacked[0].heading, 1);
  EXPECT_EQ(stacked[1].heading, 2);
}

TEST(PaperHeadings, WrappedHeadingKeepsItsSecondLine) {
  // The second line has no number and would not qualify by that route. It follows one point below
  // in the same bold capitals, so it shares level 1, and the prose after it ends the heading.
  std::vector<PdfLine> lines = {line("3 A LONG HEADING THAT", 1, 70, 72, kBold),
                                line("WRAPS ONTO TWO LINES", 1, 81, 72, kBold),
                                line(kProse, 1, 100)};
  mark_paper_headings(lines, 10, true);
  EXPECT_EQ(lines[0].heading, 1);
  EXPECT_EQ(lines[1].heading, 1);
  EXPECT_EQ(lines[2].heading, 0);
}

// In these tests run_in holds the number of leading words that form the heading; 0 means that the
// paragraph has none.
TEST(RunInHeadings, BoldWordsEndingInAStop) {
  std::vector<PdfLine> lines = {line(kProse + ".", 1, 40),
                                line("Some examples. " + kProse, 1, 52, 82)};
  // The helper gives all words of a line one look, so the bold words are set by hand afterwards.
  // Both "Some" and "examples." are bold, the line above ends in a stop and this one is indented,
  // which gives a run_in of 2.
  lines[1].words[0].bold = lines[1].words[1].bold = true;
  mark_run_in_headings(lines, 10);
  EXPECT_EQ(lines[1].run_in, 2u);
  // A heading every paper has needs no stop after it.
  std::vector<PdfLine> acks = {line(kProse + ".", 1, 40),
                               line("ACKNOWLEDGMENTS Thanks to all.", 1, 60)};
  // One bold word without a stop would pass for emphasis elsewhere; the well-known title makes the
  // difference.
  acks[1].words[0].bold = true;
  mark_run_in_headings(acks, 10);
  EXPECT_EQ(acks[1].run_in, 1u);
  // Nor does a title in title case; one bold word in lower case is emphasis.
  for (auto [text, want] : {std::pair{"Third-level Headings These should use bold type.", 2u},
                            std::pair{"Formatting of Lists Lists are set like this.", 3u},
                            std::pair{"careful readers will see this.", 0u}}) {
    std::vector<PdfLine> titled = {line(kProse + ".", 1, 40), line(text, 1, 60)};
    // At least one word is made bold even where 0 is wanted. Without the max, "careful" would stay
    // plain and that row would pass without testing emphasis. In the "Lists Lists" row the bold
    // stops after the third word, so the repeated word belongs to the text.
    for (std::size_t k = 0; k < std::max<std::size_t>(want, 1); ++k) titled[1].words[k].bold = true;
    mark_run_in_headings(titled, 10);
    EXPECT_EQ(titled[1].run_in, want) << text;
  }
  // Mid-paragraph bold words are emphasis.
  std::vector<PdfLine> inside = {line(kProse, 1, 40), line("Very important. " + kProse, 1, 52)};
  // The words are bold and end in a stop, as in the first case. What differs is the line above,
  // which has no stop at its end, so this line is the middle of a paragraph.
  inside[1].words[0].bold = inside[1].words[1].bold = true;
  mark_run_in_headings(inside, 10);
  EXPECT_EQ(inside[1].run_in, 0u);
}

// One paragraph opening and the line above it. The mono_word field counts from 1 so that 0 can
// mean none, and want is the run_in expected.
struct RunInCase {
  const char* name;
  std::string before;        // the line above, in the same column
  std::string text;          // the paragraph's first line
  std::size_t italic_words;  // leading words set in italics
  std::size_t mono_word;     // a word set in a fixed-pitch face (0: none)
  double size;
  std::size_t want;
};

TEST(RunInHeadings, ItalicTitlesAfterALabelAndAnAbstractInFrontMatterType) {
  // Italics need a label such as "a." to make a title; without one they are emphasis. A stop
  // inside a bracket, "number.)", still ends the paragraph above. In the third row word 5 is
  // fixed-pitch among six italic words and must not cut the title short. The last row has no
  // italics and rests on the word "Abstract." and a size of 12 against 10.
  const RunInCase cases[] = {
      {"italic_after_a_label", kProse + ".", "a. Syntax The argument of the command", 2, 0, 10, 2},
      {"after_a_stop_in_brackets", kProse + " number.)", "a. Note (Fourth-level head) The width", 4,
       0, 10, 4},
      {"name_in_type_inside_the_title", kProse + ".", "a. A few notes on tag s requires the", 6, 5,
       10, 6},
      {"italic_emphasis_without_a_label", kProse + ".", "Note that the argument is given", 2, 0, 10,
       0},
      {"abstract_set_larger", "", "Abstract. This paper describes how to use the package", 0, 0, 12,
       1},
  };
  for (const auto& c : cases) {
    std::vector<PdfLine> lines;
    // An empty before means no line above, so the paragraph opens the page and is placed at 40
    // instead of 52.
    if (!c.before.empty()) lines.push_back(line(c.before, 1, 40));
    lines.push_back(line(c.text, 1, lines.empty() ? 40 : 52, 82, {c.size}));
    // The reference is taken after the last push_back, since growing the vector could move its
    // lines and leave the reference dangling.
    PdfLine& l = lines.back();
    for (std::size_t k = 0; k < c.italic_words; ++k) l.words[k].font = "CMTI10";
    if (c.mono_word > 0) l.words[c.mono_word - 1].mono = true;
    mark_run_in_headings(lines, 10);
    EXPECT_EQ(l.run_in, c.want) << c.name;
  }
}

TEST(StyledHeadings, AStyleUsedTwiceWithWhiteAboveItsLines) {
  // Capitals a little larger than the text, in boxes half as tall again as
  // their type, a few points below the line before; the same style with no
  // white above is a line of the text, unless it is centred under a centred
  // heading, which it goes on with; a heading right under that one is one
  // of its own.
  const Look caps{12, false, "Times-Roman"};
  std::vector<PdfLine> lines;
  double top = 40;
  // Stacks a line gap points below top. Type over 10 points gets a box 1.45 times its size, so 12
  // becomes 17.4. Then top is set 1.5 points above the box's bottom: with a gap of 0 neighbouring
  // boxes overlap slightly, and with a gap of 7 there are 5.5 points of white.
  const auto add = [&](const std::string& text, Look look, double gap, double left = 72) {
    lines.push_back(line(text, 1, top + gap, left, look));
    if (look.size > 10) lines.back().bottom = lines.back().top + 1.45 * look.size;
    top = lines.back().bottom - 1.5;
  };
  add("SUBMISSION OF PAPERS", caps, 0);
  for (int i = 0; i < 12; ++i) add(kProse, {}, 0);
  add("MANUSCRIPTS", caps, 7);
  for (int i = 0; i < 12; ++i) add(kProse, {}, 0);
  add("GENERAL LAYOUT OF THE PAGE", caps, 7);
  // It has the style of the headings around it but starts at the left edge and overlaps the line
  // above, with no white between, so it must stay text.
  add("NOT A HEADING BUT CAPITALS", caps, 0);
  for (int i = 0; i < 12; ++i) add(kProse, {}, 0);
  // Centred in a column from 72 to 300 (five points a letter, three a space).
  add("PAPER PUBLISHED IN A CONFERENCE", caps, 7, 186 - 147 / 2.0);
  // The word is 55 points wide and runs from 158.5 to 213.5. The line above runs from 112.5 to
  // 259.5, so both are centred on 186, and that makes up for the missing white.
  add("PROCEEDINGS", caps, 0, 186 - 55 / 2.0);
  // This line too has no white above, but it stands right under a heading in a different style.
  // Its italic style comes back with "Abbreviated Form" below, which gives the second use that the
  // test's name asks for.
  add("Complete Form", {12, false, "Times-Italic"}, 0);
  for (int i = 0; i < 12; ++i) add(kProse, {}, 0);
  add("Abbreviated Form", {12, false, "Times-Italic"}, 7);
  for (int i = 0; i < 12; ++i) add(kProse, {}, 0);
  mark_styled_headings(lines, 10);
  // Gathering only the marked lines also checks the rest: a prose line or the capitals without
  // white would show up here as an extra entry.
  std::vector<std::pair<std::string, int>> headings;
  for (const auto& l : lines)
    if (l.heading > 0) headings.emplace_back(l.text(), l.heading);
  // The capitals get level 1 and the italics, which first appear under them, level 2, though both
  // are 12 points. "PROCEEDINGS" keeps an entry of its own and is not merged into the line above.
  EXPECT_EQ(headings,
            (std::vector<std::pair<std::string, int>>{{"SUBMISSION OF PAPERS", 1},
                                                      {"MANUSCRIPTS", 1},
                                                      {"GENERAL LAYOUT OF THE PAGE", 1},
                                                      {"PAPER PUBLISHED IN A CONFERENCE", 1},
                                                      {"PROCEEDINGS", 1},
                                                      {"Complete Form", 2},
                                                      {"Abbreviated Form", 2}}));
}

TEST(References, EntriesByLabelUpToTheNextHeading) {
  // The second line of entry 1 opens with a number, "50 pages.", but is indented to 84 and has no
  // bracketed label, so it must not open a new entry.
  std::vector<PdfLine> lines = {
      line(kProse, 1, 40),
      line("References", 2, 40, 72, kBold),
      line("[1] A. Author. 2007. A title of a paper. Journal 3, 4 (Jan. 2007),", 2, 55, 72, kSmall),
      line("50 pages. https://doi.org/10.1/2", 2, 64, 84, kSmall),
      line("[2] B. Author. A book. Press, 2009.", 2, 73, 72, kSmall),
      line("A Proofs", 2, 100, 72, kBold),
      line(kProse, 2, 115),
  };
  // The heading levels are set by hand because no heading pass runs in this test. The first opens
  // the list and the second, "A Proofs", ends it; both heading lines keep the role Text.
  lines[1].heading = 1;
  lines[5].heading = 1;
  mark_references(lines);
  EXPECT_EQ(roles(lines),
            (std::vector<LineRole>{LineRole::Text, LineRole::Text, LineRole::Reference,
                                   LineRole::Reference, LineRole::Reference, LineRole::Text,
                                   LineRole::Text}));
  EXPECT_TRUE(lines[2].entry_start);
  EXPECT_FALSE(lines[3].entry_start);  // "50 pages." goes on with entry 1
  EXPECT_TRUE(lines[4].entry_start);
}

// Small labelled entries stand 40 points below the text with no heading over them. The pass has to
// see the list by its labels and supply the heading itself.
TEST(References, HeadingPutInForAListUnderARule) {
  std::vector<PdfLine> lines;
  for (int i = 0; i < 6; ++i) lines.push_back(line(kProse, 1, 40 + 12.0 * i));
  lines.push_back(line("[1] A. Author, Phys. Rev. 3, 4 (2007).", 1, 150, 72, kSmall));
  lines.push_back(line("[2] B. Author, ibid. 5, 6 (2008).", 1, 160, 72, kSmall));
  mark_references(lines);
  // Eight lines went in and nine come out: mark_references inserts "References" at index 6, and
  // the entries move to 7 and 8. Indexes and references taken before the call no longer fit
  // afterwards.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[6].text(), "References");
  EXPECT_EQ(lines[6].heading, 1);
  EXPECT_EQ(lines[7].role, LineRole::Reference);
  EXPECT_EQ(lines[8].role, LineRole::Reference);
}

TEST(References, ListAtTheFootOfColumnsUnderAnAppendixIsReadWholeBeforeIt) {
  // The list starts at the foot of the left column under the appendix, the
  // appendix goes on at the top of the right one, the list at its foot.
  std::vector<PdfLine> lines;
  for (int i = 0; i < 6; ++i) lines.push_back(line(kProse, 1, 40 + 12.0 * i));
  lines.push_back(line("Appendix A: Proofs", 1, 120, 72, kBold));
  lines.back().heading = 1;
  lines.push_back(line(kProse, 1, 135));
  lines.push_back(line("[1] A. Author, Phys. Rev. 3, 4 (2007).", 1, 700, 72, kSmall));
  // From here the lines belong to column 1, at a left edge of 320. Their tops start again at 40,
  // so the column has to count before the height in the reading order.
  lines.push_back(line(kProse, 1, 40, 320, {}, 1));
  lines.push_back(line(kProse + ".", 1, 52, 320, {}, 1));
  lines.push_back(line("[2] B. Author, ibid. 5, 6 (2008).", 1, 700, 320, kSmall, 1));
  lines.push_back(line("[3] C. Author, ibid. 7, 8 (2009).", 2, 40, 72, kSmall));
  // The call both adds a heading and moves lines. The 13 lines become 14, with the heading and
  // three entries at 6 to 9 and the appendix with its three text lines at 10 to 13.
  mark_references(lines);
  std::vector<std::string> order;
  // Eight characters are enough to tell the entries and headings apart and keep the expected list
  // short.
  for (std::size_t i = 6; i < lines.size(); ++i) order.push_back(lines[i].text().substr(0, 8));
  EXPECT_EQ(order, (std::vector<std::string>{"Referenc", "[1] A. A", "[2] B. A", "[3] C. A",
                                             "Appendix", "the runn", "the runn", "the runn"}));
  EXPECT_EQ(lines[6].heading, 1);
  for (std::size_t i = 7; i < 10; ++i) {
    EXPECT_EQ(lines[i].role, LineRole::Reference) << i;
    EXPECT_TRUE(lines[i].entry_start) << i;
  }
  // Starts at 11 because index 10 is the appendix heading; the three lines after it must not have
  // been drawn into the list.
  for (std::size_t i = 11; i < lines.size(); ++i) EXPECT_EQ(lines[i].role, LineRole::Text) << i;
}

TEST(References, ABiographyBelowTheListIsNoEntry) {
  const Look bold_sans{8, true, "Helvetica-Bold"};
  std::vector<PdfLine> lines = {
      line(kProse, 1, 40),
      line("References", 1, 60, 72, kBold),
      line("1. P. Egan, A paper on imaging, Journal 45, 2006.", 1, 75, 72, kSmall),
      line("Patrick Egan received his degree in", 1, 140, 120, {8, false, "Helvetica"}),
      line("engineering at the University in 2003.", 1, 149, 120, {8, false, "Helvetica"}),
  };
  lines[1].heading = 1;
  // Bold type and the bold sans face go on the name alone, "Patrick Egan", while the rest of the
  // line keeps plain Helvetica. The lines also stand 57 points below the last entry, so both the
  // gap and the face set them off from the list.
  lines[3].words[0].bold = lines[3].words[1].bold = true;
  lines[3].words[0].font = lines[3].words[1].font = bold_sans.font;
  mark_references(lines);
  EXPECT_EQ(roles(lines),
            (std::vector<LineRole>{LineRole::Text, LineRole::Text, LineRole::Reference,
                                   LineRole::Text, LineRole::Text}));
  // Its name in bold leads it in as a heading of its own.
  mark_run_in_headings(lines, 10);
  // The name is two bold words with no stop after them. This works because mark_references left
  // the line as Text.
  EXPECT_EQ(lines[3].run_in, 2u);
}

// The title is right, but no labelled entry follows. A heading alone must not turn the paragraphs
// under it into references.
TEST(References, ASectionOnReferencesIsNoList) {
  std::vector<PdfLine> lines = {line("References", 1, 40, 72, kBold), line(kProse, 1, 55),
                                line(kProse, 1, 67)};
  mark_references(lines);
  EXPECT_EQ(roles(lines), (std::vector<LineRole>{LineRole::Text, LineRole::Text, LineRole::Text}));
}

TEST(Figures, CaptionAndTheFiguresOwnLines) {
  // The axis labels lie between the prose, which ends in a stop at 62, and the caption at 110.
  // They are read as part of the figure above its caption, while the prose on either side stays
  // Text.
  std::vector<PdfLine> lines = {
      line(kProse, 1, 40),
      line(kProse + ".", 1, 52),
      line("0.5 1.0", 1, 80, 100, kSmall),  // axis labels
      line("time (s)", 1, 90, 120, kSmall),
      line("Figure 3: Speed over time.", 1, 110, 72, {9}),
      line(kProse, 1, 130),
  };
  mark_figures(lines, 10);
  EXPECT_EQ(roles(lines),
            (std::vector<LineRole>{LineRole::Text, LineRole::Text, LineRole::Float, LineRole::Float,
                                   LineRole::Caption, LineRole::Text}));
  // The second argument counts captions from 0, not lines: lines[0] is prose, yet the caption at
  // index 4 is announced. The colon after the number is turned into a stop.
  EXPECT_EQ(figure_announcement(lines, 0), "Figure 3. Speed over time.");
}

TEST(Figures, TableAnnouncedWithItsRows) {
  std::vector<PdfLine> lines = {
      line(kProse + ".", 1, 40),
      line("TABLE I. Results of the runs.", 1, 70, 72, {9}),
      line("Run Time", 1, 85, 100, kSmall),
      line("1 3.2", 1, 95, 100, kSmall),
      line("2 4.1", 1, 105, 100, kSmall),
      line(kProse, 1, 130),
  };
  mark_figures(lines, 10);
  EXPECT_EQ(figure_announcement(lines, 0), "Table I, 3 rows. Results of the runs.");
  EXPECT_EQ(lines[5].role, LineRole::Text);
}

TEST(Figures, ACaptionUnderAnotherIsItsOwnAndRowsOfCellsAreTheTables) {
  // A wide figure's caption right over a table's, whose rows of cells, in
  // the text's type, span the column; a note dropped already stands among them.
  std::vector<PdfLine> lines = {
      line("Wide Test Figure", 1, 40, 200, kSmall),
      line("FIG. 2. A figure across the page.", 1, 60, 72, {9}),
      line("TABLE II. Results of the runs.", 1, 70, 72, {9}),
      line("Run Time Speed Load", 1, 85, 72),
      line("The first run 3.2 104.1 0.5", 1, 97, 72),
      line("a 1", 1, 107, 72, kSmall),
      line("The second run 4.1 99.5 0.7", 1, 117, 72),
      line(kProse, 1, 140),
  };
  // The rows use the text's own size, so type cannot tell them from prose. The cells flag can, and
  // it is set by hand on the three real rows.
  for (std::size_t i : {3u, 4u, 6u}) lines[i].cells = true;
  // Widening the rows to the prose's right edge takes away their short width as a clue; they would
  // otherwise be easy to tell from full lines of text.
  lines[4].right = lines[6].right = lines[7].right;  // as wide as the text
  lines[5].role = LineRole::Drop;
  mark_figures(lines, 10);
  // The two captions are just one point apart, at 69 and 70, and still must not be joined into
  // one. The dropped line keeps its role among the rows.
  EXPECT_EQ(
      roles(lines),
      (std::vector<LineRole>{LineRole::Float, LineRole::Caption, LineRole::Caption, LineRole::Float,
                             LineRole::Float, LineRole::Drop, LineRole::Float, LineRole::Text}));
  EXPECT_EQ(figure_announcement(lines, 0), "Figure 2. A figure across the page.");
  // Four lines lie between the caption and the prose, but the dropped one is not a row, which
  // leaves 3.
  EXPECT_EQ(figure_announcement(lines, 1), "Table II, 3 rows. Results of the runs.");
}

TEST(Figures, ATableContinuedOnTheNextPageIsAnnouncedAgain) {
  // The bytes after "Table 3" are an en dash in UTF-8. It stands where other captions have a stop
  // or a colon and is left out of the announcement, while "continued" is kept as part of the
  // caption's words.
  std::vector<PdfLine> lines = {
      line("Table 3 \xE2\x80\x93 continued A table continued from the previous one.", 5, 40, 72,
           {9}),
      line("For use with manual brackets", 5, 55, 100, kSmall),
      line("Define an alias", 5, 65, 100, kSmall),
      line(kProse, 5, 90),
  };
  mark_figures(lines, 10);
  EXPECT_EQ(roles(lines), (std::vector<LineRole>{LineRole::Caption, LineRole::Float,
                                                 LineRole::Float, LineRole::Text}));
  EXPECT_EQ(figure_announcement(lines, 0),
            "Table 3, 2 rows. continued A table continued from the previous one.");
}

TEST(Figures, ATableEndsAtTheHeadingUnderIt) {
  std::vector<PdfLine> lines = {
      line("Danish 7,159,576", 1, 40, 150), line("English 6,895,608", 1, 52, 150),
      line("Table 1: Upper bounds.", 1, 70, 72, kBold),
      line("2.2. Sed gravida", 1, 90, 72, {11, false, "NimbusRomNo9L-ReguItal"}),
      line(kProse, 1, 105)};
  mark_paper_headings(lines, 10, true);
  mark_figures(lines, 10);
  EXPECT_EQ(roles(lines),
            (std::vector<LineRole>{LineRole::Float, LineRole::Float, LineRole::Caption,
                                   LineRole::Text, LineRole::Text}));
  EXPECT_EQ(lines[3].heading, 2);
}

// The words open like a caption, but no stop or colon follows the number, and the line goes on
// from unfinished prose 2 points above in the same type.
TEST(Figures, AFigureNamedInTheTextIsNoCaption) {
  std::vector<PdfLine> lines = {line(kProse, 1, 40), line("Figure 2 shows the speed", 1, 52)};
  mark_figures(lines, 10);
  EXPECT_EQ(lines[1].role, LineRole::Text);
}

// The layout is the same on both pages, so the page number alone decides: notes on page 1 are
// dropped with the front matter, and on page 2 they are kept as footnotes.
TEST(Footnotes, AtThePageFootReadOnPageTwoDroppedOnPageOne) {
  for (int page : {1, 2}) {
    std::vector<PdfLine> lines = {line(kProse, page, 40), line(kProse, page, 52),
                                  line("1 A note on the text.", page, 700, 72, kSmall),
                                  line("2 Another note.", page, 710, 72, kSmall)};
    mark_footnotes(lines, 10);
    const LineRole want = page == 1 ? LineRole::Drop : LineRole::Footnote;
    EXPECT_EQ(roles(lines), (std::vector<LineRole>{LineRole::Text, LineRole::Text, want, want}))
        << "page " << page;
  }
}

TEST(Footnotes, SmallTypeHigherUpIsNoNote) {
  // An abstract set small closes the title block's band; the text goes on below.
  std::vector<PdfLine> lines = {line(kProse, 1, 100), line(kProse, 1, 200, 72, kSmall),
                                line(kProse, 1, 400), line(kProse, 1, 700)};
  // The bands are set by hand. The small line is the last of band 0, but band 1 goes on below it
  // down to 700, so it is not at the foot of the page.
  lines[0].band = lines[1].band = 0;
  lines[2].band = lines[3].band = 1;
  mark_footnotes(lines, 10);
  EXPECT_EQ(lines[1].role, LineRole::Text);
}

TEST(Footnotes, NotesRunOnThroughDroppedOnesAndPastALargeFolio) {
  // The first page's notes: one above the permission block (dropped as
  // front matter already), whose first row ends in the page's number set
  // large.
  std::vector<PdfLine> lines = {line(kProse, 1, 600), line(kProse, 1, 612),
                                line("* Both authors contributed equally.", 1, 680, 72, kSmall),
                                line("Permission to make copies of this work", 1, 700, 72, kSmall),
                                line("is granted without fee.", 1, 710, 72, kSmall)};
  // The number starts as a copy of the row's last word, so it has the same height and face. It is
  // then moved 300 points right and enlarged to 14, which makes the whole row look larger than the
  // text.
  PdfBox folio = lines[3].words.back();
  folio.text = "111";
  folio.x += 300;
  folio.font_size = 14;
  lines[3].words.push_back(folio);
  lines[3].right = folio.x + folio.w;
  lines[3].font_size = 14;  // a line's size is its largest word's
  // Dropped beforehand, this row lies below the large one. The notes must still be followed up
  // through both to the one at 680, where a stop at either would leave that note as text.
  lines[4].role = LineRole::Drop;
  mark_footnotes(lines, 10);
  EXPECT_EQ(roles(lines), (std::vector<LineRole>{LineRole::Text, LineRole::Text, LineRole::Drop,
                                                 LineRole::Drop, LineRole::Drop}));
}

TEST(Footnotes, SmallTypeWhereTheLastPageEndsEarlyIsNoNote) {
  // Pages 2 and 3 run down to the foot; page 4 ends halfway with a
  // biography set small under the text, and page 5 with a note at the foot.
  std::vector<PdfLine> lines;
  for (int page : {2, 3}) lines.push_back(line(kProse, page, 700));
  for (int page : {4, 5}) {
    lines.push_back(line(kProse, page, 40));
    lines.push_back(line(kProse, page, 52));
  }
  // Two lines come from pages 2 and 3 and two from page 4, so index 4 is right after page 4's
  // text. The insertion keeps the lines in page order and puts the biography at lines[4].
  lines.insert(lines.begin() + 4, line("Jane Doe received her degree.", 4, 300, 72, kSmall));
  lines.push_back(line("1 A note on the text.", 5, 705, 72, kSmall));
  mark_footnotes(lines, 10);
  // Small type at the end of a page is not enough for a footnote. The biography is at 300, far
  // above the 700 that pages 2 and 3 reach, while the note on page 5 is at 705.
  EXPECT_EQ(lines[4].role, LineRole::Text);
  EXPECT_EQ(lines.back().role, LineRole::Footnote);
}

TEST(FrontNotes, ReferenceFormatAndDatesDropped) {
  // The last line opens with the same words as the address note, but no colon follows them; it is
  // an ordinary sentence and must stay. The address note's second line has no marker of its own
  // and is dropped along with its first.
  std::vector<PdfLine> lines = {
      line("ACM Reference Format:", 1, 500, 320, {8}),
      line("Ada Lovelace. 2026. Reading Papers Aloud. In Proceedings.", 1, 509, 320, {8}),
      line("1 INTRODUCTION", 1, 540, 320, kBold),
      line("Received 20 February 2007; revised 12 March 2009; accepted 5 June 2009", 6, 700),
      line("Authors' addresses: Ada Lovelace, ada@example.org; Alan", 1, 690, 72, {8}),
      line("Turing, Institute for Engines, UK.", 1, 699, 72, {8}),
      line("Authors' addresses are given on the first page only.", 2, 100),
  };
  // The heading bounds the reference format note: the line under the label is dropped with it, and
  // the dropping ends at the introduction.
  lines[2].heading = 1;
  mark_front_notes(lines);
  EXPECT_EQ(roles(lines),
            (std::vector<LineRole>{LineRole::Drop, LineRole::Drop, LineRole::Text, LineRole::Drop,
                                   LineRole::Drop, LineRole::Drop, LineRole::Text}));
}

TEST(Overprinted, TheShorterOfTwoLinesOnOnePlaceGoes) {
  std::vector<PdfLine> lines = {line("Abstract", 1, 60, 150, kTitle),
                                line("Reading Papers Aloud", 1, 60, 150, kTitle),
                                line(kProse, 1, 100)};
  // The level is set beforehand so that the test can show it being cleared; a dropped line that
  // kept it would still look like a heading.
  lines[0].heading = 1;
  // Both lines start at the same point, top 60 and left 150. "Abstract" is 40 points wide and the
  // title 96, so the shorter one gives way although it comes first and is marked as a heading.
  drop_overprinted(lines);
  EXPECT_EQ(lines[0].role, LineRole::Drop);
  EXPECT_EQ(lines[0].heading, 0);
  EXPECT_EQ(lines[1].role, LineRole::Text);
}

TEST(References, ListAfterTheAppendicesReadBeforeThem) {
  // The first field is 1 for the headings and 0 for the text under them, which is how a section's
  // extent can be told.
  std::vector<Block> blocks = {{1, "1 Introduction", 1, {}},     {0, "Text.", 1, {}},
                               {1, "Appendix A: Proofs", 2, {}}, {0, "Proof.", 2, {}},
                               {1, "References", 3, {}},         {0, "[1] A. Author.", 3, {}}};
  // The heading moves with the text under it to just before the first appendix. The blocks in each
  // section keep their order, and the introduction stays in front.
  references_before_appendices(blocks);
  std::vector<std::string> order;
  for (const auto& b : blocks) order.push_back(b.text);
  EXPECT_EQ(order, (std::vector<std::string>{"1 Introduction", "Text.", "References",
                                             "[1] A. Author.", "Appendix A: Proofs", "Proof."}));
}

TEST(BoldFaces, ByTheirNames) {
  // The marks differ by family: BX in CMBX10, the word Bold, the ending Medi, and a final B in the
  // two Lin faces.
  for (const char* f :
       {"CMBX10", "TeXGyreTermes-Bold", "NimbusRomNo9L-Medi", "LinLibertineTB", "LinBiolinumTB"})
    EXPECT_TRUE(is_bold_font(f)) << f;
  // These are near neighbours of the bold names, such as LinLibertineT beside LinLibertineTB. The
  // ending TI must not count as bold either, so a match on the family name alone would fail here.
  for (const char* f : {"CMR10", "TeXGyreTermes-Regular", "LinLibertineT", "LinLibertineTI"})
    EXPECT_FALSE(is_bold_font(f)) << f;
}

}  // namespace
}  // namespace sonvera::convert::detail
