/*
 * Tables of inputs and expected results for the small rules that judge single pieces of text:
 * headings, underlines, permalink marks, skip links, contents styles and code listings. The tests
 * call the rule functions directly, without building a document, so a failure points at one rule.
 * The cases come largely in near pairs, one that a rule accepts and one that it must leave alone.
 */
#include "convert/reading/reading_rules.hpp"

#include <gtest/gtest.h>

namespace sonvera::convert::detail {
namespace {

TEST(PlainHeading, Levels) {
  struct Case {
    const char* line;
    int want;
  };
  // Zero means the line is no heading. For numbered lines the level is one more than the number of
  // parts: "0." gives 2 and "2.1" gives 3.
  const Case cases[] = {
      {"  0. Definitions.", 2},
      {"3. Protecting Users' Legal Rights From Anti-Circumvention Law.", 2},
      {"2.1 Scope", 3},
      {"Chapter 3", 1},
      {"Section 4 Limits", 2},
      {"   TERMS AND CONDITIONS", 1},
      {"1. open the box and look inside the carton.", 0},  // a list item, not a title
      {"In 2019 we moved.", 0},
      {"2019 Annual Report", 0},  // a year is no section number
      {"NOTE, PLEASE,", 0},
      {"THE SOFTWARE IS PROVIDED AS IS WITHOUT WARRANTY OF ANY KIND EXPRESS OR IMPLIED", 0},
      {"OK", 0},
      {"Thanks for reading", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_heading_level(c.line), c.want) << c.line;
}

TEST(Underline, Levels) {
  struct Case {
    const char* line;
    const char* title;
    int want;
  };
  // "--" is refused even though it is longer than its title "x", so a rule has a minimum length of
  // its own besides having to suit the length of the title. Mixed characters or an empty title
  // also give 0.
  const Case cases[] = {
      {"=====", "Title", 1},
      {"---------", "Sub title", 2},
      {"--", "x", 0},
      {"---", "A long line of text that the short rule below cannot underline", 0},
      {"==-==", "Title", 0},
      {"=====", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(underline_level(c.line, c.title), c.want) << c.title;
}

TEST(PermalinkMark, Stripped) {
  struct Case {
    const char* heading;
    const char* want;
  };
  // A hash stuck to the word goes from "Events#" but stays in "C#" and "F#", where it belongs to
  // the name. Several marks in a row all go: "Setup" loses both of its own.
  const Case cases[] = {
      {"Events#", "Events"},
      {"Events \xC2\xB6", "Events"},
      {"Install \xF0\x9F\x94\x97", "Install"},
      {"Setup \xC2\xA7 #", "Setup"},
      {"C#", "C#"},
      {"Using F#", "Using F#"},
      {"Plain", "Plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_permalink_mark(c.heading), c.want) << c.heading;
}

TEST(SkipLink, Detection) {
  for (const char* t : {"Skip to content", " Skip to main content ", "Jump to navigation"})
    EXPECT_TRUE(is_skip_link(t)) << t;
  // The opening words alone do not decide: the second text starts with "Skip to" and is still
  // ordinary prose.
  for (const char* t : {"Skipping stones", "Skip to the end of the story of how we came here"})
    EXPECT_FALSE(is_skip_link(t)) << t;
}

TEST(ContentsStyle, Detection) {
  for (const char* s : {"TOC1", "toc 2", "TOCHeading", "Contents1", "TableofContents"})
    EXPECT_TRUE(is_contents_style(s)) << s;
  // "Tocsin" begins with the same three letters as "TOC1", so a bare prefix match would wrongly
  // take it for a contents style.
  for (const char* s : {"Heading1", "Tocsin", "", "Normal"})
    EXPECT_FALSE(is_contents_style(s)) << s;
}

TEST(Listing, ShortReadLongAnnounced) {
  struct Case {
    const char* name;
    std::string pre;
    std::vector<std::string> want;
  };
  // Two lines with content are still read out, three are only announced. Blank lines are left out
  // before counting, so the third case has four lines but counts as two; runs of spaces inside a
  // line shrink to one.
  const Case cases[] = {
      {"one command", "\n  valgrind   --leak-check=yes prog\n", {"valgrind --leak-check=yes prog"}},
      {"two lines", "cd build\r\nmake", {"cd build", "make"}},
      {"blank lines not counted", "int x;\n\n   \nreturn x;\n", {"int x;", "return x;"}},
      {"a function", "int main() {\n\treturn 0;\n}\n", {"Code listing, 3 lines."}},
      {"output table",
       "0 0 0 0 131\n0 0 0 0 111\n1 2 3 4 5\n6 7 8 9 0\n",
       {"Code listing, 4 lines."}},
      {"empty", " \n\t\n", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(listing_paragraphs(preformatted_lines(c.pre)), c.want) << c.name;
}

}  // namespace
}  // namespace sonvera::convert::detail
